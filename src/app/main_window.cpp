#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimeEdit>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <iostream>

#include "app/artwork.h"
#include "app/build_version.h"
#include "app/device_box.h"
#include "app/exit_signals.h"
#include "app/file_version.h"
#include "app/help_document.h"
#include "app/publish_panel.h"
#include "app/recording_opener.h"
#include "app/widget_kit.h"
#include "app/window_geometry.h"
#include "regional/number_text.h"
#include "settings/app_options.h"
#include "view/captions.h"
#include "view/trend_chart.h"

namespace quorvel {
namespace {

using namespace geometry;

// The application-wide hint switch: with it off no control shows its hint.
class HintSwitch final : public QObject {
  public:
    bool on = true;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && !on) return true;
        return QObject::eventFilter(watched, event);
    }
};

HintSwitch& Hints() {
    static HintSwitch* hints = [] {
        auto* h = new HintSwitch;
        qApp->installEventFilter(h);
        return h;
    }();
    return *hints;
}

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

TFMain::TFMain(const RegionalSettings& regional, std::string settingsPath,
               std::function<void(const QString&)> errorBox, QWidget* parent)
    : QWidget(parent),
      regional_(regional),
      settingsPath_(std::move(settingsPath)),
      errorBox_(std::move(errorBox)) {
    if (!errorBox_) {
        errorBox_ = [](const QString& text) {
            // An exit by a signal or the session's end never waits for a person.
            if (ExitRequested()) {
                std::cerr << text.toStdString() << std::endl;
                return;
            }
            QMessageBox::critical(nullptr, Text("Quorvel Analog"), text);
        };
    }
    link_ = std::make_unique<DeviceLink>(gui_, params_, clock_, regional_);
    link_->com.ShowErrorBox = [this](const std::string& message) {
        errorBox_(QString::fromStdString(message));
    };
    link_->connection.OnLinkLost = [this] { PaintConnection(); };
    link_->connection.OnWaitingForPort = [this] { PaintConnection(); };
    link_->connection.OnOtherModule = [this](const std::string&, const std::string&) {
        PaintConnection();  // "Połączony z innym modułem"
    };
    link_->connection.OnConnectedAgain = [this] { PaintConnection(); };
    // Records being lost, and writing working again, show at once.
    link_->recorder.OnWriteFailing = [this] { PaintRecordingHealth(); };
    link_->recorder.OnWritingAgain = [this] { PaintRecordingHealth(); };
    link_->recorder.OnManyLines = [this] {
        recordNotice_ = Text(
            "Plik ma ponad 1 048 576 wierszy: arkusz nie otworzy go w całości. "
            "Podziel plik lub użyj „Otwórz zapis...”.");
        PaintRecordingHealth();
    };
    link_->OnMeasurement = [this](const MeasurementSet& m) {
        // Every measurement is a point of the chart, at the time it was read: its figures
        // count measurements, and a spike of one frame is drawn and is the maximum.
        Chart1->AddPoints(LocalSeconds(m.Time), {m.Ch1, m.Ch2, m.Fx1, m.Fx2});
        if (publish_) publish_->Measured(m);
    };
    link_->recorder.OnFileMadeAnew = [this](uint64_t rewritten) {
        recordNotice_ = Text(
                            "Plik zapisu został usunięty w trakcie zapisu: utworzono go "
                            "ponownie, z nagłówkiem i %1 ostatnimi pomiarami.")
                            .arg(static_cast<qulonglong>(rewritten));
        PaintRecordingHealth();
    };

    setFont(ProgramFont(11));
    setWindowIcon(AppIcon());
    Hints();

    BuildBanner();
    BuildWorkArea();
    BuildButtonRow();
    BuildOptionsArea();
    BuildStatusBar();

    // The timers run from the window's creation; their handlers run on this thread.
    DataShowTimer = std::make_unique<THiResTimer>(gui_, 0.04);
    DataShowTimer->SetNeedSynchronization(true);
    DataShowTimer->SetOnTimer([this](THiResTimer&) { DataShowTimerTimer(); });
    DataFreqTimer = std::make_unique<THiResTimer>(gui_, 1.0);
    DataFreqTimer->SetNeedSynchronization(true);
    DataFreqTimer->SetOnTimer([this](THiResTimer&) { DataFreqTimerTimer(); });

    // The recorder follows its controls from now on; the initial values go over once.
    file_name_editChange();
    RecordingOptionsChange();
    OptionsButtonClick();
    FormCreate();
}

