// The main window's form: every control placed as the window description gives it. The
// behaviour lives in main_window.cpp and the module panel in parameter_panel.cpp.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimeEdit>

#include "app/artwork.h"
#include "app/device_box.h"
#include "app/main_window.h"
#include "app/publish_panel.h"
#include "app/widget_kit.h"
#include "app/window_geometry.h"
#include "view/trend_chart.h"

namespace quorvel {

using namespace geometry;

// Builds the top strip. Two banner pictures of different widths share one origin; the
// later-created ImgBaner2 is stacked above ImgBaner1. Four text lines and the web label are drawn
// over them, and clicking either picture or the label calls LabelBanerClick.
void TFMain::BuildBanner() {
    ImgBaner1 =
        Make<QLabel>(this, "ImgBaner1", kBannerLeft, kBannerTop, kWideBannerWidth, kBannerHeight);
    ImgBaner1->setPixmap(BannerImage(kWideBannerWidth, kBannerHeight));
    ImgBaner2 =
        Make<QLabel>(this, "ImgBaner2", kBannerLeft, kBannerTop, kNarrowBannerWidth, kBannerHeight);
    ImgBaner2->setPixmap(BannerImage(kNarrowBannerWidth, kBannerHeight));
    // The lines are created after both pictures, so as later siblings they are drawn on top of
    // them. Their object names run from Label41 to Label44.
    const char* const lines[4] = {"Moduły pomiarowe Quorvel", "Wejścia 0~10V, 0~20mA, 4~20mA",
                                  "Rejestracja pomiarów do plików CSV",
                                  "Konfiguracja modułu z komputera"};
    QFont lineFont = font();
    // A pixel size, unlike a point size, does not follow the screen's DPI, so the text keeps
    // fitting labels 16 pixels high.
    lineFont.setPixelSize(12);
    for (int i = 0; i < 4; ++i) {
        bannerLines_[i] = Make<QLabel>(this, ("Label4" + std::to_string(i + 1)).c_str(),
                                       kBannerLinesLeft, kBannerLineTops[i], 220, 16);
        bannerLines_[i]->setText(Text(lines[i]));
        bannerLines_[i]->setFont(lineFont);
        bannerLines_[i]->setStyleSheet(QStringLiteral("color: rgb(240, 240, 240)"));
    }
    for (QLabel* image : {ImgBaner1, ImgBaner2}) {
        image->setCursor(Qt::PointingHandCursor);
        OnClick(image, [this] { LabelBanerClick(); });
    }

    // The strip is created before LabelBaner, so the label sits above it. The label's transparent
    // background lets the strip's dark colour show through.
    Baner = Make<QFrame>(this, "Baner", kStripLeft, kStripTop, kWideBannerWidth, kStripHeight);
    Baner->setStyleSheet(
        QStringLiteral("background-color: rgb(30, 23, 23); border: 1px solid rgb(29, 24, 27);"));
    // As high as the strip: a face whose lines are taller than the label's 19 pixels (Wine's
    // Tahoma of 16 pixels) is not cut at its top and bottom.
    LabelBaner = Make<QLabel>(this, "LabelBaner", kWebLabelWideLeft, kStripTop, kWebLabelWidth,
                              kStripHeight);
    QFont webFont = font();
    webFont.setPixelSize(16);
    LabelBaner->setFont(webFont);
    LabelBaner->setText(QString::fromLatin1(kProducerWebAddress).mid(8));  // without https://
    LabelBaner->setAlignment(Qt::AlignCenter);
    // The colour is read from the application palette once, at build time, and fixed into the
    // style sheet.
    LabelBaner->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                  .arg(QApplication::palette().color(QPalette::Button).name()));
    LabelBaner->setCursor(Qt::PointingHandCursor);
    LabelBaner->setToolTip(Text("Strona WWW producenta"));
    OnClick(LabelBaner, [this] { LabelBanerClick(); });
}

