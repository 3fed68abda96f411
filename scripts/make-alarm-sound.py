#!/usr/bin/env python3
# Writes the alarm's sound, src/app/sounds/alarm.wav: three short beeps, then silence, two
# seconds in all, so that played in a loop it calls every two seconds. Run again only to
# change the sound; the file is kept in the repository.
import math
import struct
import sys
import wave

RATE = 16000
LENGTH = 2.0
BEEPS = [(0.00, 880.0), (0.20, 1175.0), (0.40, 880.0)]  # start (s), pitch (Hz)
BEEP = 0.14
FADE = 0.008

samples = [0.0] * int(RATE * LENGTH)
for start, pitch in BEEPS:
    first = int(start * RATE)
    for n in range(int(BEEP * RATE)):
        t = n / RATE
        envelope = min(1.0, t / FADE, (BEEP - t) / FADE)
        samples[first + n] += 0.6 * envelope * math.sin(2 * math.pi * pitch * t)

path = sys.argv[1] if len(sys.argv) > 1 else "src/app/sounds/alarm.wav"
with wave.open(path, "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(RATE)
    out.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))
