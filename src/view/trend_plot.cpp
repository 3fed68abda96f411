/*
 * Turns mouse, wheel and key input into views of the viewport, into markers and into menu actions,
 * and builds each frame from the renderer's image plus its overlays. Each change of view goes
 * through ViewChanged, which shows the home button only while the view is held, repaints and emits
 * ViewMoved. A paint renders into an offscreen image and draws the marker lines and boxes. It
 * records where the boxes and the figures' close mark landed, then draws the cursor clear of them,
 * so clicks and the cursor use the rectangles of the last paint. An export copies the visible
 * points on the GUI thread, writes them on a single worker thread, reports progress through
 * atomics and finishes back on the GUI thread.
 */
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
#include <QProgressDialog>
#include <QSaveFile>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "record/csv_recorder.h"
#include "regional/date_time_text.h"
#include "trend/span_stats.h"
#include "view/captions.h"
#include "view/trend_overlay.h"

namespace quorvel {
namespace {

// One notch is 120 units of angle delta and gives 1.25 to the power -1, a factor of 0.8 forward
// and 1.25 back; two forward notches at once give 0.64.
constexpr double kWheelStep = 1.25;  // zoom of one notch of the wheel
// Measured as a Manhattan distance, so a move of (2, 1) from the press already counts as a drag;
// anything shorter is still a click that sets a marker or opens the menu.
constexpr int kDragThreshold = 3;    // pixels a press moves before it is a drag

}  // namespace

TrendPlot::TrendPlot(const QString& homeText, QWidget* parent)
    : QWidget(parent), homeText_(homeText) {
    // Default titles come from the channel names; SetSeriesTitle replaces them later.
    for (int i = 0; i < kLines; ++i) renderer_.titles[i] = ChannelBaseName(i);
    // The finished image in paintEvent covers every pixel, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without this, mouseMoveEvent would only arrive while a button is held, and the cursor line
    // could not follow the pointer.
    setMouseTracking(true);
    // Focus by click or wheel lets Esc reach keyPressEvent once the user has used the plot.
    setFocusPolicy(Qt::WheelFocus);
    setToolTip(QStringLiteral(
                   "Kółko myszy nad wykresem: powiększenie osi czasu, przeciągnięcie: "
                   "przesunięcie w czasie\nShift + kółko lub przeciągnięcie prawym przyciskiem: "
                   "oś wartości\nKlik: znacznik A, drugi klik: znacznik B, Esc: bez znaczników"
                   "\nPrawy klik: menu wykresu; dwuklik lub Esc: %1")
                   .arg(homeText.toLower()));
    // Hidden while live; ViewChanged shows it whenever the view is held, and resizeEvent keeps it
    // in the plot's top right.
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
    // Hiding or showing a line changes what the view holds, so listeners hear of it as they do of
    // a move.
    emit ViewMoved();
}

void TrendPlot::SetStatsShown(bool shown) {
    statsShown_ = shown;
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
    emit ViewMoved();
}

void TrendPlot::Render(QImage& image, bool naive) const {
    renderer_.Render(image, font(), palette().color(QPalette::Window), naive);
}

// The same image as a paint, but without the cursor, since the pointer does not belong in a saved
// or copied picture.
QImage TrendPlot::Picture() const {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    DrawOverlays(image);
    return image;
}

// Though const, it resets the mutable statsClose_ and overlayBoxes_ and refills them with where
// the close mark and each box were drawn; mouseReleaseEvent and the cursor's placement read them.
void TrendPlot::DrawOverlays(QImage& image) const {
    QPainter painter(&image);
    painter.setFont(font());
    DrawMarkerLines(painter, renderer_, store_, markers_);
    const QRect plot = PlotRect();
    // Boxes stack down from 4 pixels inside the plot's top left: the figures first, then the
    // markers' box 4 pixels below it.
    QPoint at = plot.topLeft() + QPoint(4, 4);
    statsClose_ = QRect();
    overlayBoxes_.clear();
    if (statsShown_) {
        // The figures are computed over the visible time span on every paint, so the box follows
        // each zoom and pan.
        const BoxRows rows =
            FigureRows(renderer_, StatsOfSpan(store_, BottomMin(), BottomMax()), store_);
        QRect box(at, BoxSize(painter.fontMetrics(), rows));
        DrawBox(painter, box, rows);
        overlayBoxes_.push_back(box);
        // Its "×" in the top right corner closes it.
        const int side = painter.fontMetrics().height();
        // A square one text line high, inset one pixel from the box's top and reaching its right
        // edge.
        statsClose_ = QRect(box.right() - side, box.top() + 1, side, side);
        painter.setPen(Qt::black);
        painter.drawText(statsClose_, Qt::AlignCenter, QStringLiteral("×"));
        at.setY(box.bottom() + 4);
    }
    // With no reading there is no markers' box, and nothing is added to overlayBoxes_.
    if (const auto reading = markers_.Read(store_)) {
        const BoxRows rows = MarkerRows(renderer_, *reading);
        const QRect box(at, BoxSize(painter.fontMetrics(), rows));
        DrawBox(painter, box, rows);
        overlayBoxes_.push_back(box);
    }
}

// Empty here; a subclass adds its own actions after the built-in ones.
void TrendPlot::AddMenuActions(QMenu&) {}

void TrendPlot::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    DrawOverlays(image);
    // No cursor during a drag, so the view moves without a box jumping along with it.
    if (pointerInPlot_ && dragButton_ == Qt::NoButton) {
        QPainter painter(&image);
        painter.setFont(font());
        std::vector<QRect> keepClear = overlayBoxes_;
        // The button is avoided only while it is shown; its geometry would otherwise push the
        // cursor's box down for nothing.
        if (homeButton_->isVisibleTo(this)) keepClear.push_back(homeButton_->geometry());
        renderer_.DrawCursor(painter, pointer_.x(), keepClear);
    }
    QPainter(this).drawImage(0, 0, image);
}

