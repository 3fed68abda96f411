/*
 * Assembles the main window: the settings store, the device link, the banner, readouts, chart,
 * button row, status bar and six options panels. The panels reach one another only through the
 * connections made here. Two timers drive the window: ShowData runs every 0.04 s and refreshes the
 * readouts, alarms, silence watch and chart window. DataFreqTimerTimer runs each second,
 * refreshing the statistics and ticking the panels. Settings are loaded at the end of
 * construction, each panel in panels_ order, and saved in the destructor after the recording,
 * connection and more panel have finished. LayOut resizes the window whenever the options area or
 * the banner toggles.
 */
#include "app/main_window.h"

#include <QFrame>
#include <QTimer>

#include "app/artwork.h"
#include "app/button_row.h"
#include "app/help_document.h"
#include "app/panels/alarms_panel.h"
#include "app/panels/connection_panel.h"
#include "app/panels/database_panel.h"
#include "app/panels/more_panel.h"
#include "app/panels/recording_panel.h"
#include "app/panels/view_panel.h"
#include "app/readout_panel.h"
#include "app/recording_opener.h"
#include "app/status_bar.h"
#include "app/widget_kit.h"
#include "app/window_banner.h"
#include "app/window_geometry.h"
#include "seal/audit_log.h"
#include "view/captions.h"
#include "view/trend_chart.h"