// Builds two views over one rectangle: the readouts panel and the chart panel. Only the readouts
// start visible, matching DisplayButton being checked in BuildButtonRow.
void TFMain::BuildWorkArea() {
    DisplayPanel = Panel(this, "DisplayPanel", kWorkLeft, kAreaTop, kWorkWidth, kAreaHeight);
    ChartPanel = Panel(this, "ChartPanel", kWorkLeft, kAreaTop, kWorkWidth, kAreaHeight);
    ChartPanel->hide();
    Chart1 = Make<TrendChart>(ChartPanel, "Chart1", 0, 0, 385, 402);
    Chart1->SetRegional(regional_);
    // The chart's request to open a recording goes to the same handler as the save panel's "Otwórz
    // zapis..." button.
    connect(Chart1, &TrendChart::OpenRecordingRequested, this, [this] { OpenRecordingClick(); });
    const char* const names[4] = {"AdcMeasure1", "AdcMeasure2", "MathMeasure1", "MathMeasure2"};
    QFont digits = font();
    digits.setPixelSize(51);
    QFont captionFont = font();
    captionFont.setPixelSize(13);
    // All four fields and their captions are created at the same place. The index i ties each
    // field, its caption and its name from names together.
    for (int i = 0; i < 4; ++i) {
        QLineEdit* readout = Make<QLineEdit>(DisplayPanel, names[i], kReadoutLeft, kReadoutTop,
                                             kReadoutWidth, kReadoutHeight);
        readout->setReadOnly(true);
        readout->setFont(digits);
        // Left-aligned and shown from the first character: a text wider than the field
        // loses its unit, never its leading digits or its sign.
        readout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A click still gives focus, so the read-only value can be selected and copied.
        readout->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
        readouts_fields_[i] = readout;
        // Each caption has its field's width, sits kReadoutCaptionRise pixels above it and starts
        // empty.
        readoutCaptions_[i] = Caption(DisplayPanel, "", kReadoutLeft,
                                      kReadoutTop - kReadoutCaptionRise, kReadoutWidth, 17);
        readoutCaptions_[i]->setFont(captionFont);
    }
}