void TrendPlot::resizeEvent(QResizeEvent*) {
    // The renderer lays out its margins from the size, so the button is placed against the new
    // plot rectangle.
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
        // Except at the top, over an event's flag: its text.
        const auto* help = static_cast<QHelpEvent*>(event);
        // Only a strip kFlagHintHeight pixels high at the plot's top answers with a flag's text.
        if (help->pos().y() < PlotRect().top() + kFlagHintHeight) {
            if (const auto text = renderer_.marks.FlagNear(renderer_, help->pos().x())) {
                QToolTip::showText(help->globalPos(), *text, this);
                return true;
            }
        }
        // Returning true keeps QWidget from showing the widget-wide hint over the plot.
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
    // Outside the plot, or with no delta at all, the event is ignored and passes on to the parent.
    if (!PlotRect().contains(at) || delta == 0) {
        event->ignore();
        return;
    }
    // Two forward notches (delta 240) give 1.25^-2 = 0.64.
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
    // Other buttons are left alone; a press outside the plot starts no drag, so the release that
    // follows is ignored too.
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
        // Once the threshold is passed it stays a drag, even if the pointer comes back to where it
        // was pressed.
        if ((at - dragStart_).manhattanLength() >= kDragThreshold) dragged_ = true;
        if (dragged_) {
            const QRect plot = PlotRect();
            const QPoint step = at - dragLast_;
            if (dragButton_ == Qt::LeftButton) {
                // Pixels to seconds, one plot width being the whole span: a 100-pixel drag to the
                // right on a 500-pixel plot showing 60 s pans by -12 s.
                viewport_.PanTime(-step.x() * viewport_.Time().Span() / plot.width());
            } else {
                // Height minus one matches ValueAt's scale of rows, and the max keeps a one-pixel
                // plot from dividing by zero.
                viewport_.PanValues(step.y() * viewport_.Values().Span() /
                                    std::max(1, plot.height() - 1));
            }
            // Each step is measured from the last position, not from the press, because the view
            // already moved by the steps before it.
            dragLast_ = at;
            ViewChanged();
            return;
        }
    }
    // Without a drag, only the cursor needs redrawing.
    update();
}

