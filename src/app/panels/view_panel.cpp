/*
 * Builds the view options panel and turns its widgets into signals and values for the window. The
 * constructor lays out four channel rows, the banner and hint boxes, two decimal lists, the chart
 * time window, the Y limits, and two buttons that call the module link's commands. Load copies the
 * options in and then emits each channel and decimal signal once, so listeners match the loaded
 * state. Save and the getters read the widgets back. The chart time is kept between one second and
 * 23:59:59.
 */
#include "app/panels/view_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeEdit>
#include <algorithm>

#include "app/panels/parameter_panel.h"
#include "app/widget_kit.h"
#include "app/window_geometry.h"

namespace quorvel {
namespace {

using namespace geometry;

// The module's factory defaults are asked for first; Enter must not reset the module.
class FactoryResetQuestion final : public Confirmation {
  public:
    // The dialog helper takes the title first, so the two strings are passed in swapped order. No
    // is given as the default answer.
    bool AskYesNo(const std::string& text, const std::string& title) override {
        return quorvel::AskYesNo(QString::fromStdString(title), QString::fromStdString(text),
                                 QMessageBox::No);
    }
};

// An index outside the list clears the selection. For example, a stored 9 on a shorter list leaves
// currentIndex at -1, which the getters then return and Save writes back.
void Select(QComboBox* list, int32_t index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

ViewPanel::ViewPanel(QWidget* window, DeviceLink& link) : QObject(window), link_(link) {
    frame_ = Panel(window, "OptionsViewPanel", kOptionsLeft, kAreaTop, kOptionsWidth, kAreaHeight);
    QFrame* p = frame_;
    const char* const names[4] = {"ShowAdc1", "ShowAdc2", "ShowMath1", "ShowMath2"};
    const char* const positionNames[4] = {"Position1", "Position2", "Position3", "Position4"};
    const int ys[4] = {2, 38, 76, 114};
    for (int i = 0; i < 4; ++i) {
        // The caption takes two lines: a label beside the box, which a click toggles too.
        showOptions_[i] = Check(p, names[i], "", 8, ys[i] + 8, 18);
        showCaptions_[i] = Caption(p, "Pokaż na panelu okno i wykresie", 28, ys[i], 158, 34);
        showCaptions_[i]->setWordWrap(true);
        QCheckBox* box = showOptions_[i];
        // A click on the caption toggles the box, which emits ShownChanged, so clicking the box
        // and clicking the label give the same signal.
        OnClick(showCaptions_[i], [box] { box->toggle(); });
        connect(showOptions_[i], &QCheckBox::toggled, this, [this, i] { emit ShownChanged(i); });
        // The slot sent with SlotChanged is the list's index, so the first entry is slot 0.
        positions_[i] = List(p, positionNames[i], Digits(1, 4), 190, ys[i] + 6, 40);
        connect(positions_[i], &QComboBox::currentIndexChanged, this,
                [this, i](int slot) { emit SlotChanged(i, slot); });
    }
    ShowBaner = Check(p, "ShowBaner", "Pokaż baner", 8, 157);
    connect(ShowBaner, &QCheckBox::toggled, this, [this] { emit BannerToggled(); });
    ShowHint = Check(p, "ShowHint", "Pokaż podpowiedzi", 8, 177);
    // Hints are switched directly on each toggle, without a signal of the panel.
    connect(ShowHint, &QCheckBox::toggled, this, [](bool shown) { SetHintsShown(shown); });
    Caption(p, "Położenie kropki dziesiętnej (wyświetlanie, zapis do pliku) ", 8, 198, 170, 30)
        ->setWordWrap(true);
    DecimalPoint1ComboBox = List(p, "DecimalPoint1ComboBox", Digits(0, 5), 190, 202, 40);
    // Index 3 is the choice until Load selects the stored one. The list's signal passes its index
    // on as the number of decimals.
    DecimalPoint1ComboBox->setCurrentIndex(3);
    connect(DecimalPoint1ComboBox, &QComboBox::currentIndexChanged, this,
            &ViewPanel::DecimalsChanged);
    Caption(p, "Położenie kropki dziesiętnej (konfiguracja parametrów) ", 8, 234, 170, 30)
        ->setWordWrap(true);
    DecimalPoint2ComboBox = List(p, "DecimalPoint2ComboBox", Digits(0, 5), 190, 238, 40);
    DecimalPoint2ComboBox->setCurrentIndex(3);
    connect(DecimalPoint2ComboBox, &QComboBox::currentIndexChanged, this,
            &ViewPanel::ParamDecimalsChanged);
    Caption(p, "Wykres X:", 8, 276, 60);
    ChartTime = Make<QTimeEdit>(p, "ChartTime", 70, 272, 80, 21);
    ChartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ChartTime->setTime(QTime(0, 0, 0));
    connect(ChartTime, &QTimeEdit::timeChanged, this, [this] { ChartTimeChange(); });
    Caption(p, "gg:mm:ss", 156, 276, 60);
    Caption(p, "Wykres Y:", 8, 302, 60);
    Caption(p, "min", 70, 302, 20);
    chmin = Make<QLineEdit>(p, "chmin", 92, 298, 46, 21);
    Caption(p, "max", 142, 302, 22);
    chmax = Make<QLineEdit>(p, "chmax", 166, 298, 46, 21);
    // Each limit accepts at most five characters and starts as 00000. Any edit or click returns
    // the field to the window colour, which undoes a red mark from MarkChartLimits.
    for (QLineEdit* edit : {chmin, chmax}) {
        LimitTyping(edit, 5);
        edit->setText(QStringLiteral("00000"));
        connect(edit, &QLineEdit::textEdited, this, [edit] { ParameterPanel::calib3Change(edit); });
        OnClick(edit, [edit] { ParameterPanel::calib3Change(edit); });
    }
    QPushButton* apply =
        Button(p, "SpeedButton3", "OK", "Wprowadza zmiany na wykresie", 214, 297, 20, 23);
    connect(apply, &QPushButton::clicked, this, &ViewPanel::ChartApplied);
    QPushButton* factory = Button(p, "SpeedButton1", "Przywróć ustawienia fabryczne",
                                  "Przywraca domyślną konfigurację urządzenia", 8, 330, 217, 32);
    connect(factory, &QPushButton::clicked, this, [this] {
        FactoryResetQuestion question;
        // The command receives the question object to ask through before resetting.
        link_.commands.SpeedButton1Click(question);
    });
    QPushButton* measure =
        Button(p, "SpeedButton2", "Pobierz pomiar (F transmsji = 0)",
               "Pobierz pojedyńczy komplet pomiarów z urządzenia", 8, 364, 216, 32);
    connect(measure, &QPushButton::clicked, this, [this] { link_.commands.SpeedButton2Click(); });
}

void ViewPanel::Load(const AppOptions& o) {
    for (int i = 0; i < 4; ++i) showOptions_[i]->setChecked(o.show[i]);
    Select(DecimalPoint1ComboBox, o.decPoint1);
    Select(DecimalPoint2ComboBox, o.decPoint2);
    for (int i = 0; i < 4; ++i) Select(positions_[i], o.positions[i]);
    ShowBaner->setChecked(o.showBaner);
    ShowHint->setChecked(o.showHint);
    // This is called directly because setChecked emits toggled only when the value changes, and
    // the hints must follow the loaded option either way.
    SetHintsShown(o.showHint);
    SetWholeText(chmin, QString::fromStdString(o.chartYmin));
    SetWholeText(chmax, QString::fromStdString(o.chartYmax));
    // The stored seconds are added to midnight; for example, 3723 gives 01:02:03.
    ChartTime->setTime(QTime(0, 0, 0).addSecs(o.chartTime));
    ChartTimeChange();  // also when the stored time equals the picker's: 0 becomes a second
    // Told also where a value was already so.
    for (int i = 0; i < 4; ++i) {
        emit ShownChanged(i);
        // Slot(i) is read back from the list, so a position that Select cleared arrives as -1.
        emit SlotChanged(i, Slot(i));
    }
    emit DecimalsChanged(Decimals());
    emit ParamDecimalsChanged(ParamDecimals());
}

void ViewPanel::Save(AppOptions& o) const {
    for (int i = 0; i < 4; ++i) o.show[i] = showOptions_[i]->isChecked();
    o.decPoint1 = DecimalPoint1ComboBox->currentIndex();
    o.decPoint2 = DecimalPoint2ComboBox->currentIndex();
    for (int i = 0; i < 4; ++i) o.positions[i] = positions_[i]->currentIndex();
    o.showBaner = ShowBaner->isChecked();
    o.showHint = ShowHint->isChecked();
    // Only whole seconds are stored, and ChartTimeChange keeps them at or below 86399.
    o.chartTime = static_cast<int32_t>(ChartWindowSeconds());
    o.chartYmin = ChartMin();
    o.chartYmax = ChartMax();
}

bool ViewPanel::Shown(int channel) const {
    return showOptions_[channel]->isChecked();
}

int ViewPanel::Slot(int channel) const {
    return positions_[channel]->currentIndex();
}

bool ViewPanel::BannerShown() const {
    return ShowBaner->isChecked();
}

int ViewPanel::Decimals() const {
    return DecimalPoint1ComboBox->currentIndex();
}

int ViewPanel::ParamDecimals() const {
    return DecimalPoint2ComboBox->currentIndex();
}

double ViewPanel::ChartWindowSeconds() const {
    const QTime time = ChartTime->time();
    // For example, 01:02:03 gives 3600 + 120 + 3 = 3723 seconds.
    return time.hour() * 3600.0 + time.minute() * 60.0 + time.second();
}

std::string ViewPanel::ChartMin() const {
    return chmin->text().toStdString();
}

std::string ViewPanel::ChartMax() const {
    return chmax->text().toStdString();
}

void ViewPanel::MarkChartLimits(TrendChart::ApplyResult result) {
    const QColor red = ToQColor(kNotANumberColour);
    // Only the limit named by the result is painted red. Other results leave both colours as they
    // are.
    if (result == TrendChart::ApplyResult::MinNotANumber) SetFieldColour(chmin, red);
    if (result == TrendChart::ApplyResult::MaxNotANumber) SetFieldColour(chmax, red);
}

void ViewPanel::SetShowCaption(int channel, const QString& caption) {
    showCaptions_[channel]->setText(caption);
}

QString ViewPanel::ShowCaption(int channel) const {
    return showCaptions_[channel]->text();
}

// Keeps the window between 1 and 86399 seconds. For example, 00:00:00 is clamped to 1, so setTime
// shows 00:00:01 and emits timeChanged. That calls this method again with 1, which needs no
// change, so it stops. The upper bound is the picker's last time, 23:59:59.
void ViewPanel::ChartTimeChange() {
    const int seconds = static_cast<int>(ChartWindowSeconds());
    const int clamped = std::clamp(seconds, 1, 86399);
    if (clamped != seconds) ChartTime->setTime(QTime(0, 0, 0).addSecs(clamped));
}

}  // namespace quorvel
