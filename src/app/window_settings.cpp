#include "app/window_settings.h"

#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>
#include <map>

#include "app/widget_kit.h"
#include "seal/audit_log.h"
#include "settings/profile_file.h"

namespace quorvel {

WindowSettings::WindowSettings(std::string path, const RegionalSettings& regional,
                               std::function<void(const QString&)> errorBox)
    : path_(std::move(path)), regional_(regional), errorBox_(std::move(errorBox)) {}

WindowSettings::~WindowSettings() = default;

AppOptions WindowSettings::Load() {
    // A second window started from the same folder (two modules on one PC) would write the
    // same file at its exit, and the last one closed would win: only the first one saves.
    // The lock names its process, so one left by a crash is taken over.
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(path_ + ".lock"));
    lock_->setStaleLockTime(0);
    owned_ = lock_->tryLock(0) || lock_->error() != QLockFile::LockFailedError;
    if (!owned_) {
        errorBox_(Text("Program jest już uruchomiony z tym samym plikiem ustawień (%1). "
                       "Ustawienia tego okna nie zostaną zapisane.")
                      .arg(QDir::toNativeSeparators(QString::fromStdString(path_))));
    }
    ProfileFile file(path_);
    AppOptions o;
    if (file.TooLarge()) {
        // No settings file is that large: it is left as it is, and not written at the end.
        errorBox_(QStringLiteral("%1 is too large to be a settings file: the defaults are used "
                                 "and it is left as it is.")
                      .arg(QString::fromStdString(path_)));
        return DefaultOptions(regional_);
    }
    if (!LoadOptions(file, regional_, o)) {
        // The start-up still completes, with the defaults: a window half set up helps nobody.
        errorBox_(QStringLiteral("Unable to write to %1.").arg(QString::fromStdString(path_)));
        return DefaultOptions(regional_);
    }
    loaded_ = OptionValues(regional_, o);
    return o;
}

void WindowSettings::AuditChanges(const AppOptions& o) {
    const ProfileFile::KeyValues now = OptionValues(regional_, o);
    std::map<std::string, std::string> before(loaded_.begin(), loaded_.end());
    for (const auto& [key, value] : std::map<std::string, std::string>(now.begin(), now.end())) {
        const std::string was = before[key];
        // The window's place is no setting of the bench; a password is never written out.
        if (value == was || key == "ScreenTop" || key == "ScreenLeft") continue;
        const bool secret =
            key.find("Password") != std::string::npos && key.find("Keep") == std::string::npos;
        Audit("option", {{"option", key},
                         {"old", secret && !was.empty() ? "***" : was},
                         {"new", secret && !value.empty() ? "***" : value}});
    }
    loaded_ = now;
}

bool WindowSettings::Save(const AppOptions& o) {
    if (!owned_) return false;  // the window that started first saves them
    ProfileFile file(path_);
    if (file.TooLarge()) return false;  // said at the start
    AuditChanges(o);
    if (SaveOptions(file, regional_, o)) return true;
    errorBox_(QStringLiteral("Unable to write to %1.").arg(QString::fromStdString(path_)));
    return false;
}

QPoint OnAScreen(QPoint topLeft) {
    const QPoint probe = topLeft + QPoint(40, 20);
    if (QGuiApplication::screenAt(probe) != nullptr) return topLeft;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        return primary->availableGeometry().topLeft() + QPoint(10, 10);
    }
    return topLeft;
}

}  // namespace quorvel