void TrendPlot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != dragButton_) return;
    const bool click = !dragged_;
    const Qt::MouseButton button = dragButton_;
    // The drag state is cleared before acting, so a menu opened below starts with no drag in
    // progress.
    dragButton_ = Qt::NoButton;
    dragged_ = false;
    // A right click that did not drag opens the menu; a left one closes the figures' box
    // on its "×", or sets a marker on the nearest point.
    const QPoint at = event->position().toPoint();
    if (button == Qt::RightButton && click) ShowMenu(event->globalPosition().toPoint());
    if (button == Qt::LeftButton && click) {
        if (statsClose_.contains(at)) {
            SetStatsShown(false);
        } else if (store_.Size() > 0) {
            // Kept so that a double-click can take back the marker its first click set.
            markersBeforeClick_ = markers_;
            // The marker goes on the recorded time nearest the pointer's column, not on the
            // pixel's own time.
            markers_.Click(store_.X(store_.Nearest(TimeAt(at.x()))));
        }
    }
    update();
}

void TrendPlot::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    markers_ = markersBeforeClick_;  // the double-click's first click set no marker
    GoLive();
}

void TrendPlot::keyPressEvent(QKeyEvent* event) {
    // Esc clears the markers first; only an Esc with no markers left brings the home view back.
    if (event->key() == Qt::Key_Escape && !markers_.Empty()) {
        markers_.Clear();
        markersBeforeClick_.Clear();
        update();
        return;
    }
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
    // Greyed out while the view is already live.
    home->setEnabled(!viewport_.Live());
    menu.addAction(QStringLiteral("Zapisz obraz wykresu..."), this, [this] { SavePicture(); });
    menu.addAction(QStringLiteral("Kopiuj obraz"), this,
                   [this] { QApplication::clipboard()->setImage(Picture()); });
    menu.addAction(QStringLiteral("Zapisz widoczny zakres jako CSV..."), this,
                   [this] { SaveVisibleSpan(); });
    AddMenuActions(menu);
    menu.exec(at);
}

void TrendPlot::SavePicture() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz obraz wykresu"),
                                                      QStringLiteral("wykres.png"),
                                                      QStringLiteral("Obraz PNG (*.png)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    if (!SavePictureTo(path)) {
        QMessageBox::warning(this, QStringLiteral("Quorvel Analog"),
                             QStringLiteral("Nie można zapisać obrazu wykresu do pliku %1.")
                                 .arg(QDir::toNativeSeparators(path)));
    }
}

void TrendPlot::SaveVisibleSpan() {
    if (exporting_) return;  // one at a time: its progress is on the screen
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Zapisz widoczny zakres jako CSV"), QStringLiteral("zakres.csv"),
        QStringLiteral("Plik z danymi oddzielonymi średnikami (*.csv)"));
    if (path.isEmpty()) return;
    // Assigning to a joinable std::thread terminates the program, so a finished earlier worker is
    // joined first.
    if (exportWorker_.joinable()) exportWorker_.join();
    // Made here, where the points may be read; written on a worker, so that the window goes
    // on drawing and taking measurements however large the span.
    SpanWork work = VisibleSpanWork(path);
    // Reset before the worker starts, so the dialog never shows the last export's progress or its
    // cancel.
    exporting_ = true;
    exportCancel_ = false;
    exportPermille_ = 0;
    auto* dialog = new QProgressDialog(
        QStringLiteral("Zapisywanie zakresu do pliku %1...").arg(QFileInfo(path).fileName()),
        QStringLiteral("Anuluj"), 0, 1000, this);
    dialog->setObjectName(QStringLiteral("ExportProgress"));
    // Not modal, and shown only after 500 ms: a short export never shows it, and the plot stays
    // usable meanwhile.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setMinimumDuration(500);
    // Reaching 1000 neither hides nor resets it; the queued completion deletes it.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    connect(dialog, &QProgressDialog::canceled, this, [this] { exportCancel_ = true; });
    auto* timer = new QTimer(dialog);
    // The worker only writes an atomic; this timer on the GUI thread copies it into the dialog
    // every 100 ms, since widgets must not be touched from another thread.
    connect(timer, &QTimer::timeout, dialog, [this, dialog] { dialog->setValue(exportPermille_); });
    timer->start(100);
    exportWorker_ = std::thread([this, work = std::move(work), path, dialog] {
        const bool written = work(exportCancel_, [this](double done) {
            // A share of 0.37 becomes 370; the clamp keeps the value inside the dialog's range of
            // 0 to 1000.
            exportPermille_ = static_cast<int>(std::clamp(done, 0.0, 1.0) * 1000);
        });
        // Queued to this object's thread, so the dialog's deletion and ExportDone run on the GUI
        // thread.
        QMetaObject::invokeMethod(
            this,
            [this, written, path, dialog] {
                dialog->deleteLater();
                ExportDone(written, path);
            },
            Qt::QueuedConnection);
    });
}

