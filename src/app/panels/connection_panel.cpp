/*
 * Builds the connection panel's widgets and keeps them in step with the shared DeviceLink. The
 * constructor hooks the ConnectionControl's callbacks so that each link event repaints the panel,
 * and the destructor unhooks them. Paint reads one ConnectionView from the link, copies its
 * captions and enabled states into the widgets, and emits the status bar's word. Load and Save
 * move the two switches and the last port between the options and the widgets, while
 * ShowStatistics and ShowFirmware fill labels on request from outside. lastPort_ changes only when
 * a click leaves the link connected or waiting for its port.
 */
#include "app/panels/connection_panel.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/artwork.h"
#include "app/device_box.h"
#include "app/widget_kit.h"
#include "app/window_geometry.h"

namespace quorvel {

using namespace geometry;

// The panel is parented to the window as a QObject, so Qt deletes it with the window; link_ is
// held by reference and is still used in the destructor.
ConnectionPanel::ConnectionPanel(QWidget* window, DeviceLink& link) : QObject(window), link_(link) {
    frame_ =
        Panel(window, "OptionsConnectionPanel", kOptionsLeft, kAreaTop, kOptionsWidth, kAreaHeight);
    QFrame* info = Panel(frame_, "Panel1", 8, 11, 217, 295);
    QLabel* title = Caption(info, "Informacje o połączeniu", 8, 8, 200);
    title->setAlignment(Qt::AlignHCenter);
    QFont bold = window->font();
    bold.setBold(true);
    const char* const titles[] = {"Ramki odebrane:", "Ramki wysłane:", "Ramki błędne:",
                                  "Częstotliwość:",  "Status:",        "Firmware:"};
    // The captions and their y positions pair by index. The three status rows at 150, 170 and 190
    // (the last 32 high) end at 222, just above "Firmware:" at 226.
    const int ys[] = {40, 64, 88, 112, 150, 226};
    for (int i = 0; i < 6; ++i) Caption(info, titles[i], 8, ys[i], 120)->setFont(bold);
    // Each value label sits at x 134, 80 wide, and shows "* * *" until the first statistics or
    // firmware answer replaces it.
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
        // The status labels are moved from value's x 134 to x 62 and widened to 152, so that 62 +
        // 152 = 214 stays inside the 217-wide box; the third is 32 high to hold two wrapped lines.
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
    // The switch acts on the link as soon as it is toggled, not only when the options are saved.
    connect(keepConnection_, &QCheckBox::toggled, this,
            [this](bool keep) { link_.com.SetKeepConnection(keep); });
    connectAtStart_ = Check(info, "ConnectAtStart", "Połącz przy starcie programu", 8, 272, 205);
    connectAtStart_->setChecked(false);
    connectAtStart_->setToolTip(
        Text("Program łączy się z ostatnio używanym portem zaraz po uruchomieniu; z automatycznym "
             "zapisem stanowisko zapisuje pomiary po każdym starcie systemu"));
    ConnectButton = Button(frame_, "ConnectButton", "Połącz", "Połącz / Rozłącz się z urządzeniem",
                           8, 312, 217, 44);
    // Stays disabled until a Paint takes connectEnabled from the connection view.
    ConnectButton->setEnabled(false);
    connect(ConnectButton, &QPushButton::clicked, this, [this] { ConnectButtonClick(); });
    scDeviceBox = Make<TscDeviceBox>(frame_, "scDeviceBox", 8, 364, 177, 23);
    // The port list works on the link's port object; the destructor clears this pointer again.
    scDeviceBox->SetScComm(&link_.com);
    RefreshButton =
        Button(frame_, "RefreshButton", "", "Odśwież aktywnie porty COM", 191, 362, 34, 27);
    RefreshButton->setIcon(ButtonGlyph(QStringLiteral("refresh")));
    connect(RefreshButton, &QPushButton::clicked, this, [this] { RefreshPortList(); });

    ConnectionControl& connection = link_.connection;
    // Every link event only repaints, so the ConnectionView is the one source of what the panel
    // shows.
    connection.OnLinkLost = [this] { Paint(); };
    connection.OnWaitingForPort = [this] { Paint(); };
    // "Połączony z innym modułem"
    connection.OnOtherModule = [this](const std::string&, const std::string&) { Paint(); };
    connection.OnConnectedAgain = [this] { Paint(); };
}

void ConnectionPanel::Close() {
    // Returns at once when not connected, so a second call does nothing.
    if (!link_.state.Connected) return;
    link_.state.Connected = false;
    link_.com.SetActive(false);
}

ConnectionPanel::~ConnectionPanel() {
    // The callbacks are cleared so that later link events call nothing in a deleted panel.
    ConnectionControl& connection = link_.connection;
    connection.OnLinkLost = nullptr;
    connection.OnWaitingForPort = nullptr;
    connection.OnOtherModule = nullptr;
    connection.OnConnectedAgain = nullptr;
    scDeviceBox->SetScComm(nullptr);
}

void ConnectionPanel::Load(const AppOptions& o) {
    keepConnection_->setChecked(o.keepConnection);
    // Set on the link here as well, because setChecked emits toggled only when the state changes,
    // and an unchanged value would leave the link untold.
    link_.com.SetKeepConnection(o.keepConnection);
    connectAtStart_->setChecked(o.connectAtStart);
    // lastPort_ keeps the stored port whatever the box can choose, so Save writes it back
    // unchanged until a connection is made.
    lastPort_ = o.port;
    scDeviceBox->ChoosePort(lastPort_);
}

void ConnectionPanel::Save(AppOptions& o) const {
    o.keepConnection = keepConnection_->isChecked();
    o.port = lastPort_;
    o.connectAtStart = connectAtStart_->isChecked();
}

bool ConnectionPanel::ConnectsAtStart() const {
    // Both the switch and a known port are needed: with an empty port, as before any connection,
    // this is false even when switched on.
    return connectAtStart_->isChecked() && !lastPort_.empty();
}

void ConnectionPanel::ConnectButtonClick() {
    // ConnectionControl decides from its own state whether this click connects or disconnects.
    link_.connection.ConnectButtonClick(scDeviceBox->currentText().toStdString());
    // The port is remembered only when the click left the link connected or waiting to reopen it;
    // a failed open or a disconnect keeps the previous lastPort_.
    if (link_.state.Connected || link_.connection.WaitingForPort()) {
        lastPort_ = scDeviceBox->ChosenPort();
    }
    Paint();
}

void ConnectionPanel::RefreshPortList() {
    link_.connection.RefreshPortList();
    Paint();
}

void ConnectionPanel::Paint() {
    // Every widget is rewritten from the view each time, so Paint can run on any event without
    // tracking what changed.
    const ConnectionView& view = link_.connection.View();
    statusLabels_[0]->setText(QString::fromStdString(view.statusLabel1));
    // A long device path (a by-id name) shows its two ends, and whole in the hint.
    const QString port = QString::fromStdString(view.statusLabel2);
    // Elided in the middle to the label's width, so that both the start and the end of the path
    // stay visible.
    statusLabels_[1]->setText(statusLabels_[1]->fontMetrics().elidedText(
        port, Qt::ElideMiddle, statusLabels_[1]->width()));
    statusLabels_[1]->setToolTip(port);
    ShowFitted(statusLabels_[2], QString::fromStdString(view.statusLabel3));
    ConnectButton->setText(QString::fromStdString(view.connectCaption));
    ConnectButton->setEnabled(view.connectEnabled);
    scDeviceBox->setEnabled(view.deviceBoxEnabled);
    RefreshButton->setEnabled(view.refreshEnabled);
    // Emitted on every paint, even when the word has not changed.
    emit ConnectionChanged(QString::fromStdString(view.statusPanel));
}

void ConnectionPanel::ShowStatistics(const StatisticsView& texts) {
    tx_label->setText(QString::fromStdString(texts.tx));
    rx_label->setText(QString::fromStdString(texts.rx));
    error_label->setText(QString::fromStdString(texts.errors));
    freq_label->setText(QString::fromStdString(texts.rate));
    // Rare (the window held up for half an hour), and said where the link is counted.
    if (!texts.lostInput.empty()) error_label->setToolTip(QString::fromStdString(texts.lostInput));
}

void ConnectionPanel::ShowFirmware(const QString& text) {
    firm_label->setText(text);
}

// Before any answer this is the "* * *" placeholder.
QString ConnectionPanel::Firmware() const {
    return firm_label->text();
}

}  // namespace quorvel