namespace quorvel {

using namespace geometry;

TFMain::TFMain(const RegionalSettings& regional, std::string settingsPath,
               std::function<void(const QString&)> errorBox, QWidget* parent)
    : QWidget(parent),
      regional_(regional),
      errorBox_(errorBox ? std::move(errorBox) : ShowErrorBox) {
    settings_ = std::make_unique<WindowSettings>(std::move(settingsPath), regional_, errorBox_);
    link_ = std::make_unique<DeviceLink>(gui_, params_, clock_, regional_);
    link_->com.ShowErrorBox = [this](const std::string& message) {
        errorBox_(QString::fromStdString(message));
    };
    setFont(ProgramFont(11));
    setWindowIcon(AppIcon());
    // A recording dropped on the window opens in a viewer.
    viewers_ =
        new WindowViewers(this, regional_, [this] { return chart_->Chart().SeriesTitles(); });

    // The frame: banner, readouts or chart, the button row, the status bar.
    banner_ = new WindowBanner(this);
    readouts_ = new ReadoutPanel(this, regional_);
    chart_ = new ChartPanel(this, regional_);
    // The options callback is LayOut, so opening or closing the options area resizes the window.
    buttons_ = new ButtonRow(this, readouts_->Frame(), chart_->Frame(), [this] { LayOut(); });
    status_ = new WindowStatusBar(this);
    // Audit failures are shown in the status bar for 10000 ms, that is 10 s. The destructor clears
    // this handler before the window goes.
    SetAuditFailureHandler([this](const std::string& error) {
        status_->showMessage(
            Text("Nie można zapisać dziennika audytu: %1").arg(QString::fromStdString(error)),
            10000);
    });

    // The options panels, each with its button in the design's place: a new panel is a row.
    params_.Build(this, link_->commands);
    recording_ = new RecordingPanel(this, *link_, watch_);
    connection_ = new ConnectionPanel(this, *link_);
    view_ = new ViewPanel(this, *link_);
    alarms_ = new AlarmsPanel(this, *link_, regional_);
    more_ = new MorePanel(
        this, *link_,
        [this] {
            return BenchInfo(connection_->LastPort(), connection_->Firmware(), params_.Names(),
                             params_.Units(), link_->measurements, view_->Decimals());
        },
        errorBox_);
    // The table's order sets the buttons from left to right and the order of panels_.
    const struct {
        OptionsPanel* panel;
        const char *button, *hint, *glyph;
    } panels[] = {
        {&params_, "OptionsAdcMathButton", "Konfiguracja urządzenia", "module"},
        {recording_, "OptionsSaveButton", "Konfiguracja zapisu do pliku", "save"},
        {connection_, "OptionsConnectionButton", "Konfiguracja połączenia", "connection"},
        {view_, "OptionsViewButton", "Konfiguracja wyświetlania", "view"},
        {alarms_, "OptionsAlarmButton", "Alarmy i notatki", "alarm"},
        {more_, "OptionsMoreButton", "Więcej opcji...", "more"},
    };
    int x = kOptionsLeft;
    for (const auto& p : panels) {
        // The buttons share the options area's width.
        buttons_->AddPanel(p.panel->Frame(), p.button, p.hint, p.glyph, x, kPanelButtonWidth);
        // For example, the third button sits at kOptionsLeft + 2 × (kPanelButtonWidth +
        // kPanelButtonGap).
        x += kPanelButtonWidth + kPanelButtonGap;
        panels_.push_back(p.panel);  // their options are read and written in this order
    }
    buttons_->ShowPanel(connection_->Frame());  // selected at start

    // What flows between them.
    link_->consumers.Add([this](const MeasurementSet& m) { chart_->Measured(m); });
    connect(&params_, &ParameterPanel::ChannelNamed, this, &TFMain::NameChannel);
    connect(&params_, &ParameterPanel::FirmwareAnswered, connection_,
            &ConnectionPanel::ShowFirmware);
    connect(connection_, &ConnectionPanel::ConnectionChanged, this, [this](const QString& state) {
        status_->ShowConnection(state);
        recording_->PaintHealth();  // waiting for the link, or recording
        ShowData();  // seen now, before any delivery: the watch counts this link's measurements
    });
    connect(recording_, &RecordingPanel::StateChanged, status_, &WindowStatusBar::ShowRecording);
    connect(recording_, &RecordingPanel::OpenRecording, viewers_, &WindowViewers::Open);
    connect(&more_->Publishing(), &PublishPanel::StatusChanged, status_,
            &WindowStatusBar::ShowPublishing);
    connect(&more_->Database(), &DatabasePanel::StatusChanged, status_,
            &WindowStatusBar::ShowDatabase);
    connect(alarms_, &AlarmsPanel::RulesTaken, chart_, &ChartPanel::ShowRules);
    connect(alarms_, &AlarmsPanel::EventWritten, chart_, &ChartPanel::ShowEvent);
    connect(view_, &ViewPanel::ShownChanged, this, &TFMain::ShowChannel);
    connect(view_, &ViewPanel::SlotChanged, readouts_, &ReadoutPanel::Place);
    connect(view_, &ViewPanel::BannerToggled, this, &TFMain::LayOut);
    // One decimals setting drives both the chart's span figures and the recording.
    connect(view_, &ViewPanel::DecimalsChanged, this, [this](int decimals) {
        chart_->Chart().SetSpanDecimals(decimals);
        recording_->SetDecimals(decimals);
    });
    connect(view_, &ViewPanel::ParamDecimalsChanged, &params_, &ParameterPanel::SetParamDecimals);
    connect(view_, &ViewPanel::ChartApplied, this, &TFMain::ApplyChartSettings);
    connect(&chart_->Chart(), &TrendChart::OpenRecordingRequested, recording_,
            &RecordingPanel::AskForRecordingToOpen);
    // Hover texts on the chart are formatted by the readouts with the current decimals and units.
    chart_->Chart().SetValueTexts([this](const std::array<float, 4>& values) {
        return readouts_->Texts(link_->measurements, values, view_->Decimals(), params_.Units());
    });

    // The timers run from the window's creation; their handlers run on this thread.
    DataShowTimer = TickOnGuiThread(gui_, 0.04, [this] { ShowData(); });
    DataFreqTimer = TickOnGuiThread(gui_, 1.0, [this] { DataFreqTimerTimer(); });

    setWindowTitle(WindowTitle());
    connection_->RefreshPortList();
    // Runs after every panel exists and the port list has been filled.
    LoadSettings();
    recording_->StartIfAutomatic();
    recording_->Paint();
    // The first statistics tick runs at once instead of a second later.
    DataFreqTimerTimer();
    link_->recorder.CloseRecordFile();  // OpenFileName empty: the first record opens the file
    ShowData();                         // no number before the first measurement
    ApplyChartSettings();
}

TFMain::~TFMain() {
    // The recording is finished and the port closed before SaveSettings reads the panels, which
    // still exist at that point.
    recording_->Finish();
    connection_->Close();
    more_->Finish();
    SaveSettings();
    SetAuditFailureHandler(nullptr);
    // No tick may reach a window that is going; the port list lets go before the link goes.
    DataShowTimer.reset();
    DataFreqTimer.reset();
    // Members such as link_ are destroyed before QWidget's destructor deletes child widgets, so
    // connection_ is deleted here, while the link still exists.
    delete connection_;
}

void TFMain::LoadSettings() {
    const AppOptions o = settings_->Load();
    // Every panel reads its own part of the same AppOptions, in panels_ order.
    for (OptionsPanel* panel : panels_) panel->Load(o);
    move(OnAScreen(QPoint(o.screenLeft, o.screenTop)));
    // startWidth decides whether the options area opens; LayOut then sizes the window to match.
    buttons_->SetOptionsOpen(o.startWidth);
    LayOut();
}

void TFMain::SaveSettings() {
    AppOptions o;
    // The reverse of LoadSettings: the panels fill one AppOptions, and the window adds its
    // position and the options state.
    for (const OptionsPanel* panel : panels_) panel->Save(o);
    o.screenTop = y();
    o.screenLeft = x();
    o.startWidth = buttons_->OptionsOpen();
    settings_->Save(o);
}

QString TFMain::ShowCaption(int channel) const {
    return view_->ShowCaption(channel);
}

void TFMain::LayOut() {
    const bool open = buttons_->OptionsOpen();
    const bool banner = view_->BannerShown();
    // A hidden banner moves everything below it up by kBannerDrop pixels.
    const int drop = banner ? 0 : kBannerDrop;
    // Re-applied so that the caption follows a state changed by a click.
    buttons_->SetOptionsOpen(open);
    setFixedSize(open ? kWideClient : kNarrowClient, banner ? kTallClient : kShortClient);
    banner_->Lay(open, banner);
    for (QFrame* w : {readouts_->Frame(), chart_->Frame()}) {
        w->move(w->x(), kAreaTop - drop);
    }
    buttons_->Lay(drop);
    // The status bar stays pinned to the bottom edge: its top is height() - kStatusBarHeight.
    status_->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    update();
}

void TFMain::ShowChannel(int channel) {
    readouts_->Show(channel, view_->Shown(channel));
    // The readout and the chart series both follow the view panel's shown flag for the channel.
    chart_->Chart().SetSeriesActive(channel, view_->Shown(channel));
}

void TFMain::NameChannel(int channel) {
    // One base name and the user's name give four captions: for the readout, the view list, the
    // recording column and the chart series.
    const ChannelCaptions captions = CaptionsFor(ChannelBaseName(channel), params_.Name(channel));
    readouts_->SetCaption(channel, captions.readout);
    view_->SetShowCaption(channel, captions.show);
    recording_->SetColumnCaption(channel, captions.record);
    chart_->Chart().SetSeriesTitle(channel, captions.series);
}

void TFMain::ApplyChartSettings() {
    // The chart applies the window's min, max and width at the current local time, and its result
    // goes back to the view panel's MarkChartLimits.
    view_->MarkChartLimits(chart_->Chart().ApplyChartSettings(LocalSeconds(clock_.Now()),
                                                              view_->ChartMin(), view_->ChartMax(),
                                                              view_->ChartWindowSeconds()));
}

void TFMain::ShowData() {
    const double t = LocalSeconds(clock_.Now());
    // Waiting for a port counts as linked, so silence is timed during the wait too.
    const bool linked = link_->state.Connected || link_->connection.WaitingForPort();
    const bool wasSilent = watch_.Silent();
    watch_.Update(linked, link_->MeasurementCount(), SteadySeconds());
    // The recording's health is repainted only when silence starts or ends, not on every refresh.
    if (watch_.Silent() != wasSilent) recording_->PaintHealth();  // waits, or records again
    const QString silence = watch_.Silent() ? QString::fromStdString(watch_.Text()) : QString();
    status_->ShowSilence(silence);
    // A number only while measurements come: never the last one of a link that is gone.
    const bool coming = linked && !watch_.Silent();
    const AlarmsPanel::AlarmsNow alarms = alarms_->Now();
    // A null measurement set makes the readouts show no number.
    readouts_->Paint(coming ? &link_->measurements : nullptr, view_->Decimals(), params_.Units(),
                     silence, alarms.channels);
    status_->ShowAlarms(alarms.names, alarms.lines);
    alarms_->Ring(!alarms.names.isEmpty());
    // The chart window slides only while either frame is visible within the window.
    const bool shown = readouts_->Frame()->isVisibleTo(this) || chart_->Frame()->isVisibleTo(this);
    // The points came with the measurements; the refresh only moves the window on.
    if (linked && shown) chart_->Chart().SlideTo(t, view_->ChartWindowSeconds());
}

void TFMain::DataFreqTimerTimer() {
    try {
        const StatisticsView texts =
            link_->connection.DataFreqTimerTimer(DataFreqTimer->Interval());
        connection_->ShowStatistics(texts);
        status_->ShowRate(QString::fromStdString(texts.rate),
                          QString::fromStdString(texts.lostInput));
        recording_->Tick();
        alarms_->Tick();
        more_->Tick();
    } catch (...) {
        // The statistics tick never stops the program.
    }
}

void TFMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show counts; later shows never start a connection.
    if (shownOnce_) return;
    shownOnce_ = true;
    if (!connection_->ConnectsAtStart()) return;
    // After the first picture: a port slow to open does not hold up the window's drawing.
    QTimer::singleShot(0, this, [this] {
        // Checked again when the deferred call runs, in case a connection was started in the
        // meantime.
        if (!link_->state.Connected && !link_->connection.WaitingForPort()) {
            connection_->ConnectButtonClick();
        }
    });
}

}  // namespace quorvel
