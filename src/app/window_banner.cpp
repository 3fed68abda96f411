/*
 * Builds the banner pictures, four text lines and the bottom address strip as children of the
 * window, and moves or hides them when Lay is called. Both pictures share one place, and Lay shows
 * at most one of them: the wide one when the options area is open. Clicks on either picture or on
 * the address lead to OpenProducerPage. That method asks the user first and reports when the page
 * cannot be opened.
 */
#include "app/window_banner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QUrl>
#include <string>

#include "app/artwork.h"
#include "app/widget_kit.h"
#include "app/window_geometry.h"

namespace quorvel {

using namespace geometry;

WindowBanner::WindowBanner(QWidget* window) : QObject(window) {
    // The wide and narrow pictures share the same top-left corner and differ only in width; Lay
    // decides which one is visible.
    wideImage_ =
        Make<QLabel>(window, "ImgBaner1", kBannerLeft, kBannerTop, kWideBannerWidth, kBannerHeight);
    wideImage_->setPixmap(BannerImage(kWideBannerWidth, kBannerHeight));
    narrowImage_ = Make<QLabel>(window, "ImgBaner2", kBannerLeft, kBannerTop, kNarrowBannerWidth,
                                kBannerHeight);
    narrowImage_->setPixmap(BannerImage(kNarrowBannerWidth, kBannerHeight));
    const char* const lines[4] = {"Moduły pomiarowe Quorvel", "Wejścia 0~10V, 0~20mA, 4~20mA",
                                  "Rejestracja pomiarów do plików CSV",
                                  "Konfiguracja modułu z komputera"};
    QFont lineFont = window->font();
    lineFont.setPixelSize(12);
    // The labels are named Label41 to Label44 from the index, and each takes its top from
    // kBannerLineTops.
    for (int i = 0; i < 4; ++i) {
        lines_[i] = Make<QLabel>(window, ("Label4" + std::to_string(i + 1)).c_str(),
                                 kBannerLinesLeft, kBannerLineTops[i], 220, 16);
        lines_[i]->setText(Text(lines[i]));
        lines_[i]->setFont(lineFont);
        lines_[i]->setStyleSheet(QStringLiteral("color: rgb(240, 240, 240)"));
    }
    for (QLabel* image : {wideImage_, narrowImage_}) {
        image->setCursor(Qt::PointingHandCursor);
        OnClick(image, [this] { OpenProducerPage(); });
    }

    strip_ = Make<QFrame>(window, "Baner", kStripLeft, kStripTop, kWideBannerWidth, kStripHeight);
    strip_->setStyleSheet(
        QStringLiteral("background-color: rgb(30, 23, 23); border: 1px solid rgb(29, 24, 27);"));
    // As high as the strip: a face whose lines are taller than the label's 19 pixels (Wine's
    // Tahoma of 16 pixels) is not cut at its top and bottom.
    address_ = Make<QLabel>(window, "LabelBaner", kWebLabelWideLeft, kStripTop, kWebLabelWidth,
                            kStripHeight);
    QFont webFont = window->font();
    webFont.setPixelSize(16);
    address_->setFont(webFont);
    address_->setText(QString::fromLatin1(kProducerWebAddress).mid(8));  // without https://
    address_->setAlignment(Qt::AlignCenter);
    // The text colour is taken from the application palette's Button colour once, at construction;
    // a later palette change does not reach it.
    address_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                .arg(QApplication::palette().color(QPalette::Button).name()));
    address_->setCursor(Qt::PointingHandCursor);
    address_->setToolTip(Text("Strona WWW producenta"));
    OnClick(address_, [this] { OpenProducerPage(); });
}

void WindowBanner::Lay(bool optionsOpen, bool shown) {
    wideImage_->setVisible(shown && optionsOpen);
    narrowImage_->setVisible(shown && !optionsOpen);
    for (QLabel* line : lines_) line->setVisible(shown);
    // With the banner hidden, the strip moves up by kBannerDrop: 552 - 80 = 472.
    const int stripTop = kStripTop - (shown ? 0 : kBannerDrop);
    // The strip is 646 pixels wide with the options open and 393 otherwise. The address label only
    // moves, keeping its 158-pixel width, to a left of 219 or 115.
    strip_->setGeometry(kStripLeft, stripTop, optionsOpen ? kStripWideWidth : kStripNarrowWidth,
                        kStripHeight);
    address_->move(optionsOpen ? kWebLabelWideLeft : kWebLabelNarrowLeft, stripTop);
}

void WindowBanner::OpenProducerPage() {
    // Any answer but Yes, including Enter on a No default, leaves without opening anything.
    if (!AskYesNo(Text("Strona WWW producenta"),
                  Text("Czy chcesz przejść do strony internetowej producenta?"))) {
        return;
    }
    const QString address = QString::fromLatin1(kProducerWebAddress);
    // When the desktop cannot open the address, an information box shows the address instead.
    if (!QDesktopServices::openUrl(QUrl(address))) {
        QMessageBox::information(
            nullptr, Text("Strona WWW producenta"),
            Text("Nie można otworzyć strony: brak przeglądarki.\n%1").arg(address));
    }
}

}  // namespace quorvel