TFMain::~TFMain() {
    FormDestroy();
    // The timers first: no tick may reach a window that is going.
    DataShowTimer.reset();
    DataFreqTimer.reset();
    scDeviceBox->SetScComm(nullptr);  // the box outlives the link: children go last
}

void TFMain::FormCreate() {
    setAcceptDrops(true);  // a recording dropped on the window opens in a viewer
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    QueryFileVersion(major, minor, release, build);
    setWindowTitle(QStringLiteral("Quorvel Analog PC  [%1.%2]").arg(major).arg(minor));
    RefreshPortList();
    for (int i = 0; i < 4; ++i) readoutCaptions_[i]->setText(ChannelBaseName(i));
    LoadSettings();
    cut_fileClick();
    file_cntChange();
    OptionsButtonClick();
    if (save_auto->isChecked()) save_buttonClick();
    PaintRecording(link_->recorder.SetRecording());
    DataFreqTimerTimer();
    MoreItemChange();
    for (int i = 0; i < 4; ++i) PositionChange(i);
    ShowBanerClick();
    ShowHintClick();
    link_->recorder.CloseRecordFile();  // OpenFileName empty: the first record opens the file
    ShowData();                         // no number before the first measurement
    for (int i = 0; i < 4; ++i) NameChange(i);
    Chart1->SetBottomLabelFormat(QStringLiteral("dd/mm/yy\rhh:mm:ss"));
    Chart1->SetValueTexts([this](const std::array<float, 4>& v) { return CursorValueTexts(v); });
    ApplyChartSettings();
}

void TFMain::FormDestroy() {
    // The last records go to the disk; a disk that does not answer is waited for a few
    // seconds, and said so, never for ever.
    CsvRecorder& recorder = link_->recorder;
    if (recorder.RecordingActive()) {
        recorder.PushNow(std::chrono::seconds(3), [&] {
            std::cerr << "quorvel-analog: " << recorder.OpenFileName()
                      << ": waiting for the disk to take the last records" << std::endl;
        });
    }
    recorder.CloseRecordFile();
    if (link_->state.Connected) {
        link_->state.Connected = false;
        link_->com.SetActive(false);
    }
    publish_->Finish();
    SaveSettings();
}

