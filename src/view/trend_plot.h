#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "trend/trend_markers.h"
#include "trend/trend_store.h"
#include "view/trend_renderer.h"
#include "view/trend_viewport.h"

class QMenu;
class QToolButton;

namespace quorvel {

// A plot of four lines that the mouse looks through: the wheel zooms time around the pointer,
// a left drag pans it, shift and the wheel or a right drag do the same to the values, which
// holds the view still until the home view comes back ("Na żywo" on the live chart, the
// whole recording in the viewer), by its button, a double-click or Esc. A cursor line
// follows the pointer with the time and values of the nearest point; the right-click menu
// saves or copies the picture. The drawing is the renderer's; this widget turns mouse and
// keys into views.
//
// A click on the plot sets marker A, the next marker B, a third starts again; Esc clears
// them. They are drawn with a box of the time between them and the values at both. On
// request a box over the plot shows the figures of the view (StatsOfSpan), following it.
// The menu also saves the visible span as a recording file of its own.
class TrendPlot : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kLines = TrendStore::kLines;
    using ValueTexts = TrendRenderer::ValueTexts;

    // `homeText` names the home view on its button and in the menu.
    explicit TrendPlot(const QString& homeText, QWidget* parent = nullptr);
    ~TrendPlot() override;  // a running export is cancelled and waited for

    void SetRegional(const RegionalSettings& regional);
    void SetSeriesTitle(int line, const QString& title);
    QString SeriesTitle(int line) const { return renderer_.titles[line]; }
    std::array<QString, 4> SeriesTitles() const { return renderer_.titles; }
    void SetSeriesActive(int line, bool active);
    bool SeriesActive(int line) const { return renderer_.active[line]; }
    static QColor SeriesColor(int line) { return TrendRenderer::SeriesColor(line); }
    void SetValueTexts(ValueTexts texts) { renderer_.valueTexts = std::move(texts); }
    void SetTimeText(TrendRenderer::TimeText text) { renderer_.timeText = std::move(text); }
    void SetClockText(TrendRenderer::TimeText text) { renderer_.clockText = std::move(text); }
    const TrendRenderer& Renderer() const { return renderer_; }
    void SetBottomLabelFormat(const QString& format) {
        renderer_.bottomFormat = format.toStdString();
    }

    const TrendStore& Store() const { return store_; }
    const TrendMarkers& Markers() const { return markers_; }
    // The alarms' limits and spans and the events' flags, drawn with the lines.
    TrendMarks& Marks() { return renderer_.marks; }
    const TrendMarks& Marks() const { return renderer_.marks; }
    // How far down from the plot's top an event's flag gives its hint.
    static constexpr int kFlagHintHeight = 14;
    // The box of the view's figures over the plot.
    void SetStatsShown(bool shown);
    bool StatsShown() const { return statsShown_; }
    // The decimals of the values in a visible span saved from the points.
    void SetSpanDecimals(int decimals) { spanDecimals_ = decimals; }

    // What the plot shows.
    double BottomMin() const { return viewport_.Time().min; }
    double BottomMax() const { return viewport_.Time().max; }
    double LeftMin() const { return viewport_.Values().min; }
    double LeftMax() const { return viewport_.Values().max; }
    bool Live() const { return viewport_.Live(); }
    void GoLive();
    // Holds the view on a span of the points, as zooming and panning do.
    void ShowTime(double minimum, double maximum);

    // The whole plot into `image` (the widget's size), without the cursor; `naive` draws
    // every point instead of the per-column extremes, for comparing the two.
    void Render(QImage& image, bool naive = false) const;
    // The plot with its markers and the box of figures, as saved and copied.
    QImage Picture() const;
    // The picture into a PNG file; ".png" is added to a name without an extension. False
    // when it cannot be written.
    bool SavePictureTo(QString path) const;
    QRect PlotRect() const { return renderer_.PlotRect(); }
    // The time and value at a pixel of the plot.
    double TimeAt(int x) const { return renderer_.TimeAt(x); }
    double ValueAt(int y) const { return renderer_.ValueAt(y); }

    // The points of the visible span into a new recording file at `path`, written as the
    // recorder would: date, time with milliseconds and the four values, without the counter.
    // False when it cannot be written or was cancelled; a file there before stays as it was.
    //
    // SpanWork is that work made on the GUI thread with all it needs (the points copied), so
    // that it runs on a worker while the plot goes on: `cancel` stops it, `progress` hears
    // the share done (0 to 1).
    using SpanWork = std::function<bool(const std::atomic<bool>& cancel,
                                        const std::function<void(double)>& progress)>;
    virtual SpanWork VisibleSpanWork(const QString& path) const;
    // The same work, here and now.
    bool WriteVisibleSpan(const QString& path) const;
    // An export running on its worker.
    bool Exporting() const { return exporting_; }

  signals:
    // The view, or the lines shown, changed.
    void ViewMoved();

  protected:
    // What the menu offers besides the home view and the picture.
    virtual void AddMenuActions(QMenu& menu);
    void ViewChanged();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    TrendStore store_;
    TrendViewport viewport_;
    TrendRenderer renderer_{store_, viewport_};
    bool pointerInPlot_ = false;

  private:
    void ExportDone(bool written, const QString& path);
    std::thread exportWorker_;
    std::atomic<bool> exportCancel_{false};
    std::atomic<int> exportPermille_{0};
    bool exporting_ = false;

    void ShowMenu(const QPoint& at);
    void SavePicture();
    void SaveVisibleSpan();
    // The markers and the boxes over the rendered plot.
    void DrawOverlays(QImage& image) const;

    QString homeText_;
    QToolButton* homeButton_ = nullptr;
    // The pointer: over the plot for the cursor, and the button of a drag.
    QPoint pointer_;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPoint dragStart_;
    QPoint dragLast_;
    bool dragged_ = false;
    TrendMarkers markers_;
    TrendMarkers markersBeforeClick_;  // taken back when the click was half a double-click
    bool statsShown_ = false;
    mutable QRect statsClose_;  // the box's "×", where it was drawn last
    // The figures' and the markers' boxes, where they were drawn last: the cursor's box
    // keeps clear of them.
    mutable std::vector<QRect> overlayBoxes_;
    int spanDecimals_ = 2;
};

}  // namespace quorvel
