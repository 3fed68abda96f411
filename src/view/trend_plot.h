#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "view/trend_renderer.h"
#include "trend/trend_store.h"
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
class TrendPlot : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kLines = TrendStore::kLines;
    using ValueTexts = TrendRenderer::ValueTexts;

    // `homeText` names the home view on its button and in the menu.
    explicit TrendPlot(const QString& homeText, QWidget* parent = nullptr);

    void SetRegional(const RegionalSettings& regional);
    void SetSeriesTitle(int line, const QString& title);
    QString SeriesTitle(int line) const { return renderer_.titles[line]; }
    void SetSeriesActive(int line, bool active);
    bool SeriesActive(int line) const { return renderer_.active[line]; }
    static QColor SeriesColor(int line) { return TrendRenderer::SeriesColor(line); }
    void SetValueTexts(ValueTexts texts) { renderer_.valueTexts = std::move(texts); }
    void SetTimeText(TrendRenderer::TimeText text) { renderer_.timeText = std::move(text); }
    void SetBottomLabelFormat(const QString& format) {
        renderer_.bottomFormat = format.toStdString();
    }

    const TrendStore& Store() const { return store_; }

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
    QImage Picture() const;
    // The picture into a PNG file; ".png" is added to a name without an extension. False
    // when it cannot be written.
    bool SavePictureTo(QString path) const;
    QRect PlotRect() const { return renderer_.PlotRect(); }
    // The time and value at a pixel of the plot.
    double TimeAt(int x) const { return renderer_.TimeAt(x); }
    double ValueAt(int y) const { return renderer_.ValueAt(y); }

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
    void ShowMenu(const QPoint& at);
    void SavePicture();

    QString homeText_;
    QToolButton* homeButton_ = nullptr;
    // The pointer: over the plot for the cursor, and the button of a drag.
    QPoint pointer_;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPoint dragStart_;
    QPoint dragLast_;
    bool dragged_ = false;
};

}  // namespace quorvel