void TFMain::LoadSettings() {
    // A second window started from the same folder (two modules on one PC) would write the
    // same file at its exit, and the last one closed would win: only the first one saves.
    // The lock names its process, so one left by a crash is taken over.
    settingsLock_ = std::make_unique<QLockFile>(QString::fromStdString(settingsPath_ + ".lock"));
    settingsLock_->setStaleLockTime(0);
    ownsSettings_ =
        settingsLock_->tryLock(0) || settingsLock_->error() != QLockFile::LockFailedError;
    if (!ownsSettings_) {
        errorBox_(Text("Program jest już uruchomiony z tym samym plikiem ustawień (%1). "
                       "Ustawienia tego okna nie zostaną zapisane.")
                      .arg(QDir::toNativeSeparators(QString::fromStdString(settingsPath_))));
    }
    ProfileFile file(settingsPath_);
    AppOptions o;
    if (file.TooLarge()) {
        // No settings file is that large: it is left as it is, and not written at the end.
        errorBox_(QStringLiteral("%1 is too large to be a settings file: the defaults are used "
                                 "and it is left as it is.")
                      .arg(QString::fromStdString(settingsPath_)));
        o = DefaultOptions(regional_);
    } else if (!LoadOptions(file, regional_, o)) {
        // The start-up still completes, with the defaults: a window half set up helps nobody.
        errorBox_(
            QStringLiteral("Unable to write to %1.").arg(QString::fromStdString(settingsPath_)));
        o = DefaultOptions(regional_);
    }
    const auto select = [](QComboBox* list, int32_t index) {
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    };
    for (int i = 0; i < 4; ++i)
        SetWholeText(params_.UnitField(i), QString::fromStdString(o.units[i]));
    for (int i = 0; i < 4; ++i)
        SetWholeText(params_.NameField(i), QString::fromStdString(o.names[i]));
    for (int i = 0; i < 4; ++i) {
        showOptions_[i]->setChecked(o.show[i]);
        ShowClick(i);
    }
    select(DecimalPoint1ComboBox, o.decPoint1);
    select(DecimalPoint2ComboBox, o.decPoint2);
    MoveOntoAScreen(QPoint(o.screenLeft, o.screenTop));
    OptionsButton->setChecked(o.startWidth);
    save_auto->setChecked(o.saveStart);
    for (int i = 0; i < 7; ++i) saveColumns_[i]->setChecked(o.saveColumns[i]);
    file_name_edit->setText(QString::fromStdString(o.fileName));
    file_name_editChange();  // also when the text was already the same
    cut_file->setChecked(o.cutFile);
    clear_cnt->setChecked(o.clearCnt);
    select(file_cnt, o.cutCnt);
    for (int i = 0; i < 4; ++i) select(positions_[i], o.positions[i]);
    ShowBaner->setChecked(o.showBaner);
    ShowBanerClick();
    ShowHint->setChecked(o.showHint);
    ShowHintClick();
    SetWholeText(chmin, QString::fromStdString(o.chartYmin));
    SetWholeText(chmax, QString::fromStdString(o.chartYmax));
    ChartTime->setTime(QTime(0, 0, 0).addSecs(o.chartTime));
    ChartTimeChange();  // also when the stored time equals the picker's: 0 becomes a second
    keepConnection_->setChecked(o.keepConnection);
    KeepConnectionClick();
    connectAtStart_->setChecked(o.connectAtStart);
    publish_->Load(o);
    lastPort_ = o.port;
    scDeviceBox->ChoosePort(lastPort_);
    saveMsec_->setChecked(o.saveMsec);
    saveMsec_->setEnabled(saveColumns_[1]->isChecked());
    RecordingOptionsChange();
}

void TFMain::MoveOntoAScreen(QPoint topLeft) {
    // A monitor that was there at the last exit may be gone: the window comes back onto the
    // primary screen rather than off every screen.
    const QPoint probe = topLeft + QPoint(40, 20);
    if (QGuiApplication::screenAt(probe) == nullptr) {
        if (const QScreen* primary = QGuiApplication::primaryScreen()) {
            topLeft = primary->availableGeometry().topLeft() + QPoint(10, 10);
        }
    }
    move(topLeft);
}