// Builds the nine row buttons from one table, then picks them by index. Index 0 is help, 1 to 3
// are the view and options buttons, and 4 to 8 open optionPanels_[0] to [4] in the same order, so
// the table's order carries meaning.
void TFMain::BuildButtonRow() {
    struct RowButton {
        const char* name;
        int x;
        int width;
        const char* caption;
        const char* hint;
        const char* glyph;
    };
    // An empty caption gives an icon-only button. The x and width values place each button along
    // the row.
    const RowButton rowButtons[] = {
        {"HelpButton", 8, 44, "", "Pomoc programu", "help"},
        {"DisplayButton", 58, 112, "Wskazania", "Okno ze wskazaniami", "display"},
        {"ChartButton", 176, 112, "Przebiegi", "Okno z wykresami", "chart"},
        {"OptionsButton", 294, 107, "Opcje >>", "Konfiguracja urządzenia i programu", "options"},
        {"OptionsAdcMathButton", 418, 43, "", "Konfiguracja urządzenia", "module"},
        {"OptionsSaveButton", 467, 43, "", "Konfiguracja zapisu do pliku", "save"},
        {"OptionsConnectionButton", 516, 43, "", "Konfiguracja połączenia", "connection"},
        {"OptionsViewButton", 562, 43, "", "Konfiguracja wyświetlania", "view"},
        {"OptionsMoreButton", 611, 43, "", "Więcej opcji...", "more"},
    };
    // A QButtonGroup is exclusive by default. Display and Chart exclude each other, and so do the
    // five panel buttons. The Options button belongs to neither group and toggles on its own.
    auto* viewGroup = new QButtonGroup(this);
    auto* panelGroup = new QButtonGroup(this);
    for (const RowButton& s : rowButtons) {
        QPushButton* b =
            Button(this, s.name, s.caption, s.hint, s.x, kButtonRowTop, s.width, kButtonRowHeight);
        b->setIcon(ButtonGlyph(QString::fromLatin1(s.glyph)));
        b->setIconSize(QSize(24, 24));
        buttonRow_.push_back(b);
    }
    // These casts rely on the table order above: moving an entry of rowButtons changes which
    // handler its button gets.
    QPushButton* help = static_cast<QPushButton*>(buttonRow_[0]);
    DisplayButton = static_cast<QPushButton*>(buttonRow_[1]);
    ChartButton = static_cast<QPushButton*>(buttonRow_[2]);
    OptionsButton = static_cast<QPushButton*>(buttonRow_[3]);
    connect(help, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    for (QPushButton* b : {DisplayButton, ChartButton}) {
        b->setCheckable(true);
        viewGroup->addButton(b);
    }
    DisplayButton->setChecked(true);
    connect(DisplayButton, &QPushButton::clicked, this, [this] { DisplayButtonClick(); });
    connect(ChartButton, &QPushButton::clicked, this, [this] { ChartButtonClick(); });
    OptionsButton->setCheckable(true);
    connect(OptionsButton, &QPushButton::clicked, this, [this] { OptionsButtonClick(); });
    // The lambda reads optionPanels_[i] when the button is clicked, not when it is connected, so
    // it works whether the frames exist yet or not.
    for (int i = 0; i < 5; ++i) {
        auto* b = static_cast<QPushButton*>(buttonRow_[4 + i]);
        b->setCheckable(true);
        panelGroup->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, i] { ShowOptionsPanel(optionPanels_[i]); });
    }
    // Index 6 is the third panel button, which matches optionPanels_[2], the panel
    // BuildOptionsArea shows at start.
    static_cast<QPushButton*>(buttonRow_[6])->setChecked(true);  // the connection panel
}

// Creates five hidden option frames on one shared rectangle, fills frames 1 to 4, gives frame 0 to
// params_ and shows the connection frame.
void TFMain::BuildOptionsArea() {
    const char* const panelNames[5] = {"OptionsAdcMathPanel", "OptionsSavePanel",
                                       "OptionsConnectionPanel", "OptionsViewPanel",
                                       "OptionsMorePanel"};
    for (int i = 0; i < 5; ++i) {
        optionPanels_[i] =
            Panel(this, panelNames[i], kOptionsLeft, kAreaTop, kOptionsWidth, kAreaHeight);
        optionPanels_[i]->hide();
    }
    BuildSavePanel();
    BuildConnectionPanel();
    BuildViewPanel();
    BuildMorePanel();
    // params_.Build receives firm_label and DecimalPoint2ComboBox, so the connection and view
    // panels must be built before this call, as they are just above.
    params_.Build(optionPanels_[0], link_->commands, firm_label, DecimalPoint2ComboBox);
    for (int i = 0; i < 4; ++i) {
        // A name edited in the module panel calls NameChange with its channel index, 0 to 3.
        connect(params_.NameField(i), &QLineEdit::textChanged, this, [this, i] { NameChange(i); });
    }
    ShowOptionsPanel(optionPanels_[2]);  // the connection panel is selected at start
}

