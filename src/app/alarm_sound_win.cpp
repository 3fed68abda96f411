#include <windows.h>
// after windows.h
#include <mmsystem.h>

#include <QFile>

#include "app/alarm_sound.h"

namespace quorvel {

// The system's player loops the file from memory, which must stay while it plays.
struct AlarmSound::Player {
    QByteArray wave;
};

AlarmSound::AlarmSound() : player_(std::make_unique<Player>()) {
    QFile file(QStringLiteral(":/sounds/alarm.wav"));
    if (file.open(QIODevice::ReadOnly)) player_->wave = file.readAll();
}

AlarmSound::~AlarmSound() {
    Ring(false);
}

void AlarmSound::Ring(bool on) {
    if (on == ringing_) return;
    ringing_ = on;
    if (on && !player_->wave.isEmpty()) {
        // Without a sound device nothing is heard; the alarm is still red.
        PlaySoundW(reinterpret_cast<LPCWSTR>(player_->wave.constData()), nullptr,
                   SND_MEMORY | SND_ASYNC | SND_LOOP | SND_NODEFAULT);
    } else {
        PlaySoundW(nullptr, nullptr, 0);
    }
}

}  // namespace quorvel
