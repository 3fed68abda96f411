#include "view/trend_plot.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "view/captions.h"

namespace quorvel {
namespace {

constexpr double kWheelStep = 1.25;  // zoom of one notch of the wheel
constexpr int kDragThreshold = 3;    // pixels a press moves before it is a drag

}  // namespace

TrendPlot::TrendPlot(const QString& homeText, QWidget* parent)
    : QWidget(parent), homeText_(homeText) {
    for (int i = 0; i < kLines; ++i) renderer_.titles[i] = ChannelBaseName(i);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    setToolTip(QStringLiteral(
                   "Kółko myszy nad wykresem: powiększenie osi czasu, przeciągnięcie: "
                   "przesunięcie w czasie\nShift + kółko lub przeciągnięcie prawym przyciskiem: "
                   "oś wartości\nPrawy klik: menu wykresu; dwuklik lub Esc: %1")
                   .arg(homeText.toLower()));
    homeButton_ = new QToolButton(this);
    homeButton_->setObjectName(QStringLiteral("LiveButton"));
    homeButton_->setText(homeText);
    homeButton_->setCursor(Qt::ArrowCursor);
    homeButton_->hide();
    connect(homeButton_, &QToolButton::clicked, this, [this] { GoLive(); });
}

void TrendPlot::SetRegional(const RegionalSettings& regional) {
    renderer_.regional = regional;
    update();
}

void TrendPlot::SetSeriesTitle(int line, const QString& title) {
    renderer_.titles[line] = title;
    update();
}

void TrendPlot::SetSeriesActive(int line, bool active) {
    renderer_.active[line] = active;
    update();
}

void TrendPlot::GoLive() {
    viewport_.GoLive();
    ViewChanged();
}

void TrendPlot::ShowTime(double minimum, double maximum) {
    viewport_.ShowTime({minimum, maximum});
    ViewChanged();
}

void TrendPlot::ViewChanged() {
    homeButton_->setVisible(!viewport_.Live());
    update();
}

void TrendPlot::Render(QImage& image, bool naive) const {
    renderer_.Render(image, font(), palette().color(QPalette::Window), naive);
}

QImage TrendPlot::Picture() const {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    return image;
}

void TrendPlot::AddMenuActions(QMenu&) {}

void TrendPlot::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    if (pointerInPlot_ && dragButton_ == Qt::NoButton) {
        QPainter painter(&image);
        painter.setFont(font());
        renderer_.DrawCursor(painter, pointer_.x(),
                             homeButton_->isVisibleTo(this) ? homeButton_->geometry() : QRect());
    }
    QPainter(this).drawImage(0, 0, image);
}

void TrendPlot::resizeEvent(QResizeEvent*) {
    renderer_.SetSize(size());
    const QRect plot = PlotRect();
    homeButton_->adjustSize();
    homeButton_->move(plot.right() - homeButton_->width() - 4, plot.top() + 4);
}

// ---- Looking through the history ---------------------------------------------------------

bool TrendPlot::event(QEvent* event) {
    // The hint on how to look around is for the axes and the legend: over the plot the
    // cursor's box speaks.
    if (event->type() == QEvent::ToolTip &&
        PlotRect().contains(static_cast<QHelpEvent*>(event)->pos())) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void TrendPlot::wheelEvent(QWheelEvent* event) {
    const QPoint at = event->position().toPoint();
    // Some systems turn shift and the wheel into a sideways wheel.
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (!PlotRect().contains(at) || delta == 0) {
        event->ignore();
        return;
    }
    const double factor = std::pow(kWheelStep, -delta / 120.0);  // forward zooms in
    if (event->modifiers() & Qt::ShiftModifier) {
        viewport_.ZoomValues(ValueAt(at.y()), factor);
    } else {
        viewport_.ZoomTime(TimeAt(at.x()), factor);
    }
    ViewChanged();
    event->accept();
}

void TrendPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    if (!PlotRect().contains(event->position().toPoint())) return;
    dragButton_ = event->button();
    dragStart_ = dragLast_ = event->position().toPoint();
    dragged_ = false;
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    pointer_ = at;
    pointerInPlot_ = PlotRect().contains(at);
    if (dragButton_ != Qt::NoButton) {
        if ((at - dragStart_).manhattanLength() >= kDragThreshold) dragged_ = true;
        if (dragged_) {
            const QRect plot = PlotRect();
            const QPoint step = at - dragLast_;
            if (dragButton_ == Qt::LeftButton) {
                viewport_.PanTime(-step.x() * viewport_.Time().Span() / plot.width());
            } else {
                viewport_.PanValues(step.y() * viewport_.Values().Span() /
                                    std::max(1, plot.height() - 1));
            }
            dragLast_ = at;
            ViewChanged();
            return;
        }
    }
    update();
}

void TrendPlot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != dragButton_) return;
    const bool click = !dragged_;
    const Qt::MouseButton button = dragButton_;
    dragButton_ = Qt::NoButton;
    dragged_ = false;
    // A right click that did not drag opens the menu.
    if (button == Qt::RightButton && click) ShowMenu(event->globalPosition().toPoint());
    update();
}

void TrendPlot::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) GoLive();
}

void TrendPlot::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !viewport_.Live()) {
        GoLive();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrendPlot::leaveEvent(QEvent*) {
    pointerInPlot_ = false;
    update();
}

void TrendPlot::contextMenuEvent(QContextMenuEvent* event) {
    // Over the plot the mouse's menu comes with the release of a right click that did not
    // drag (a right drag moves the values); elsewhere it comes as the system sends it.
    if (event->reason() != QContextMenuEvent::Mouse || !PlotRect().contains(event->pos())) {
        ShowMenu(event->globalPos());
    }
}

void TrendPlot::ShowMenu(const QPoint& at) {
    QMenu menu(this);
    QAction* home = menu.addAction(homeText_, this, [this] { GoLive(); });
    home->setEnabled(!viewport_.Live());
    menu.addAction(QStringLiteral("Zapisz obraz wykresu..."), this, [this] { SavePicture(); });
    menu.addAction(QStringLiteral("Kopiuj obraz"), this,
                   [this] { QApplication::clipboard()->setImage(Picture()); });
    AddMenuActions(menu);
    menu.exec(at);
}

void TrendPlot::SavePicture() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz obraz wykresu"),
                                                      QStringLiteral("wykres.png"),
                                                      QStringLiteral("Obraz PNG (*.png)"));
    if (path.isEmpty()) return;
    if (!SavePictureTo(path)) {
        QMessageBox::warning(this, QStringLiteral("Quorvel Analog"),
                             QStringLiteral("Nie można zapisać obrazu wykresu do pliku %1.")
                                 .arg(QDir::toNativeSeparators(path)));
    }
}

bool TrendPlot::SavePictureTo(QString path) const {
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    return Picture().save(path, "PNG");
}

}  // namespace quorvel