// Builds the save panel: the column boxes, the file choice, file splitting and the start/stop
// button. Every change to a recording option calls RecordingOptionsChange.
void TFMain::BuildSavePanel() {
    QFrame* p = optionPanels_[1];
    save_auto = Check(p, "save_auto", "Automatycznie rozpocznij zapis", 8, 10);
    const char* const names[7] = {"save_date", "save_time",  "save_cnt",  "save_adc1",
                                  "save_adc2", "save_math1", "save_math2"};
    const char* const captions[7] = {"Zapisz datę [rrrr-mm-dd]", "Zapisz godzinę [gg:mm:ss]",
                                     "Zapisz licznik pomiarów",  "Zapisz wartość Wejście 1",
                                     "Zapisz wartość Wejście 2", "Zapisz wartość Funkcja 1",
                                     "Zapisz wartość Funkcja 2"};
    // The gap between 54 and 94 leaves the row at 74 free for the milliseconds box, under the time
    // column.
    const int ys[7] = {34, 54, 94, 118, 138, 158, 178};
    for (int i = 0; i < 7; ++i) {
        saveColumns_[i] = Check(p, names[i], captions[i], 8, ys[i]);
        connect(saveColumns_[i], &QCheckBox::toggled, this, [this] { RecordingOptionsChange(); });
    }
    // Milliseconds belong to the time column: under it, indented.
    saveMsec_ = Check(p, "save_msec", "Zapisz milisekundy", 24, 74, 200);
    saveMsec_->setChecked(false);
    connect(saveMsec_, &QCheckBox::toggled, this, [this] { RecordingOptionsChange(); });
    // The box is enabled or disabled each time the time column is toggled.
    connect(saveColumns_[1], &QCheckBox::toggled, saveMsec_, &QCheckBox::setEnabled);
    openRecording_ =
        Button(p, "OpenRecordingButton", "Otwórz zapis...",
               "Otwiera zapisany plik pomiarowy w osobnym oknie wykresu", 8, 200, 217, 24);
    connect(openRecording_, &QPushButton::clicked, this, [this] { OpenRecordingClick(); });
    file_name_edit = Make<QLineEdit>(p, "file_name_edit", 9, 228, 190, 21);
    // The name changes only through file_name_button. setText still emits textChanged, but
    // "plik.csv" is set before the connection is made, so file_name_editChange does not run for
    // the starting text.
    file_name_edit->setReadOnly(true);
    file_name_edit->setText(QStringLiteral("plik.csv"));
    connect(file_name_edit, &QLineEdit::textChanged, this, [this] { file_name_editChange(); });
    file_name_button = Button(p, "file_name_button", "...",
                              "Zmień lokalizację plików z danymi pomiarowymi", 204, 227, 23, 23);
    connect(file_name_button, &QPushButton::clicked, this, [this] { file_name_buttonClick(); });
    // The blanks of the caption leave room for file_cnt; the box reaches the panel's edge
    // and keeps its indicator close, so that "pomiarów" fits after the list.
    cut_file = Check(p, "cut_file", "Podziel plik co                            pomiarów          ",
                     8, 266, 228);
    cut_file->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    cut_file->setChecked(false);
    connect(cut_file, &QCheckBox::toggled, this, [this] {
        cut_fileClick();
        RecordingOptionsChange();
    });
    file_cnt =
        List(p, "file_cnt", {"10", "100", "1000", "10000", "100000", "1000000"}, 93, 262, 70);
    connect(file_cnt, &QComboBox::currentIndexChanged, this, [this] { file_cntChange(); });
    clear_cnt = Check(p, "clear_cnt", "Zeruj licznik pomiarów w nowym pliku", 8, 289);
    clear_cnt->setChecked(false);
    connect(clear_cnt, &QCheckBox::toggled, this, [this] { RecordingOptionsChange(); });
    // The recording error label has room for two wrapped lines in red, just above the start
    // button.
    recordError_ = Make<QLabel>(p, "record_error_label", 8, 312, 217, 36);
    recordError_->setWordWrap(true);
    recordError_->setStyleSheet(QStringLiteral("color: rgb(203, 29, 33);"));
    save_button = Button(p, "save_button", "Rozpocznij zapis",
                         "Rozpocznij / Zatrzymaj zapis do pliku", 8, 352, 217, 35);
    connect(save_button, &QPushButton::clicked, this, [this] { save_buttonClick(); });
}

