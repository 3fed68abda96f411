#!/usr/bin/env python3
# A flood on a line: valid measurement frames written to a pseudo-terminal as fast as it takes
# them, while quorvel-cli records from its other side; prints what was offered and what was
# received. Run by hand:  bench/flood_pty.py [SECONDS] [QUORVEL_CLI]
import os
import struct
import subprocess
import sys
import threading
import time
import tty


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def frame(i):
    body = bytes([0xFF, 0xFF, 0xFD, 0x00]) + struct.pack('<ffff', 1.25, float(i % 1000), 3, 4)
    body += bytes([0, 0])
    return body + struct.pack('<H', crc16(body))


seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 10
cli = sys.argv[2] if len(sys.argv) > 2 else 'build/release/src/cli/quorvel-cli'
frames = b''.join(frame(i) for i in range(4000))
master, slave = os.openpty()
tty.setraw(slave)
sent = 0
stop = False


def flood():
    global sent
    while not stop:
        sent += os.write(master, frames)


threading.Thread(target=flood, daemon=True).start()
start = time.time()
run = subprocess.run([cli, 'record', '--port', os.ttyname(slave), '--file', os.devnull,
                      '--seconds', str(seconds), '--columns', 'counter'],
                     capture_output=True, text=True)
elapsed = time.time() - start
stop = True
print(run.stdout.strip(), run.stderr.strip(), 'exit', run.returncode)
received = int(run.stdout.split('rx=')[1].split()[0])
print('offered %.1f MB/s, received %.0f frames/s, %d frames of %d sent' %
      (sent / 1e6 / elapsed, received / seconds, received, sent // 24))
