#include "app/panels/more_panel.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>

#include "app/artwork.h"
#include "app/panels/database_panel.h"
#include "app/widget_kit.h"
#include "app/window_geometry.h"

namespace quorvel {
namespace {

using namespace geometry;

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
    return Text(kTexts[index]) + Text(kProducerEmail);
}

}  // namespace

MorePanel::MorePanel(QWidget* window, DeviceLink& link, std::function<PublishInfo()> info,
                     std::function<void(const QString&)> tell)
    : QObject(window) {
    frame_ = Panel(window, "OptionsMorePanel", kOptionsLeft, kAreaTop, kOptionsWidth, kAreaHeight);
    MoreItem = List(frame_, "MoreItem",
                    {Text("Modyfikacja oprogramowania:"), Text("      - Grafika:"),
                     Text("      - Funkcje i zasada działania:"), Text("      - Personalizacja:"),
                     Text("      - Program dedykowany:")},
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
    MoreItemChange();
}

void MorePanel::Load(const AppOptions& options) {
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
    MoreMemo->setPlainText(MoreText(std::max(0, MoreItem->currentIndex())));
    MoreImage->clear();
}

}  // namespace quorvel