// Builds the connection panel: an info box with the frame counters, three status lines, the
// firmware label and the two start options, then the Connect button, the port list and the refresh
// button.
void TFMain::BuildConnectionPanel() {
    QFrame* p = optionPanels_[2];
    QFrame* info = Panel(p, "Panel1", 8, 11, 217, 295);
    QLabel* title = Caption(info, "Informacje o połączeniu", 8, 8, 200);
    title->setAlignment(Qt::AlignHCenter);
    QFont bold = font();
    bold.setBold(true);
    const char* const titles[] = {"Ramki odebrane:", "Ramki wysłane:", "Ramki błędne:",
                                  "Częstotliwość:",  "Status:",        "Firmware:"};
    const int ys[] = {40, 64, 88, 112, 150, 226};
    for (int i = 0; i < 6; ++i) Caption(info, titles[i], 8, ys[i], 120)->setFont(bold);
    // Each value label starts at x 134 and shows "* * *" until a real value is written into it.
    const auto value = [&](const char* name, int y) {
        QLabel* label = Make<QLabel>(info, name, 134, y, 80, 16);
        label->setText(QStringLiteral("* * *"));
        return label;
    };
    rx_label = value("rx_label", 40);
    tx_label = value("tx_label", 64);
    error_label = value("error_label", 88);
    freq_label = value("freq_label", 112);
    // The state, the port and the line settings, or why the port could not be opened: from
    // the end of "Status:" to the box's edge, so that every state is whole, and the reason
    // in two lines above "Firmware:".
    for (int i = 0; i < 3; ++i) {
        const char* names[] = {"status_label1", "status_label2", "status_label3"};
        statusLabels_[i] = value(names[i], 150 + 20 * i);
        // The status lines are moved left to x 62, 20 pixels apart. The third is 32 pixels high
        // and wraps, so it spans 190 to 222, ending just above "Firmware:" at 226.
        statusLabels_[i]->setGeometry(62, 150 + 20 * i, 152, i == 2 ? 32 : 16);
    }
    statusLabels_[2]->setWordWrap(true);
    statusLabels_[2]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    firm_label = value("firm_label", 226);
    keepConnection_ = Check(info, "KeepConnection", "Łącz ponownie po utracie portu", 8, 250, 205);
    keepConnection_->setChecked(false);
    keepConnection_->setToolTip(
        Text("Po utracie portu (odłączony kabel, zresetowany koncentrator USB) program co 2 s "
             "próbuje otworzyć go ponownie; zapis trwa dalej w tym samym pliku"));
    connect(keepConnection_, &QCheckBox::toggled, this, [this] { KeepConnectionClick(); });
    connectAtStart_ = Check(info, "ConnectAtStart", "Połącz przy starcie programu", 8, 272, 205);
    connectAtStart_->setChecked(false);
    connectAtStart_->setToolTip(
        Text("Program łączy się z ostatnio używanym portem zaraz po uruchomieniu; z automatycznym "
             "zapisem stanowisko zapisuje pomiary po każdym starcie systemu"));
    ConnectButton =
        Button(p, "ConnectButton", "Połącz", "Połącz / Rozłącz się z urządzeniem", 8, 312, 217, 44);
    // Connect starts disabled.
    ConnectButton->setEnabled(false);
    connect(ConnectButton, &QPushButton::clicked, this, [this] { ConnectButtonClick(); });
    scDeviceBox = Make<TscDeviceBox>(p, "scDeviceBox", 8, 364, 177, 23);
    scDeviceBox->SetScComm(&link_->com);
    RefreshButton = Button(p, "RefreshButton", "", "Odśwież aktywnie porty COM", 191, 362, 34, 27);
    RefreshButton->setIcon(ButtonGlyph(QStringLiteral("refresh")));
    connect(RefreshButton, &QPushButton::clicked, this, [this] { RefreshPortList(); });
}