bool TFMain::SaveSettings() {
    if (!ownsSettings_) return false;  // the window that started first saves them
    AppOptions o;
    for (int i = 0; i < 4; ++i) o.units[i] = params_.UnitField(i)->text().toStdString();
    for (int i = 0; i < 4; ++i) o.names[i] = params_.NameField(i)->text().toStdString();
    for (int i = 0; i < 4; ++i) o.show[i] = showOptions_[i]->isChecked();
    o.decPoint1 = DecimalPoint1ComboBox->currentIndex();
    o.decPoint2 = DecimalPoint2ComboBox->currentIndex();
    o.screenTop = y();
    o.screenLeft = x();
    o.startWidth = OptionsButton->isChecked();
    o.saveStart = save_auto->isChecked();
    for (int i = 0; i < 7; ++i) o.saveColumns[i] = saveColumns_[i]->isChecked();
    o.fileName = file_name_edit->text().toStdString();
    o.cutFile = cut_file->isChecked();
    o.clearCnt = clear_cnt->isChecked();
    o.cutCnt = file_cnt->currentIndex();
    for (int i = 0; i < 4; ++i) o.positions[i] = positions_[i]->currentIndex();
    o.showBaner = ShowBaner->isChecked();
    o.showHint = ShowHint->isChecked();
    o.chartTime = static_cast<int32_t>(ChartWindowSeconds());
    o.chartYmin = chmin->text().toStdString();
    o.chartYmax = chmax->text().toStdString();
    o.keepConnection = keepConnection_->isChecked();
    o.saveMsec = saveMsec_->isChecked();
    o.port = lastPort_;
    o.connectAtStart = connectAtStart_->isChecked();
    publish_->Save(o);
    ProfileFile file(settingsPath_);
    if (file.TooLarge()) return false;  // said at the start
    if (SaveOptions(file, regional_, o)) return true;
    errorBox_(QStringLiteral("Unable to write to %1.").arg(QString::fromStdString(settingsPath_)));
    return false;
}

QString TFMain::ShowCaption(int channel) const {
    return showCaptions_[channel]->text();
}

// ---- Handlers --------------------------------------------------------------------------

void TFMain::OptionsButtonClick() {
    const bool open = OptionsButton->isChecked();
    const bool banner = ShowBaner->isChecked();
    setFixedSize(open ? kWideClient : kNarrowClient, banner ? kTallClient : kShortClient);
    Baner->resize(open ? kStripWideWidth : kStripNarrowWidth, Baner->height());
    LabelBaner->move(open ? kWebLabelWideLeft : kWebLabelNarrowLeft, LabelBaner->y());
    if (banner) {
        ImgBaner1->setVisible(open);
        ImgBaner2->setVisible(!open);
    }
    OptionsButton->setText(Text(open ? "Opcje <<" : "Opcje >>"));
    StatusBar->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    update();
}

void TFMain::ShowBanerClick() {
    const bool banner = ShowBaner->isChecked();
    const bool open = OptionsButton->isChecked();
    const int drop = banner ? 0 : kBannerDrop;
    ImgBaner1->setVisible(banner && open);
    ImgBaner2->setVisible(banner && !open);
    for (QLabel* line : bannerLines_) line->setVisible(banner);
    setFixedSize(width(), banner ? kTallClient : kShortClient);
    for (QWidget* w : {static_cast<QWidget*>(DisplayPanel), static_cast<QWidget*>(ChartPanel)}) {
        w->move(w->x(), kAreaTop - drop);
    }
    for (QFrame* panel : optionPanels_) panel->move(panel->x(), kAreaTop - drop);
    for (QAbstractButton* b : buttonRow_) b->move(b->x(), kButtonRowTop - drop);
    Baner->move(Baner->x(), kStripTop - drop);
    LabelBaner->move(LabelBaner->x(), kStripTop - drop);
    StatusBar->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    update();
}

void TFMain::DisplayButtonClick() {
    DisplayPanel->show();
    ChartPanel->hide();
}

void TFMain::ChartButtonClick() {
    ChartPanel->show();
    DisplayPanel->hide();
}

void TFMain::ShowOptionsPanel(QWidget* panel) {
    for (QFrame* p : optionPanels_) p->setVisible(p == panel);
}

void TFMain::ShowHintClick() {
    Hints().on = ShowHint->isChecked();
}

void TFMain::HelpButtonClick() {
    const QString manual = FindHelpDocument(QCoreApplication::applicationDirPath());
    if (manual.isEmpty()) {
        // The user asked for help: a missing manual is said, not passed over.
        QMessageBox::information(nullptr, Text("Pomoc programu"),
                                 Text("Nie znaleziono instrukcji obsługi (help.pdf)."));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual))) {
        QMessageBox::information(
            nullptr, Text("Pomoc programu"),
            Text("Nie można otworzyć instrukcji obsługi: brak programu do plików PDF.\n%1")
                .arg(QDir::toNativeSeparators(manual)));
    }
}