void TrendPlot::ExportDone(bool written, const QString& path) {
    exporting_ = false;
    if (exportWorker_.joinable()) exportWorker_.join();
    // A cancelled export ends silently; only a failure on its own warns.
    if (!written && !exportCancel_) {
        QMessageBox::warning(this, QStringLiteral("Quorvel Analog"),
                             QStringLiteral("Nie można zapisać zakresu do pliku %1.")
                                 .arg(QDir::toNativeSeparators(path)));
    }
}

TrendPlot::~TrendPlot() {
    // Cancelling first makes the worker stop at its next check instead of writing the whole span
    // before the join returns.
    exportCancel_ = true;
    if (exportWorker_.joinable()) exportWorker_.join();
}

bool TrendPlot::WriteVisibleSpan(const QString& path) const {
    // A flag that is never set: the same work runs to its end on the calling thread.
    const std::atomic<bool> never{false};
    return VisibleSpanWork(path)(never, [](double) {});
}

TrendPlot::SpanWork TrendPlot::VisibleSpanWork(const QString& path) const {
    // The span's points, copied: the live store goes on growing meanwhile.
    const auto [begin, end] = PointsOfSpan(store_, BottomMin(), BottomMax());
    struct Point {
        double x;
        std::array<float, kLines> y;
    };
    std::vector<Point> points;
    // PointsOfSpan gives a half-open range of indices, so end - begin is the exact count.
    points.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        points.push_back(
            {store_.X(i), {store_.Y(0, i), store_.Y(1, i), store_.Y(2, i), store_.Y(3, i)}});
    }
    RecorderOptions options;
    options.saveCnt = false;
    options.saveMsec = true;
    options.decimals = spanDecimals_;
    // Everything is captured by value, so the work needs nothing from the widget while it runs.
    return [path, points = std::move(points), options, regional = renderer_.regional](
               const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a
        // failure or cancel before that leaves an earlier file as it was.
        if (!file.open(QIODevice::WriteOnly)) return false;
        bool written = file.write(kCsvHeader.data(), static_cast<qint64>(kCsvHeader.size())) ==
                       static_cast<qint64>(kCsvHeader.size());
        std::string line;
        // The loop stops at the first short write, and written stays false from then on.
        for (size_t i = 0; i < points.size() && written; ++i) {
            if (i % 65536 == 0) {
                if (cancel) return false;
                progress(static_cast<double>(i) / points.size());
            }
            FormatRecordLine(line, options, FromLocalSeconds(points[i].x), 0, points[i].y,
                             regional);
            written = file.write(line.data(), static_cast<qint64>(line.size())) ==
                      static_cast<qint64>(line.size());
        }
        // Without a commit the temporary file is discarded, so the early return on cancel never
        // replaces the target.
        return written && file.commit();
    };
}

bool TrendPlot::SavePictureTo(QString path) const {
    // "wykres" becomes "wykres.png"; a name such as "wykres.jpg" keeps its extension but is still
    // written as PNG.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    return Picture().save(path, "PNG");
}

}  // namespace quorvel