// Builds the view panel: a show box and a position list for each channel, the banner and hint
// switches, the two decimal-point lists, the chart's time span and Y range, and two module
// commands.
void TFMain::BuildViewPanel() {
    QFrame* p = optionPanels_[3];
    const char* const names[4] = {"ShowAdc1", "ShowAdc2", "ShowMath1", "ShowMath2"};
    const char* const positionNames[4] = {"Position1", "Position2", "Position3", "Position4"};
    const int ys[4] = {2, 38, 76, 114};
    for (int i = 0; i < 4; ++i) {
        // The caption takes two lines: a label beside the box, which a click toggles too.
        showOptions_[i] = Check(p, names[i], "", 8, ys[i] + 8, 18);
        showCaptions_[i] = Caption(p, "Pokaż na panelu okno i wykresie", 28, ys[i], 158, 34);
        showCaptions_[i]->setWordWrap(true);
        QCheckBox* box = showOptions_[i];
        // The lambda captures this box, so the label toggles only its own box. toggle() emits
        // toggled, so ShowClick(i) runs just as for a direct click.
        OnClick(showCaptions_[i], [box] { box->toggle(); });
        connect(showOptions_[i], &QCheckBox::toggled, this, [this, i] { ShowClick(i); });
        positions_[i] = List(p, positionNames[i], Digits(1, 4), 190, ys[i] + 6, 40);
        connect(positions_[i], &QComboBox::currentIndexChanged, this,
                [this, i] { PositionChange(i); });
    }
    ShowBaner = Check(p, "ShowBaner", "Pokaż baner", 8, 157);
    connect(ShowBaner, &QCheckBox::toggled, this, [this] { ShowBanerClick(); });
    ShowHint = Check(p, "ShowHint", "Pokaż podpowiedzi", 8, 177);
    connect(ShowHint, &QCheckBox::toggled, this, [this] { ShowHintClick(); });
    Caption(p, "Położenie kropki dziesiętnej (wyświetlanie, zapis do pliku) ", 8, 198, 170, 30)
        ->setWordWrap(true);
    DecimalPoint1ComboBox = List(p, "DecimalPoint1ComboBox", Digits(0, 5), 190, 202, 40);
    // The starting index 3 is set before the connection below, so the handler would not see it;
    // the chart's span decimals are therefore set from it directly here.
    DecimalPoint1ComboBox->setCurrentIndex(3);
    Chart1->SetSpanDecimals(DecimalPoint1ComboBox->currentIndex());
    // Later changes pass the index itself as the number of decimals, then update the recording
    // options.
    connect(DecimalPoint1ComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        Chart1->SetSpanDecimals(index);
        RecordingOptionsChange();
    });
    Caption(p, "Położenie kropki dziesiętnej (konfiguracja parametrów) ", 8, 234, 170, 30)
        ->setWordWrap(true);
    DecimalPoint2ComboBox = List(p, "DecimalPoint2ComboBox", Digits(0, 5), 190, 238, 40);
    // This list has no handler here; its only use in this file is being passed to params_.Build.
    DecimalPoint2ComboBox->setCurrentIndex(3);
    Caption(p, "Wykres X:", 8, 276, 60);
    ChartTime = Make<QTimeEdit>(p, "ChartTime", 70, 272, 80, 21);
    ChartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Time zero is set before the connection, so ChartTimeChange does not run for it.
    ChartTime->setTime(QTime(0, 0, 0));
    connect(ChartTime, &QTimeEdit::timeChanged, this, [this] { ChartTimeChange(); });
    Caption(p, "gg:mm:ss", 156, 276, 60);
    Caption(p, "Wykres Y:", 8, 302, 60);
    Caption(p, "min", 70, 302, 20);
    chmin = Make<QLineEdit>(p, "chmin", 92, 298, 46, 21);
    Caption(p, "max", 142, 302, 22);
    chmax = Make<QLineEdit>(p, "chmax", 166, 298, 46, 21);
    for (QLineEdit* edit : {chmin, chmax}) {
        // The starting "00000" is set before the connections. textEdited fires only for the user's
        // typing, and both typing and clicking pass the field to ParameterPanel's static
        // calib3Change.
        LimitTyping(edit, 5);
        edit->setText(QStringLiteral("00000"));
        connect(edit, &QLineEdit::textEdited, this, [edit] { ParameterPanel::calib3Change(edit); });
        OnClick(edit, [edit] { ParameterPanel::calib3Change(edit); });
    }
    QPushButton* apply =
        Button(p, "SpeedButton3", "OK", "Wprowadza zmiany na wykresie", 214, 297, 20, 23);
    // The OK button calls ApplyChartSettings.
    connect(apply, &QPushButton::clicked, this, [this] { ApplyChartSettings(); });
    QPushButton* factory = Button(p, "SpeedButton1", "Przywróć ustawienia fabryczne",
                                  "Przywraca domyślną konfigurację urządzenia", 8, 330, 217, 32);
    connect(factory, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    QPushButton* measure =
        Button(p, "SpeedButton2", "Pobierz pomiar (F transmsji = 0)",
               "Pobierz pojedyńczy komplet pomiarów z urządzenia", 8, 364, 216, 32);
    // The single-measurement button calls the link's commands directly, without a handler of the
    // window.
    connect(measure, &QPushButton::clicked, this, [this] { link_->commands.SpeedButton2Click(); });
}