void TFMain::LabelBanerClick() {
    if (!AskYesNo(Text("Strona WWW producenta"),
                  Text("Czy chcesz przejść do strony internetowej producenta?"))) {
        return;
    }
    const QString address = QString::fromLatin1(kProducerWebAddress);
    if (!QDesktopServices::openUrl(QUrl(address))) {
        QMessageBox::information(
            nullptr, Text("Strona WWW producenta"),
            Text("Nie można otworzyć strony: brak przeglądarki.\n%1").arg(address));
    }
}

void TFMain::MoreItemChange() {
    MoreMemo->setPlainText(MoreText(std::max(0, MoreItem->currentIndex())));
    MoreImage->clear();
}

void TFMain::SpeedButton1Click() {
    class Question final : public Confirmation {
      public:
        bool AskYesNo(const std::string& text, const std::string& title) override {
            // Enter must not reset the module.
            return quorvel::AskYesNo(QString::fromStdString(title), QString::fromStdString(text),
                                     QMessageBox::No);
        }
    } question;
    link_->commands.SpeedButton1Click(question);
}

void TFMain::ConnectButtonClick() {
    link_->connection.ConnectButtonClick(scDeviceBox->currentText().toStdString());
    if (link_->state.Connected || link_->connection.WaitingForPort()) {
        lastPort_ = scDeviceBox->ChosenPort();
    }
    PaintConnection();
    // Seen now, before any delivery: the watch counts this link's measurements from here.
    ShowData();
}

void TFMain::RefreshPortList() {
    link_->connection.RefreshPortList();
    PaintConnection();
}

void TFMain::PaintConnection() {
    const ConnectionView& view = link_->connection.View();
    statusPanels_[0]->setText(QString::fromStdString(view.statusPanel));
    statusLabels_[0]->setText(QString::fromStdString(view.statusLabel1));
    // A long device path (a by-id name) shows its two ends, and whole in the hint.
    const QString port = QString::fromStdString(view.statusLabel2);
    statusLabels_[1]->setText(statusLabels_[1]->fontMetrics().elidedText(
        port, Qt::ElideMiddle, statusLabels_[1]->width()));
    statusLabels_[1]->setToolTip(port);
    ShowFitted(statusLabels_[2], QString::fromStdString(view.statusLabel3));
    ConnectButton->setText(QString::fromStdString(view.connectCaption));
    ConnectButton->setEnabled(view.connectEnabled);
    scDeviceBox->setEnabled(view.deviceBoxEnabled);
    RefreshButton->setEnabled(view.refreshEnabled);
    PaintRecordingHealth();  // waiting for the link, or recording
}

void TFMain::KeepConnectionClick() {
    link_->com.SetKeepConnection(keepConnection_->isChecked());
}

void TFMain::DataFreqTimerTimer() {
    try {
        const StatisticsView texts =
            link_->connection.DataFreqTimerTimer(DataFreqTimer->Interval());
        statusPanels_[1]->setText(QString::fromStdString(texts.rate));
        tx_label->setText(QString::fromStdString(texts.tx));
        rx_label->setText(QString::fromStdString(texts.rx));
        error_label->setText(QString::fromStdString(texts.errors));
        freq_label->setText(QString::fromStdString(texts.rate));
        if (watch_.Silent()) statusPanels_[1]->setText(Text("Brak pomiarów"));
        if (!texts.lostInput.empty()) {
            // Rare (the window held up for half an hour), and said where the link is counted.
            const QString lost = QString::fromStdString(texts.lostInput);
            error_label->setToolTip(lost);
            if (!watch_.Silent()) statusPanels_[1]->setToolTip(lost);
        }
        link_->recorder.FlushTick();
        PaintRecordingHealth();
        publish_->Tick();
    } catch (...) {
        // The statistics tick never stops the program.
    }
}

