/*
 * Builds the five widgets of a server output on a panel, ties them to a restart callback and moves
 * their values to and from the options. Place lays the widgets out and names them. OnChange
 * connects them. Load and Save copy the values, and Load sets the box last with its signals
 * blocked, so loading never triggers the restart.
 */
#include "app/panels/server_fields.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "app/widget_kit.h"

namespace quorvel {

ServerFields ServerFields::Place(QWidget* panel, const Texts& texts, int top) {
    const std::string name = texts.name;
    // Each widget's name is the Texts name plus a suffix; for example, a name of Publish gives
    // PublishOn and PublishUrl.
    const auto named = [&](const char* part) { return name + part; };
    ServerFields fields;
    fields.on = Check(panel, named("On").c_str(), texts.on, 8, top, 217);
    fields.on->setToolTip(Text(texts.onHint));
    fields.url = Make<QLineEdit>(panel, named("Url").c_str(), 8, top + 20, 217, 21);
    fields.url->setPlaceholderText(texts.placeholder);
    fields.url->setToolTip(texts.urlHint);
    Caption(panel, "Hasło:", 8, top + 47, 40);
    fields.password = Make<QLineEdit>(panel, named("Password").c_str(), 50, top + 44, 175, 21);
    fields.password->setEchoMode(QLineEdit::Password);
    fields.keepPassword = Check(panel, named("KeepPassword").c_str(),
                                "Zapamiętaj hasło (jawnie w config.ini)", 8, top + 68, 217);
    fields.state = Make<QLabel>(panel, named("State").c_str(), 8, top + 88, 217, 16);
    return fields;
}

void ServerFields::OnChange(QObject* context, const std::function<void()>& restart) const {
    QObject::connect(on, &QCheckBox::toggled, context, restart);
    for (QLineEdit* field : {url, password}) {
        // The lambda captures the box by value and not through this, because Place returns the
        // struct by value and it may be copied.
        QObject::connect(field, &QLineEdit::editingFinished, context, [box = on, restart] {
            if (box->isChecked()) restart();
        });
    }
}

void ServerFields::Load(bool isOn, const std::string& address, bool keep,
                        const std::string& secret) const {
    url->setText(QString::fromStdString(address));
    keepPassword->setChecked(keep);
    password->setText(QString::fromStdString(secret));
    // Only the box needs blocking: setText does not emit editingFinished, so filling the fields
    // cannot call restart.
    const QSignalBlocker block(on);
    on->setChecked(isOn);
}

void ServerFields::Save(bool& isOn, std::string& address, bool& keep, std::string& secret) const {
    isOn = on->isChecked();
    address = url->text().toStdString();
    keep = keepPassword->isChecked();
    secret = password->text().toStdString();
}

}  // namespace quorvel
