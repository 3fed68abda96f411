/*
 * Builds the splash as a frameless, always-on-top tool window. It holds a picture painted on red,
 * a mask cut from that red, warning labels, the file version and a progress bar. A 10 ms timer
 * advances the bar one step per tick, and at 200 steps HandOver shows the main window and closes
 * the splash. Every way of closing runs closeEvent, where handedOver_ separates a hand-over from
 * any other close, and any other close calls quit_ instead.
 */
#include "app/intro_window.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "app/artwork.h"
#include "app/file_version.h"
#include "app/widget_kit.h"

namespace quorvel {
namespace {

// At the 10 ms interval, 200 ticks make about two seconds.
constexpr int kSteps = 200;

// The splash picture: a rounded card on pure red, which the window mask makes see-through.
QPixmap SplashPicture() {
    QPixmap pixmap(437, 209);
    // Everything outside the rounded card stays exactly this red, which the window mask then cuts
    // away.
    pixmap.fill(QColor(255, 0, 0));
    QPainter p(&pixmap);
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, 437, 209), 18, 18);
    p.fillPath(card, QColor(245, 245, 242));
    p.drawPixmap(232, 20, BannerImage(190, 80));
    // Drawn after the card, so the 6-pixel strip lies over the card's top edge.
    p.fillRect(QRect(0, 0, 437, 6), QColor(30, 23, 23));
    QFont font;
    font.setBold(true);
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(QColor(40, 44, 52));
    p.drawText(QRect(16, 20, 200, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quorvel Analog"));
    return pixmap;
}

QLabel* Warning(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
    auto* label = Make<QLabel>(parent, name, x, y, w, h);
    label->setText(Text(text));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgb(203, 29, 33); background: transparent;"));
    return label;
}

}  // namespace

TFIntro::TFIntro(QWidget& main, std::function<void()> quit)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      main_(main),
      quit_(std::move(quit)) {
    setObjectName(QStringLiteral("FIntro"));
    // A close only hides the splash; the object stays alive.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const QFont font = ProgramFont(11);
    setFont(font);
    setFixedSize(437, 209);

    const QPixmap picture = SplashPicture();
    Make<QLabel>(this, "Image1", 0, 0, 437, 209)->setPixmap(picture);
    // MaskInColor makes pixels of exactly (255, 0, 0) see-through, leaving the card's shape.
    setMask(picture.createMaskFromColor(QColor(255, 0, 0), Qt::MaskInColor));

    QLabel* attention = Warning(this, "Label2", "UWAGA!!!", 16, 73, 160, 16);
    QFont bold = font;
    bold.setBold(true);
    attention->setFont(bold);
    Warning(this, "Label3",
            "Niepoprawne podłączenie może spowodować trwałe uszkodzenie urządzenie i/lub "
            "komputera PC",
            16, 92, 160, 39);
    // 184 pixels hold the first line in Tahoma; the free face on Linux is 4 pixels wider, and
    // the picture leaves room for them rather than a third line under the progress bar.
    Warning(this, "Label1",
            "Przed podłączeniem urządzenia należy zapoznać się z instrukcją obsługi", 16, 140, 192,
            26);
    ProgressBar1 = Make<QProgressBar>(this, "ProgressBar1", 16, 172, 169, 17);
    ProgressBar1->setRange(0, kSteps);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    uint16_t major = 0, minor = 0, release = 0, build = 0;
    QueryFileVersion(major, minor, release, build);
    Make<QLabel>(this, "Label4", 312, 176, 110, 16)
        ->setText(QStringLiteral("wersja: %1.%2").arg(major).arg(minor));

    QPushButton* close = Button(this, "SpeedButton1", "\u2715", nullptr, 406, 8, 23, 23);
    close->setFlat(true);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    // Centred on the primary screen; when there is no screen, the window keeps its default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1.start(10);
    show();
    setFocus();
}

void TFIntro::Timer1Timer() {
    ++tickCount_;
    ProgressBar1->setValue(tickCount_);
    // HandOver stops the timer, so the bar reaches kSteps only once.
    if (tickCount_ == kSteps) HandOver();
}

void TFIntro::HandOver() {
    Timer1.stop();
    // Set before close(), because close() runs closeEvent, which must not call quit_ for a
    // hand-over.
    handedOver_ = true;
    main_.show();
    close();
}

void TFIntro::keyPressEvent(QKeyEvent* event) {
    // Escape hands over at once, before the bar fills; other keys do nothing.
    if (event->key() == Qt::Key_Escape) HandOver();
}

void TFIntro::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Any other close, whether from the close button or from the system, stops the timer so no
    // later tick can show the main window, then ends the program.
    if (handedOver_) return;
    Timer1.stop();
    quit_();
}

void TFIntro::SpeedButton1Click() {
    close();
}

}  // namespace quorvel