void TFMain::DataShowTimerTimer() {
    ShowData();
}

void TFMain::ShowData() {
    const double t = LocalSeconds(clock_.Now());
    const bool linked = link_->state.Connected || link_->connection.WaitingForPort();
    const double steady =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    watch_.Update(linked, link_->MeasurementCount(), steady);
    PaintSilence();
    // A number only while measurements come: never the last one of a link that is gone.
    const bool coming = linked && !watch_.Silent();
    PaintReadoutColours(!coming);
    const auto texts =
        coming ? readouts_.Texts(link_->measurements, DecimalPoint1ComboBox->currentIndex(),
                                 UnitFieldTexts(), regional_)
               : readouts_.NoValueTexts(UnitFieldTexts());
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromStdString(texts[i]);
        if (readouts_fields_[i]->text() == text) continue;
        readouts_fields_[i]->setText(text);
        readouts_fields_[i]->setCursorPosition(0);  // the number from its first character
    }
    if (!linked || (!DisplayPanel->isVisibleTo(this) && !ChartPanel->isVisibleTo(this))) {
        return;
    }
    // The points came with the measurements; the refresh only moves the window on.
    Chart1->SlideTo(t, ChartWindowSeconds());
}

void TFMain::PaintSilence() {
    const bool silent = watch_.Silent();
    const int seconds = silent ? watch_.SilentSeconds() : -1;
    if (silent == paintedSilent_ && seconds == paintedSeconds_) return;
    const bool changed = silent != paintedSilent_;
    paintedSilent_ = silent;
    paintedSeconds_ = seconds;
    const QString text = silent ? QString::fromStdString(watch_.Text()) : QString();
    if (changed) PaintRecordingHealth();  // waiting for measurements, or recording again
    for (int i = 0; i < 4; ++i) readouts_fields_[i]->setToolTip(text);
    // The frequency panel has room for the words; its hint has the seconds.
    if (silent) statusPanels_[1]->setText(Text("Brak pomiarów"));
    statusPanels_[1]->setToolTip(text);
}

void TFMain::PaintReadoutColours(bool greyed) {
    if (paintedGreyed_ == static_cast<int>(greyed)) return;
    paintedGreyed_ = greyed;
    // Greyed, not in the line's colour: no measurement of now.
    for (int i = 0; i < 4; ++i) {
        const QColor colour = greyed ? QColor(150, 150, 150) : TrendChart::SeriesColor(i);
        readouts_fields_[i]->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    }
}

PublishInfo TFMain::PublishedInfo() const {
    PublishInfo info;
    info.version = QStringLiteral("%1.%2.%3.%4")
                       .arg(kVersionMajor)
                       .arg(kVersionMinor)
                       .arg(kVersionRelease)
                       .arg(kVersionBuild)
                       .toStdString();
    info.port = lastPort_;
    info.firmware = firm_label->text().toStdString();
    const std::array<std::string, 4> units = UnitFieldTexts();
    const uint8_t modes[2] = {link_->measurements.Ch1Mode, link_->measurements.Ch2Mode};
    for (int i = 0; i < 4; ++i) {
        const QString name = params_.NameField(i)->text();
        info.names[i] = (name.isEmpty() ? ChannelBaseName(i) : name).toStdString();
        info.units[i] = !units[i].empty() ? units[i] : i < 2 ? InputUnit(modes[i]) : "";
    }
    return info;
}

std::array<std::string, 4> TFMain::UnitFieldTexts() const {
    std::array<std::string, 4> units;
    for (int i = 0; i < 4; ++i) units[i] = params_.UnitField(i)->text().toStdString();
    return units;
}

