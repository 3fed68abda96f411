#include <QSoundEffect>
#include <QUrl>

#include "app/alarm_sound.h"

namespace quorvel {

struct AlarmSound::Player {
    Player() {
        effect.setSource(QUrl(QStringLiteral("qrc:/sounds/alarm.wav")));
        effect.setLoopCount(QSoundEffect::Infinite);
    }
    QSoundEffect effect;
};

AlarmSound::AlarmSound() = default;

AlarmSound::~AlarmSound() = default;

void AlarmSound::Ring(bool on) {
    if (on == ringing_) return;
    ringing_ = on;
    // The sound system is asked for a device at the first alarm, not when the window opens.
    // Without a device the effect stays silent; the alarm is still red.
    if (!player_) player_ = std::make_unique<Player>();
    if (on) {
        player_->effect.play();
    } else {
        player_->effect.stop();
    }
}

}  // namespace quorvel
