/*
 * Holds the chart frame and its TrendChart, and feeds the chart from three sources. Each
 * measurement becomes a point on four series, the alarm rules become limit lines, and each
 * recording event becomes a mark with hint text. Times pass through LocalSeconds, so points and
 * marks share one time axis. The frame starts hidden until ButtonRow shows it.
 */
#include "app/chart_panel.h"

#include <QFrame>

#include "app/widget_kit.h"
#include "app/window_geometry.h"
#include "regional/date_time_text.h"
#include "view/trend_chart.h"

namespace quorvel {

using namespace geometry;

ChartPanel::ChartPanel(QWidget* window, const RegionalSettings& regional)
    : QObject(window), regional_(regional) {
    frame_ = Panel(window, "ChartPanel", kWorkLeft, kAreaTop, kWorkWidth, kAreaHeight);
    frame_->hide();
    chart_ = Make<TrendChart>(frame_, "Chart1", 0, 0, 385, 402);
    chart_->SetRegional(regional);
    chart_->SetBottomLabelFormat(QStringLiteral("dd/mm/yy\rhh:mm:ss"));
}

void ChartPanel::Measured(const MeasurementSet& m) {
    // Every measurement, not one a refresh: the chart's figures count measurements, and a
    // spike of one frame is drawn and is the maximum.
    chart_->AddPoints(LocalSeconds(m.Time), {m.Ch1, m.Ch2, m.Fx1, m.Fx2});
}

void ChartPanel::ShowRules(const std::vector<AlarmRule>& rules) {
    std::vector<TrendMarks::Limit> limits;
    for (const AlarmRule& rule : rules) {
        // Silence rules are left out; every other rule gives one limit line from its channel, its
        // limit value and its name.
        if (rule.kind == AlarmRule::Kind::Silence) continue;
        limits.push_back({rule.channel, rule.limit, QString::fromStdString(rule.name)});
    }
    // The whole list is handed over at once, then update() repaints the chart.
    chart_->Marks().SetLimits(std::move(limits));
    chart_->update();
}

void ChartPanel::ShowEvent(const RecordingEvent& event, const EventLineFormat& format) {
    // The hint joins the event's long time, its kind token, its name, its value formatted as the
    // recording writes it, and its free text.
    const QString text =
        EventFlagText(QString::fromStdString(FormatLongTime(event.when, regional_)),
                      EventToken(event.kind), QString::fromStdString(event.name),
                      QString::fromStdString(EventValueText(event, format, regional_)),
                      QString::fromStdString(event.text));
    chart_->Marks().AddEvent(LocalSeconds(event.when), event.kind, event.name, text);
    chart_->update();
}

}  // namespace quorvel