std::array<QString, 4> TFMain::CursorValueTexts(const std::array<float, 4>& values) const {
    MeasurementSet m = link_->measurements;  // the input modes, for the units
    m.Ch1 = values[0];
    m.Ch2 = values[1];
    m.Fx1 = values[2];
    m.Fx2 = values[3];
    Readouts readouts = readouts_;  // a copy: the units it remembers are the readouts' own
    const auto texts =
        readouts.Texts(m, DecimalPoint1ComboBox->currentIndex(), UnitFieldTexts(), regional_);
    std::array<QString, 4> result;
    for (int i = 0; i < 4; ++i) result[i] = QString::fromStdString(texts[i]);
    return result;
}

double TFMain::ChartWindowSeconds() const {
    const QTime time = ChartTime->time();
    return time.hour() * 3600.0 + time.minute() * 60.0 + time.second();
}

void TFMain::ChartTimeChange() {
    const int seconds = static_cast<int>(ChartWindowSeconds());
    const int clamped = std::clamp(seconds, 1, 86399);
    if (clamped != seconds) ChartTime->setTime(QTime(0, 0, 0).addSecs(clamped));
}

void TFMain::ApplyChartSettings() {
    const auto result =
        Chart1->ApplyChartSettings(LocalSeconds(clock_.Now()), chmin->text().toStdString(),
                                   chmax->text().toStdString(), ChartWindowSeconds());
    const QColor red = ToQColor(kNotANumberColour);
    if (result == TrendChart::ApplyResult::MinNotANumber) SetFieldColour(chmin, red);
    if (result == TrendChart::ApplyResult::MaxNotANumber) SetFieldColour(chmax, red);
}

void TFMain::ShowClick(int channel) {
    const bool shown = showOptions_[channel]->isChecked();
    readouts_fields_[channel]->setVisible(shown);
    readoutCaptions_[channel]->setVisible(shown);
    Chart1->SetSeriesActive(channel, shown);
}

void TFMain::PositionChange(int channel) {
    // A position outside the list (from a hand-edited file) takes the readout's own slot.
    const int index = positions_[channel]->currentIndex();
    const int top = kReadoutTop + kReadoutPitch * (index >= 0 ? index : channel);
    readouts_fields_[channel]->move(kReadoutLeft, top);
    readoutCaptions_[channel]->move(kReadoutLeft, top - kReadoutCaptionRise);
}

void TFMain::NameChange(int channel) {
    const ChannelCaptions captions =
        CaptionsFor(ChannelBaseName(channel), params_.NameField(channel)->text());
    readoutCaptions_[channel]->setText(captions.readout);
    showCaptions_[channel]->setText(captions.show);
    saveColumns_[3 + channel]->setText(captions.record);
    Chart1->SetSeriesTitle(channel, captions.series);
}

// ---- Recording --------------------------------------------------------------------------

void TFMain::RecordingOptionsChange() {
    RecorderOptions& o = link_->recorder.Options();
    bool* columns[7] = {&o.saveDate, &o.saveTime,  &o.saveCnt,  &o.saveAdc1,
                        &o.saveAdc2, &o.saveMath1, &o.saveMath2};
    for (int i = 0; i < 7; ++i) *columns[i] = saveColumns_[i]->isChecked();
    o.saveMsec = saveMsec_->isChecked();
    o.cutFile = cut_file->isChecked();
    o.clearCnt = clear_cnt->isChecked();
    o.decimals = DecimalPoint1ComboBox->currentIndex();
}

void TFMain::save_buttonClick() {
    recordNotice_.clear();
    PaintRecording(link_->recorder.save_buttonClick());
}

namespace {

// The recorder's own reasons in the window's words; the system's (a full disk, a missing
// folder) come in the system's language already.
QString RecordFailureText(const std::string& reason) {
    if (reason == "the disk does not take the records in time") {
        return Text("dysk nie przyjmuje zapisów na czas");
    }
    if (reason == "the disk did not confirm the records") {
        return Text("dysk nie potwierdził zapisu rekordów");
    }
    return QString::fromStdString(reason);
}

}  // namespace

