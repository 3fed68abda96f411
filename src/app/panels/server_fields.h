#pragma once

// The fields of an output to a lab's server, alike on every panel that has one: a box that
// switches it on, the server's address, a masked password, whether the password is kept in
// config.ini, and a line that says how it goes.
#include <QString>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

namespace quorvel {

struct ServerFields {
    struct Texts {
        const char* name;  // the widgets' names start with it: NAMEOn, NAMEUrl, ...
        const char* on;
        const char* onHint;
        QString placeholder;
        QString urlHint;
    };
    // Laid out on `panel` from `top` down, 104 pixels high.
    static ServerFields Place(QWidget* panel, const Texts& texts, int top);

    // `restart` runs when the box changes, and when a field is edited while the box is on.
    void OnChange(QObject* context, const std::function<void()>& restart) const;
    // The fields as the options have them; the box set without a signal of its change.
    void Load(bool isOn, const std::string& url, bool keepPassword,
              const std::string& password) const;
    void Save(bool& isOn, std::string& url, bool& keepPassword, std::string& password) const;

    QCheckBox* on = nullptr;
    QLineEdit* url = nullptr;
    QLineEdit* password = nullptr;
    QCheckBox* keepPassword = nullptr;
    QLabel* state = nullptr;
};

}  // namespace quorvel
