/*
 * Opens recordings in viewer windows. A path can come from the file dialog or be opened directly,
 * with the whole set offered when the file is one part of a split recording. Files can also be
 * dropped on the main window, or named through OpenWhenShown and held until the window is shown.
 * Each viewer is created with the window as parent, placed over it within its screen, and answers
 * its report requests by writing a PDF through MakeRunReport. WindowViewers watches the main
 * window with an event filter: a Show event releases the waiting paths, and drag and drop events
 * open local files.
 */
#include "app/recording_opener.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "recording/part_files.h"
#include "report/run_report.h"
#include "view/recording_viewer.h"

namespace quorvel {

namespace {

// Over the window it was opened from (or in the middle of the screen), wholly on that
// window's screen, whatever size the screen has.
void PlaceOnScreen(QWidget& viewer, const QWidget* parent) {
    // Without a parent the primary screen is used; with no screen at all the viewer stays where Qt
    // puts it.
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // The frame the system adds around the window: a title bar and thin borders.
    const QSize frame(16, 40);
    // This only ever shrinks the viewer. For example, a 1200x900 viewer on a 1280x720 area becomes
    // 1200x680, leaving room for the assumed frame.
    viewer.resize(viewer.size().boundedTo(area.size() - frame));
    QRect place(QPoint(0, 0), viewer.size() + frame);
    // The viewer is centred on the parent's frame while the parent is visible; a hidden or absent
    // parent means it is centred on the available area.
    place.moveCenter(parent != nullptr && parent->isVisible() ? parent->frameGeometry().center()
                                                              : area.center());
    // Because the resize above keeps the framed width within the area, the clamp's bounds never
    // cross. right() + 1 is the area's exclusive edge, so left can be at most right() + 1 - width.
    place.moveLeft(std::clamp(place.left(), area.left(), area.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), area.top(), area.bottom() + 1 - place.height()));
    viewer.move(place.topLeft());
}

}  // namespace

QString AskForRecording(QWidget* parent, QString& folder) {
    const QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Otwórz zapis"), folder,
        QStringLiteral("Plik z danymi oddzielonymi średnikami (*.csv);;Plik tekstowy (*.txt);;"
                       "Wszystkie pliki (*)"));
    // Only a chosen file moves the folder; a cancelled dialog leaves it as it was.
    if (!path.isEmpty()) folder = QFileInfo(path).absolutePath();
    return path;
}

namespace {

// The viewer's report of the records from `from` to `to`, to a PDF the user names (beside
// the recording by default), made while the user waits: the recording is read again.
void SaveReport(RecordingViewer& viewer, const RegionalSettings& regional,
                const std::array<QString, 4>& titles, double from, double to) {
    const std::vector<std::string>& files = viewer.Files();
    // The suggested name comes from the first file: its part base when it is a part of a split
    // recording, otherwise the base from SplitRecordingName, followed by ".pdf".
    const std::optional<PartName> part = ParsePartName(files.front());
    const QString suggested = QString::fromStdString(
        (part ? part->base : SplitRecordingName(files.front()).base) + ".pdf");
    const QString path = QFileDialog::getSaveFileName(&viewer, QStringLiteral("Raport PDF"),
                                                      suggested, QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    RunReportRequest request;
    request.files = files;
    request.span = std::pair{from, to};
    request.regional = regional;
    request.titles = titles;
    // The report is made on this thread, so the wait cursor stands until MakeRunReport returns,
    // whatever the outcome.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const RunReportStatus status = MakeRunReport(request, path, error);
    QGuiApplication::restoreOverrideCursor();
    // Any status other than Made is shown together with the error text that MakeRunReport filled
    // in.
    if (status != RunReportStatus::Made) {
        QMessageBox::warning(&viewer, QStringLiteral("Raport PDF"),
                             QStringLiteral("Nie można utworzyć raportu: %1").arg(error));
    }
}

}  // namespace

RecordingViewer* OpenRecording(QWidget* parent, const QString& path,
                               const RegionalSettings& regional,
                               const std::array<QString, 4>& titles) {
    // The recording code gets the path with the platform's own separators, for example backslashes
    // on Windows.
    const std::string file = QDir::toNativeSeparators(path).toStdString();
    std::vector<std::string> files{file};
    const std::vector<std::string> parts = RecordingParts(file);
    // More than one entry from RecordingParts means the file belongs to a split recording.
    if (parts.size() > 1) {
        const QString question =
            QStringLiteral(
                "Plik %1 jest częścią zapisu podzielonego na pliki (%2: %3 ... "
                "%4).\nOtworzyć cały zapis?")
                .arg(QFileInfo(path).fileName())
                .arg(FilesCountText(parts.size()))
                .arg(QFileInfo(QString::fromStdString(parts.front())).fileName(),
                     QFileInfo(QString::fromStdString(parts.back())).fileName());
        // Yes is the default button; answering No opens only the chosen file.
        if (QMessageBox::question(parent, QStringLiteral("Quorvel Analog"), question,
                                  QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::Yes) == QMessageBox::Yes) {
            files = parts;
        }
    }
    auto* viewer = new RecordingViewer(std::move(files), regional, titles, parent);
    // The viewer is the connection's context, so the handler goes away with it. regional and
    // titles are captured by value, as they were when the viewer opened.
    QObject::connect(viewer, &RecordingViewer::ReportAsked, viewer,
                     [viewer, regional, titles](double from, double to) {
                         SaveReport(*viewer, regional, titles, from, to);
                     });
    PlaceOnScreen(*viewer, parent);
    // On top and with the focus: a double-clicked recording is what the user looks at.
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

WindowViewers::WindowViewers(QWidget* window, const RegionalSettings& regional,
                             std::function<std::array<QString, 4>()> titles)
    : QObject(window), window_(window), regional_(regional), titles_(std::move(titles)) {
    // The window must accept drops before the filter below ever sees drag and drop events for it.
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

void WindowViewers::Open(const QString& path) {
    OpenRecording(window_, path, regional_, titles_());
}

void WindowViewers::OpenWhenShown(const QStringList& paths) {
    // Paths accumulate, so several calls made before the window is shown all open in order.
    waiting_ += paths;
    if (shown_) OpenWaiting();
}

void WindowViewers::OpenWaiting() {
    if (waiting_.isEmpty()) return;
    // After the window is up, so that the viewers come over it.
    QTimer::singleShot(0, this, [this] {
        const QStringList paths = std::exchange(waiting_, {});
        for (const QString& path : paths) Open(path);
    });
}

bool WindowViewers::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other object pass on untouched.
    if (watched != window_) return false;
    // Every Show, including one after a hide, sets shown_; OpenWaiting returns at once when
    // nothing waits.
    if (event->type() == QEvent::Show) {
        shown_ = true;
        OpenWaiting();
    } else if (event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const QList<QUrl> urls = drag->mimeData()->urls();
        // The drag is accepted when at least one URL is a local file. Returning true either way
        // keeps the window itself from handling the drag.
        if (std::any_of(urls.begin(), urls.end(),
                        [](const QUrl& url) { return url.isLocalFile(); }))
            drag->acceptProposedAction();
        return true;
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        for (const QUrl& url : drop->mimeData()->urls()) {
            // Non-local URLs are skipped, and each local file gets a viewer of its own.
            if (url.isLocalFile()) Open(url.toLocalFile());
        }
        drop->acceptProposedAction();
        return true;
    }
    return false;
}

}  // namespace quorvel