void TFMain::PaintRecording(const RecorderCaptions& captions) {
    save_button->setText(Text(captions.saveButton));
    file_name_button->setEnabled(captions.fileButtonEnabled);
    const CsvRecorder& recorder = link_->recorder;
    LinkFacts link;
    link.connected = link_->state.Connected;
    link.waitingForPort = link_->connection.WaitingForPort();
    link.silent = watch_.Silent();
    const RecordingStateView state = RecordingState(captions.status, link);
    statusPanels_[2]->setText(QString::fromStdString(state.status));
    // A failure while it lasts; then why it waits; otherwise the last notice of this
    // recording stays.
    ShowFitted(recordError_,
               recorder.WriteFailing()
                   ? Text("Błąd zapisu: ") + RecordFailureText(recorder.WriteFailure())
               : !state.reason.empty() ? QString::fromStdString(state.reason)
                                       : recordNotice_);
    statusPanels_[2]->setToolTip(
        recorder.LostRecords() > 0
            ? Text("Utracone rekordy: %1").arg(static_cast<qulonglong>(recorder.LostRecords()))
            : QString());
}

void TFMain::PaintRecordingHealth() {
    if (link_->recorder.RecordingActive()) PaintRecording(link_->recorder.SetRecording());
}

void TFMain::file_name_buttonClick() {
    // Recording appends to an existing file, so choosing one asks nothing; a bare name gets
    // the csv extension.
    QFileDialog dialog(
        this, Text("Plik pomiarowy"), file_name_edit->text(),
        Text("Plik z danymi oddzielonymi średnikami (*.csv);;Plik tekstowy (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    file_name_edit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void TFMain::file_name_editChange() {
    link_->recorder.file_name_editChange(file_name_edit->text().toStdString());
}

void TFMain::cut_fileClick() {
    file_cnt->setEnabled(cut_file->isChecked());
    clear_cnt->setEnabled(cut_file->isChecked());
}

void TFMain::file_cntChange() {
    link_->recorder.file_cntChange(file_cnt->currentIndex());
}

// ---- Recordings in a viewer -------------------------------------------------------------

void TFMain::OpenRecordingClick() {
    if (recordingFolder_.isEmpty()) {
        recordingFolder_ = QFileInfo(file_name_edit->text()).absolutePath();
    }
    const QString path = AskForRecording(this, recordingFolder_);
    if (!path.isEmpty()) OpenRecordingFile(path);
}

void TFMain::OpenRecordingFile(const QString& path) {
    std::array<QString, 4> titles;
    for (int i = 0; i < 4; ++i) titles[i] = Chart1->SeriesTitle(i);
    OpenRecording(this, path, regional_, titles);
}

void TFMain::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void TFMain::OpenWhenShown(const QStringList& paths) {
    openWhenShown_ += paths;
    if (shownOnce_) showEvent(nullptr);
}

void TFMain::showEvent(QShowEvent* event) {
    if (event != nullptr) QWidget::showEvent(event);
    if (!openWhenShown_.isEmpty()) {
        // After the window is up, so that the viewers come over it.
        QTimer::singleShot(0, this, [this] {
            const QStringList paths = std::exchange(openWhenShown_, {});
            for (const QString& path : paths) OpenRecordingFile(path);
        });
    }
    if (shownOnce_) return;
    shownOnce_ = true;
    if (!connectAtStart_->isChecked() || lastPort_.empty()) return;
    // After the window has drawn itself: a port that takes its time to open does not hold
    // up the first picture.
    QTimer::singleShot(0, this, [this] {
        if (!link_->state.Connected && !link_->connection.WaitingForPort()) ConnectButtonClick();
    });
}

void TFMain::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) OpenRecordingFile(url.toLocalFile());
    }
    event->acceptProposedAction();
}

}  // namespace quorvel