// Builds the More panel: a topic list over a read-only memo, with MoreItemChange handling the
// choice of topic, and the publishing panel in the picture's place.
void TFMain::BuildMorePanel() {
    QFrame* p = optionPanels_[4];
    MoreItem = List(p, "MoreItem",
                    {Text("Modyfikacja oprogramowania:"), Text("      - Grafika:"),
                     Text("      - Funkcje i zasada działania:"), Text("      - Personalizacja:"),
                     Text("      - Program dedykowany:")},
                    8, 11, 217);
    connect(MoreItem, &QComboBox::currentIndexChanged, this, [this] { MoreItemChange(); });
    MoreMemo = Make<QPlainTextEdit>(p, "MoreMemo", 8, 39, 217, 237);
    MoreMemo->setReadOnly(true);
    MoreMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MoreMemo->setStyleSheet(QStringLiteral("background-color: palette(button);"));
    MoreImage = Make<QLabel>(p, "MoreImage", 8, 282, 217, 105);
    // The picture's place, which stays empty, holds the publishing to a lab's broker.
    publish_ = new PublishPanel(
        p, [this] { return PublishedInfo(); }, [this](const QString& text) { errorBox_(text); });
}

// Builds a status bar of three fixed panels, 180, 80 and 120 pixels wide, and a fourth that takes
// whatever room is left. The first panel starts with "Rozłączony".
void TFMain::BuildStatusBar() {
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    const auto addPanel = [this](int width) {
        auto* panel = new QLabel(StatusBar);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // A width of 0 marks the stretching panel. Any positive width is fixed.
        if (width > 0) {
            panel->setFixedWidth(width);
        } else {
            // What the others leave: never more, so none of them is squeezed.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        // Only the width-0 panel gets stretch 1, so it alone absorbs the spare width.
        StatusBar->addWidget(panel, width > 0 ? 0 : 1);
        return panel;
    };
    const int widths[3] = {180, 80, 120};
    for (int i = 0; i < 3; ++i) statusPanels_[i] = addPanel(widths[i]);
    statusPanels_[0]->setText(Text("Rozłączony"));
    // Publishing to a broker, shown only while it is on, in the room left (a word when the
    // options are open; its hint says it all).
    QLabel* publishStatus = addPanel(0);
    publishStatus->setObjectName(QStringLiteral("PublishStatus"));
    // publish_ is created in BuildMorePanel, so that method must have run before this one.
    publish_->SetStatusPanel(publishStatus);
}

}  // namespace quorvel
