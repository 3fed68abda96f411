/*
 * Fills the "more" panel. A six-item list chooses what the read-only memo shows: either one of
 * five fixed offer texts ending with the producer's contact, or the audit log read afresh from its
 * file with its verdict. The constructor also builds the database and publishing panels on the
 * same frame. The panel forwards Load, Save, Tick and Finish to both of them, publishing first.
 */
#include "app/panels/more_panel.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>

#include "app/artwork.h"
#include "app/panels/database_panel.h"
#include "app/widget_kit.h"
#include "app/window_geometry.h"
#include "seal/audit_log.h"

namespace quorvel {
namespace {

using namespace geometry;

// index must lie between 0 and 4, and the texts' order matches the list's first five items;
// MoreItemChange sends item 5 to the audit listing instead.
QString MoreText(int index) {
    static const char* const kTexts[5] = {
        "Modyfikacja oprogramowania:\n\nOferujemy możliwość modyfikacji oprogramowania według "
        "Państwa pomysłów i potrzeb aplikacji. Proponujemy możliwość:\n - zmiany szaty "
        "graficznej programu,\n - zmiany zasady działania i funkcji,\n - personalizacji "
        "programu,\n - ...,\n - projekt programu od podstaw.\n\n\nZapraszamy do kontaktu:\n",
        "Grafika:\n\n - zmiana kolorystyki programu,\n - zmiana położenia przycisków w "
        "programie,\n - zmiana wielkości okien programu,\n - ...,\n\n\nZapraszamy do kontaktu:\n",
        "Funkcje i zasada działania:\n\n - dodanie hasła dostępu do zakładki Opcje,\n - dodanie "
        "progów dla mierzonych wielkości (np. zmiana kolorów czcionki po przekroczeniu "
        "wartości),\n - możliwość pracy z kilkoma modułami Quorvel,\n - ...,\n\n\nZapraszamy do "
        "kontaktu:\n",
        "Personalizacja:\n\n - zmiana baneru na baner Twojej firmy / uczelni,\n - zmiana nazwy "
        "programu,\n - zmiana kolorów grafiki na kolory Twojej firmy / uczelni,\n - ...,\n\n\n"
        "Zapraszamy do kontaktu:\n",
        "Program dedykowany:\n\nOferujemy również możliwość zaprojektowania oprogramowania od "
        "podstaw, pod konkretne wymogi Państwa aplikacji.\n\n\nZapraszamy do kontaktu:\n",
    };
    // Each text ends in "Zapraszamy do kontaktu:\n", so the contact follows on a line of its own.
    return Text(kTexts[index]) + Text(kProducerEmail);
}

// The item of the list that shows the user's audit log.
constexpr int kAuditItem = 5;

// The first field with the name wins; a missing field gives an empty string, so the entry's text
// shows a blank in its place.
QString FieldOf(const AuditEntry& entry, const char* name) {
    for (const auto& [field, value] : entry.fields) {
        if (field == name) return QString::fromStdString(value);
    }
    return {};
}

// An entry as a person reads it, its time as written (UTC).
QString AuditEntryText(const AuditEntry& entry) {
    const auto field = [&entry](const char* name) { return FieldOf(entry, name); };
    QString what;
    // Only the types named here get a sentence; any other type shows its raw name, so unknown
    // kinds still appear.
    if (entry.type == "parameter") {
        what = Text("parametr %1: %2 → %3 (%4)")
                   .arg(field("name"), field("old"), field("new"), field("port"));
    } else if (entry.type == "recording") {
        // Any state other than "started" reads as an ended recording.
        what = (field("state") == QStringLiteral("started") ? Text("zapis rozpoczęty: %1")
                                                            : Text("zapis zakończony: %1"))
                   .arg(field("file"));
    } else if (entry.type == "option") {
        what = Text("ustawienie %1: %2 → %3").arg(field("option"), field("old"), field("new"));
    } else if (entry.type == "alarm-acknowledged") {
        what = Text("potwierdzono alarm %1").arg(field("name"));
    } else if (entry.type == "clock") {
        what = Text("zegar systemu przestawiony o %1 s").arg(field("step"));
    } else {
        what = QString::fromStdString(entry.type);
    }
    // For example, a parameter entry with name F, old 10, new 20 and port COM3 reads "<time>
    // <user>: parametr F: 10 → 20 (COM3)".
    return QStringLiteral("%1 %2: %3")
        .arg(QString::fromStdString(entry.time), QString::fromStdString(entry.user), what);
}

// The verdict on the log, then its entries, the latest first.
QString AuditListing() {
    // The log is read again each time the item is chosen, so the listing is as fresh as the file.
    const AuditLog log = ReadAuditLog(AuditLogPath(), std::nullopt);
    QString text = Text("Dziennik audytu (%1):\n")
                       .arg(QDir::toNativeSeparators(QString::fromStdString(AuditLogPath())));
    // Only an intact verdict shows the entry count; any other standing lists its findings instead.
    if (log.verdict.standing == SealVerdict::Standing::Intact) {
        text += Text("nienaruszony, wpisów: %1\n\n").arg(log.entries.size());
    } else {
        text += Text("ZMIENIONY lub nieczytelny:\n");
        for (const std::string& finding : log.verdict.findings) {
            text += QString::fromStdString(finding) + QLatin1Char('\n');
        }
        text += QLatin1Char('\n');
    }
    // Walked backwards, so the entries show in the reverse of the order read.
    for (auto entry = log.entries.rbegin(); entry != log.entries.rend(); ++entry) {
        text += AuditEntryText(*entry) + QLatin1Char('\n');
    }
    return text;
}

}  // namespace

MorePanel::MorePanel(QWidget* window, DeviceLink& link, std::function<PublishInfo()> info,
                     std::function<void(const QString&)> tell)
    : QObject(window) {
    frame_ = Panel(window, "OptionsMorePanel", kOptionsLeft, kAreaTop, kOptionsWidth, kAreaHeight);
    // The sixth item, index 5, is kAuditItem.
    MoreItem = List(frame_, "MoreItem",
                    {Text("Modyfikacja oprogramowania:"), Text("      - Grafika:"),
                     Text("      - Funkcje i zasada działania:"), Text("      - Personalizacja:"),
                     Text("      - Program dedykowany:"), Text("Dziennik audytu")},
                    8, 11, 217);
    connect(MoreItem, &QComboBox::currentIndexChanged, this, [this] { MoreItemChange(); });
    MoreMemo = Make<QPlainTextEdit>(frame_, "MoreMemo", 8, 39, 217, 117);
    MoreMemo->setReadOnly(true);
    MoreMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MoreMemo->setStyleSheet(QStringLiteral("background-color: palette(button);"));
    MoreImage = Make<QLabel>(frame_, "MoreImage", 8, 282, 217, 105);
    // The picture's place, which stays empty, holds the publishing to a lab's broker.
    // Below the text, the database; in the picture's place the broker.
    database_ = new DatabasePanel(frame_, link, info);
    publish_ = new PublishPanel(frame_, link, std::move(info), std::move(tell));
    // Fills the memo once at construction, without waiting for a change of item.
    MoreItemChange();
}

void MorePanel::Load(const AppOptions& options) {
    // Publishing first: the database's Restart reads the bench name from link_.publishing.
    publish_->Load(options);
    database_->Load(options);
}

void MorePanel::Save(AppOptions& options) const {
    publish_->Save(options);
    database_->Save(options);
}

void MorePanel::Tick() {
    publish_->Tick();
    database_->Tick();
}

void MorePanel::Finish() {
    publish_->Finish();
    database_->Finish();
}

void MorePanel::MoreItemChange() {
    // max turns -1, the index when no item is chosen, into item 0.
    const int item = std::max(0, MoreItem->currentIndex());
    MoreMemo->setPlainText(item == kAuditItem ? AuditListing() : MoreText(item));
    // The picture is always cleared; its place holds the publishing panel.
    MoreImage->clear();
}

}  // namespace quorvel
