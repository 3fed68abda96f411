/*
 * Reads a recording's files on a background thread into a TrendStore and shows them in a window: a
 * plot with one checkbox per line, an events list, a table of figures for the visible span, a seal
 * badge and a status line. The constructor builds the widgets and calls StartReading. The reader
 * thread fills the store through a TrendStoreSink and posts its progress, then ReadingDone, back
 * to the GUI thread as queued calls. ReadingDone hands the store to RecordingPlot::ShowRecording
 * and then fills in events, summary, figures and seal. The worker threads share only the
 * cancelled_ and sealCancelled_ flags with the window; result_ and the widgets are touched on the
 * GUI thread alone.
 */
#include "view/recording_viewer.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "alarm/events_file.h"
#include "record/record_writer.h"
#include "recording/mapped_file.h"
#include "recording/span_copy.h"
#include "regional/date_time_text.h"
#include "regional/number_text.h"
#include "regional/polish_plural.h"
#include "trend/span_stats.h"
#include "trend/trend_store_sink.h"
#include "view/trend_overlay.h"

namespace quorvel {
namespace {

// A read that ends sooner shows no progress at all.
constexpr int kProgressAfterMs = 500;
// In a recording with times, records further apart than this are a stop of the recording
// (a whole second at the module's lowest rate of one a second, and its jitter).
constexpr double kRecordingGapSeconds = 2.0;

// Only the last component of the path, for titles and messages.
QString FileName(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName();
}

}  // namespace

// The count with the Polish word for files in the form CountOf picks for it, given the singular,
// the few and the many forms.
QString FilesCountText(size_t count) {
    return QString::fromStdString(CountOf(count, "plik", "pliki", "plików"));
}

RecordingPlot::RecordingPlot(QWidget* parent) : TrendPlot(QStringLiteral("Cały zapis"), parent) {}

// Sets the renderer and viewport to frame points in [first, last]: break marks, axis kind and stop
// gap, a time range of at least kShortestTime, and a value range around the finite extremes of all
// four lines. Returns the time range, which may have been widened.
TrendViewport::Range FrameRecording(TrendRenderer& renderer, TrendViewport& viewport,
                                    const TrendStore& store, const std::vector<double>& breaks,
                                    const RecordingSummary& summary, double first, double last) {
    renderer.ClearBreaks();
    for (double x : breaks) renderer.AddBreak(x);
    renderer.numberAxis = summary.axis == RecordingAxis::RecordNumber;
    // On a record-number axis no spacing of records counts as a stop, so only the breaks given
    // here separate the line.
    renderer.gapSeconds =
        renderer.numberAxis ? std::numeric_limits<double>::infinity() : kRecordingGapSeconds;
    if (summary.axis == RecordingAxis::TimeOfDay) renderer.bottomFormat = "hh:mm:ss";
    // A recording of a single record, or of records at one time, still gets a time range of
    // nonzero width.
    if (last - first < TrendViewport::kShortestTime) last = first + TrendViewport::kShortestTime;
    const auto [begin, end] = PointsOfSpan(store, first, last);
    float low = 0, high = 0;
    double minimum = INFINITY, maximum = -INFINITY;
    for (int line = 0; line < TrendStore::kLines; ++line) {
        if (store.MinMax(line, begin, end, low, high)) {
            minimum = std::min<double>(minimum, low);
            maximum = std::max<double>(maximum, high);
        }
    }
    // No line has a finite value in the span, so the value range falls back to 0..1.
    if (minimum > maximum) minimum = 0, maximum = 1;
    // Five percent of the value range on each side, or 0.5 when all values are equal. For example,
    // 10..30 gives a margin of 1 and shows 9..31, and a flat 5 shows 4.5..5.5.
    const double margin = std::max((maximum - minimum) * 0.05, 0.5 * (maximum == minimum));
    viewport.SetLiveTime({first, last});
    viewport.SetUserValues({minimum - margin, maximum + margin});
    return {first, last};
}

void RecordingPlot::ShowRecording(TrendStore&& store, const std::vector<double>& breaks,
                                  const RecordingSummary& summary) {
    // The caller's store is moved from and left without points; the plot owns them from here on.
    store_ = std::move(store);
    // The home view: every record, over the range of all the values.
    const TrendViewport::Range whole = FrameRecording(renderer_, viewport_, store_, breaks, summary,
                                                      summary.firstX, summary.lastX);
    // The history range is set only when there are points to frame.
    if (store_.Size() > 0) viewport_.SetHistory(whole.min, whole.max);
    GoLive();
}

// Kept for VisibleSpanWork, whose export reads the records again from these files.
void RecordingPlot::SetFiles(std::vector<std::string> files, const RegionalSettings& regional) {
    files_ = std::move(files);
    regional_ = regional;
}

// Computes the visible point span and the event lines inside the view here, and returns work that
// copies those records as CSV into `path` and the events into the matching events file. The work
// reports success with its bool result.
TrendPlot::SpanWork RecordingPlot::VisibleSpanWork(const QString& path) const {
    const std::pair<size_t, size_t> span = PointsOfSpan(store_, BottomMin(), BottomMax());
    std::optional<std::string> events;
    if (eventLines_) {
        events = std::string(kEventsHeader);
        for (const auto& [x, line] : *eventLines_) {
            // Both ends of the view are inclusive, so an event exactly at an edge is exported.
            if (x >= BottomMin() && x <= BottomMax()) *events += line + "\r\n";
        }
    }
    // Everything the work needs is captured by value, so it reads nothing of the plot while it
    // runs.
    return [path, begin = span.first, end = span.second, files = files_, regional = regional_,
            events = std::move(events)](const std::atomic<bool>& cancel,
                                        const std::function<void(double)>& progress) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        ReadOptions options;
        options.regional = regional;
        // A total of zero reports nothing rather than dividing by zero.
        options.progress = [&progress](uint64_t done, uint64_t total) {
            if (total > 0) progress(static_cast<double>(done) / total);
        };
        const SpanCopyResult copy = CopyRecordSpan(
            files, begin, end, kCsvHeader,
            [&file, &cancel](std::string_view bytes) {
                // A cancel ends the copy as a write that failed would: the file stays unmade.
                return !cancel && file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                                      static_cast<qint64>(bytes.size());
            },
            options);
        // A QSaveFile that is never committed leaves no file behind, so a failed read, a failed
        // write or a cancel produces no CSV.
        if (copy.read.status != ReadResult::Status::Read || !copy.written || !file.commit()) {
            return false;
        }
        // When no events file was found, the CSV alone is the export.
        if (!events) return true;
        // The events file is written only after the CSV is committed; if it fails, the result is
        // false although the CSV stays.
        QSaveFile eventsFile(QString::fromStdString(EventsFileOf(path.toStdString())));
        return eventsFile.open(QIODevice::WriteOnly) &&
               eventsFile.write(events->data(), static_cast<qint64>(events->size())) ==
                   static_cast<qint64>(events->size()) &&
               eventsFile.commit();
    };
}

// Builds the window from top to bottom (plot with events list, line checkboxes, progress row,
// figures, seal badge, status row) and starts reading at once.
RecordingViewer::RecordingViewer(std::vector<std::string> files, const RegionalSettings& regional,
                                 const std::array<QString, 4>& titles, QWidget* parent)
    : QWidget(parent, Qt::Window),
      files_(std::move(files)),
      regional_(regional),
      fileNumbers_(regional) {
    // Closing the window deletes it, and the destructor then stops and joins both worker threads.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("RecordingViewer"));
    resize(960, 600);
    auto* layout = new QVBoxLayout(this);
    plotPlace_ = new QStackedWidget(this);
    plot_ = new RecordingPlot(plotPlace_);
    plot_->SetRegional(regional_);
    noPlot_ = new QLabel(plotPlace_);
    noPlot_->setObjectName(QStringLiteral("NoPlot"));
    noPlot_->setAlignment(Qt::AlignCenter);
    noPlot_->setText(QStringLiteral("Wczytywanie..."));
    plotPlace_->addWidget(noPlot_);
    plotPlace_->addWidget(plot_);
    plotPlace_->setCurrentWidget(noPlot_);  // no axes of 1970 while the file loads
    // Beside the plot, the events of the events file, when there is one.
    auto* plotRow = new QHBoxLayout;
    plotRow->addWidget(plotPlace_, 1);
    events_ = new QListWidget(this);
    events_->setObjectName(QStringLiteral("EventList"));
    events_->setFixedWidth(300);
    events_->setWordWrap(true);
    events_->setToolTip(
        QStringLiteral("Zdarzenia z pliku zdarzeń zapisu: kliknij, aby je pokazać"));
    events_->hide();
    // Each item carries its event's time in Qt::UserRole, set in ShowEvents.
    connect(events_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowEventAt(item->data(Qt::UserRole).toDouble()); });
    plotRow->addWidget(events_);
    layout->addLayout(plotRow, 1);

    auto* row = new QHBoxLayout;
    // Each checkbox is coloured like its line, and toggling it shows or hides that series.
    for (int line = 0; line < 4; ++line) {
        plot_->SetSeriesTitle(line, titles[line]);
        shown_[line] = new QCheckBox(titles[line], this);
        shown_[line]->setObjectName(QStringLiteral("Show%1").arg(line + 1));
        shown_[line]->setChecked(true);
        shown_[line]->setStyleSheet(
            QStringLiteral("color: %1;").arg(RecordingPlot::SeriesColor(line).name()));
        connect(shown_[line], &QCheckBox::toggled, this,
                [this, line](bool on) { plot_->SetSeriesActive(line, on); });
        row->addWidget(shown_[line]);
    }
    row->addStretch(1);
    layout->addLayout(row);

    progressRow_ = new QWidget(this);
    auto* progressLayout = new QHBoxLayout(progressRow_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar(progressRow_);
    // Progress is kept in thousandths, matching the scaling in Progress.
    progress_->setRange(0, 1000);
    cancel_ = new QPushButton(QStringLiteral("Anuluj"), progressRow_);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    // Only sets the flag. The reader sees it through options.cancel and ends with Cancelled, and
    // ReadingDone then closes the window.
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    progressLayout->addWidget(progress_, 1);
    progressLayout->addWidget(cancel_);
    progressRow_->hide();
    layout->addWidget(progressRow_);

    figures_ = new QLabel(this);
    figures_->setObjectName(QStringLiteral("ViewFigures"));
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(figures_);
    // Every move of the view recomputes the figures table.
    connect(plot_, &TrendPlot::ViewMoved, this, [this] { ShowFigures(); });

    seal_ = new QLabel(this);
    seal_->setObjectName(QStringLiteral("SealBadge"));
    seal_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    seal_->setWordWrap(true);
    seal_->hide();  // until the files are checked against their seal
    layout->addWidget(seal_);

    auto* statusRow = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusLine"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusRow->addWidget(status_, 1);
    readAgain_ = new QPushButton(QStringLiteral("Wczytaj ponownie"), this);
    readAgain_->setObjectName(QStringLiteral("ReadAgainButton"));
    readAgain_->hide();  // when the file changed while it was read
    connect(readAgain_, &QPushButton::clicked, this, [this] { ReadAgain(); });
    statusRow->addWidget(readAgain_);
    report_ = new QPushButton(QStringLiteral("Raport PDF..."), this);
    report_->setObjectName(QStringLiteral("ReportButton"));
    report_->setEnabled(false);  // until there is something to report
    connect(report_, &QPushButton::clicked, this, [this] { AskForReport(); });
    statusRow->addWidget(report_);
    layout->addLayout(statusRow);

    setWindowTitle(FilesText() + QStringLiteral(" - Quorvel Analog"));
    status_->setText(QStringLiteral("Wczytywanie %1...").arg(FilesText()));
    StartReading();
}

// Reads the events file beside the first recording file and shows each event twice: as a mark on
// the plot and as an item in the list. The list and the marks are cleared first, so a second read
// does not repeat them.
void RecordingViewer::ShowEvents() {
    const EventsFile file = ReadEventsFile(EventsFileOf(files_.front()), result_.summary);
    events_->clear();
    plot_->Marks().ClearEvents();
    std::vector<std::pair<double, std::string>> lines;
    for (const FileEvent& e : file.events) {
        // The raw line with its time, for VisibleSpanWork to export the events within the view.
        lines.emplace_back(e.x, e.line);
        const QString text =
            EventFlagText(QString::fromStdString(e.time), QString::fromLatin1(EventToken(e.kind)),
                          QString::fromStdString(e.name), QString::fromStdString(e.value),
                          QString::fromStdString(e.text));
        plot_->Marks().AddEvent(e.x, e.kind, e.name, text);
        auto* item = new QListWidgetItem(text, events_);
        item->setData(Qt::UserRole, e.x);
        // Alarm-on events are listed in red.
        if (e.kind == EventKind::AlarmOn) item->setForeground(QColor(203, 29, 33));
    }
    // With no events file the plot gets no event lines, so an export writes no events file.
    plot_->SetEventLines(file.found ? std::optional(std::move(lines)) : std::nullopt);
    events_->setVisible(file.found);
    // A read error is added to the list as an extra item after any events that were read.
    if (!file.error.empty()) {
        events_->addItem(QStringLiteral("Nie można odczytać pliku zdarzeń: %1")
                             .arg(QString::fromStdString(file.error)));
    }
    plot_->update();
}

// Centres the view on x and keeps its width unless the view shows more than half the recording.
// For example, with a 3600 s recording and a 3000 s view, the width becomes 360 s, so x-180..x+180
// is shown; a 600 s view stays 600 s wide.
void RecordingViewer::ShowEventAt(double x) {
    // The event in the middle of the view; a view of most of the recording narrows to a tenth
    // of it, so that the event stands out.
    const double whole = result_.summary.lastX - result_.summary.firstX;
    double width = plot_->BottomMax() - plot_->BottomMin();
    if (whole > 0 && width > whole / 2) width = whole / 10;
    plot_->ShowTime(x - width / 2, x + width / 2);
}

// Both threads use `this`, so they are told to stop and are joined before any member is destroyed.
RecordingViewer::~RecordingViewer() {
    cancelled_ = true;
    sealCancelled_ = true;
    if (reader_.joinable()) reader_.join();
    if (sealChecker_.joinable()) sealChecker_.join();
}

// A view that covers the whole recording asks for the whole one at once. Otherwise the user
// chooses between the visible range and the whole recording; Anuluj, or closing the dialog, asks
// for nothing.
void RecordingViewer::AskForReport() {
    const RecordingSummary& s = result_.summary;
    const bool whole = plot_->BottomMin() <= s.firstX && plot_->BottomMax() >= s.lastX;
    if (whole) {
        emit ReportAsked(s.firstX, s.lastX);
        return;
    }
    QMessageBox question(QMessageBox::Question, QStringLiteral("Raport PDF"),
                         QStringLiteral("Raport widocznego zakresu czy całego zapisu?"),
                         QMessageBox::NoButton, this);
    QPushButton* view = question.addButton(QStringLiteral("Widok"), QMessageBox::AcceptRole);
    QPushButton* all = question.addButton(QStringLiteral("Cały zapis"), QMessageBox::AcceptRole);
    question.addButton(QStringLiteral("Anuluj"), QMessageBox::RejectRole);
    question.exec();
    if (question.clickedButton() == view) emit ReportAsked(plot_->BottomMin(), plot_->BottomMax());
    if (question.clickedButton() == all) emit ReportAsked(s.firstX, s.lastX);
}

// Empty while the badge is hidden: with no seal file, or before a check has finished.
QString RecordingViewer::SealText() const {
    return seal_->isHidden() ? QString() : seal_->text();
}

// Stops and joins any check still running, so only one checker runs, then verifies the files on a
// thread when a seal file sits beside the first file. The verdict is posted to ShowSeal only if no
// new check or destructor cancelled this one.
void RecordingViewer::CheckSeal() {
    sealCancelled_ = true;
    if (sealChecker_.joinable()) sealChecker_.join();
    sealCancelled_ = false;
    seal_->hide();
    if (!QFileInfo::exists(QString::fromStdString(SealPathOf(files_.front())))) return;
    sealChecker_ = std::thread([this] {
        // The verdict is held by a shared_ptr, so the queued call owns it after the thread has
        // ended.
        auto verdict = std::make_shared<SealVerdict>(VerifyRecording(files_, {}, &sealCancelled_));
        if (sealCancelled_) return;
        QMetaObject::invokeMethod(
            this, [this, verdict] { ShowSeal(*verdict); }, Qt::QueuedConnection);
    });
}

void RecordingViewer::ShowSeal(const SealVerdict& verdict) {
    // The thread posted this call as its last step, so the join waits at most for it to return.
    sealChecker_.join();
    QString caption;
    QColor color;
    switch (verdict.standing) {
        // Green for intact, amber for an unsealed tail, red for a changed recording.
        case SealVerdict::Standing::Intact:
            caption = QStringLiteral("Pieczęć: zapis nienaruszony");
            color = QColor(0, 128, 0);
            break;
        case SealVerdict::Standing::UnsealedTail:
            caption = QStringLiteral("Pieczęć: koniec zapisu niezapieczętowany");
            color = QColor(176, 112, 0);
            break;
        case SealVerdict::Standing::Broken:
            caption = QStringLiteral("Pieczęć: zapis zmieniony");
            color = QColor(203, 29, 33);
            break;
    }
    QStringList findings;
    for (const std::string& finding : verdict.findings) {
        findings << QString::fromStdString(finding);
    }
    // The first finding says where; the others are a hover away.
    seal_->setText(caption + QStringLiteral(": ") + findings.value(0) +
                   (findings.size() > 1 ? QStringLiteral(" …") : QString()));
    seal_->setToolTip(findings.join(QLatin1Char('\n')));
    seal_->setStyleSheet(
        QStringLiteral("color: white; background: %1; padding: 2px 6px;").arg(color.name()));
    seal_->show();
    emit SealChecked();
}

QString RecordingViewer::StatusText() const {
    return status_->text();
}

QString RecordingViewer::FiguresText() const {
    return figures_->text();
}

// A table of the view's figures: a column for each shown line, a row for each figure.
void RecordingViewer::ShowFigures() {
    // During a read, after a failed read, or for an empty file the table keeps its previous text.
    if (Reading() || result_.status != ReadResult::Status::Read || result_.summary.records == 0) {
        return;  // nothing read: no figures of 1970
    }
    const TrendPlot& plot = *plot_;
    // Figures of the points whose times lie within the visible range.
    const SpanStats span = StatsOfSpan(plot.Store(), plot.BottomMin(), plot.BottomMax());
    const QStringList spanTexts = SpanTexts(plot.Renderer(), span);
    QString html =
        QStringLiteral(
            "<p>Widok: %1 – %2 (%3), %4</p><table "
            "cellspacing=\"0\" cellpadding=\"1\"><tr><td></td>")
            .arg(spanTexts[0], spanTexts[1], spanTexts[2],
                 QString::fromStdString(CountOf(span.Points(), "pomiar", "pomiary", "pomiarów")));
    // Only active series get a column, and `lines` keeps their order so that each column of
    // figures lines up with its header.
    std::vector<int> lines;
    for (int line = 0; line < 4; ++line) {
        if (!plot.SeriesActive(line)) continue;
        lines.push_back(line);
        // Titles are escaped because they go into rich text.
        html +=
            QStringLiteral("<th align=\"right\" style=\"color: %1; padding-left: 16px\">%2</th>")
                .arg(RecordingPlot::SeriesColor(line).name(),
                     plot.SeriesTitle(line).toHtmlEscaped());
    }
    html += QStringLiteral("</tr>");
    std::vector<LineFigureTexts> texts;
    for (int line : lines) {
        texts.push_back(FigureTexts(plot.Renderer(), line, span.lines[line], plot.Store()));
    }
    // Each row names a figure and the member of LineFigureTexts that holds it. Every row reads
    // that member from each column's texts, so a new figure takes one entry here.
    const std::array<std::pair<QString, QString LineFigureTexts::*>, 7> rows{{
        {QStringLiteral("liczba"), &LineFigureTexts::count},
        {QStringLiteral("min"), &LineFigureTexts::min},
        {QStringLiteral("czas min"), &LineFigureTexts::minAt},
        {QStringLiteral("max"), &LineFigureTexts::max},
        {QStringLiteral("czas max"), &LineFigureTexts::maxAt},
        {QStringLiteral("średnia"), &LineFigureTexts::mean},
        {QStringLiteral("odch. std."), &LineFigureTexts::deviation},
    }};
    for (const auto& [name, figure] : rows) {
        html += QStringLiteral("<tr><td>%1</td>").arg(name);
        for (const LineFigureTexts& t : texts) {
            html += QStringLiteral("<td align=\"right\" style=\"padding-left: 16px\">%1</td>")
                        .arg((t.*figure).toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    figures_->setText(html + QStringLiteral("</table>"));
}

// One file gives its name; several give the first and last names with the count.
QString RecordingViewer::FilesText() const {
    if (files_.size() == 1) return FileName(files_.front());
    return QStringLiteral("%1 ... %2 (%3)")
        .arg(FileName(files_.front()), FileName(files_.back()), FilesCountText(files_.size()));
}

// The result, store and breaks are shared between the reader thread and the queued ReadingDone
// call, so they stay alive until the GUI thread takes them.
void RecordingViewer::StartReading() {
    auto result = std::make_shared<ReadResult>();
    auto store = std::make_shared<TrendStore>();
    auto breaks = std::make_shared<std::vector<double>>();
    // The progress row appears only if the read is still going after kProgressAfterMs.
    QTimer::singleShot(kProgressAfterMs, this, [this] {
        if (Reading()) progressRow_->show();
    });
    reader_ = std::thread([this, result, store, breaks] {
        std::vector<size_t> breakPoints;
        TrendStoreSink sink(*store, breakPoints);
        ReadOptions options;
        options.regional = regional_;
        options.cancel = &cancelled_;
        // Progress is posted to the GUI thread as a queued call, because the widgets may only be
        // touched there.
        options.progress = [this](uint64_t done, uint64_t total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { Progress(done, total); }, Qt::QueuedConnection);
        };
        *result = ReadRecording(files_, sink, options);
        // The times of the breaks once the dates have their final order.
        for (size_t i : breakPoints) breaks->push_back(store->X(i));
        QMetaObject::invokeMethod(
            this, [this, result, store, breaks] { ReadingDone(result, store, breaks); },
            Qt::QueuedConnection);
    });
}

// Ignored while a read runs. Otherwise it resets the status style and the placeholder, clears the
// cancel flag and starts a new read.
void RecordingViewer::ReadAgain() {
    if (Reading()) return;
    readAgain_->hide();
    status_->setStyleSheet(QString());
    status_->setText(QStringLiteral("Wczytywanie %1...").arg(FilesText()));
    noPlot_->setText(QStringLiteral("Wczytywanie..."));
    plotPlace_->setCurrentWidget(noPlot_);
    cancelled_ = false;
    // Assigning a new thread to a std::thread that is still joinable would end the program, so a
    // finished reader is joined first.
    if (reader_.joinable()) reader_.join();
    StartReading();
}

void RecordingViewer::Progress(uint64_t done, uint64_t total) {
    // Thousandths of the total, for example 250 done of 1000 sets 250.
    if (total > 0) progress_->setValue(static_cast<int>(done * 1000 / total));
}

void RecordingViewer::ReadingDone(std::shared_ptr<ReadResult> result,
                                  std::shared_ptr<TrendStore> store,
                                  std::shared_ptr<std::vector<double>> breaks) {
    // Runs on the GUI thread. The reader posted this call as its last step, so the join ends at
    // once or nearly so.
    reader_.join();
    progressRow_->hide();
    // ShowEvents, ShowSummary, ShowFigures and the time texts read result_, so it is set before
    // any of them runs.
    result_ = std::move(*result);
    switch (result_.status) {
        case ReadResult::Status::Read:
            // An empty file shows no plot, and the report button stays disabled.
            if (result_.summary.records == 0) {
                status_->setText(QStringLiteral("Plik jest pusty"));
                noPlot_->setText(QStringLiteral("Plik jest pusty"));
                emit ReadingEnded();
                return;
            }
            plot_->SetFiles(files_, regional_);
            // The store moves into the plot only on a successful read; in every other case it is
            // freed with the last shared_ptr.
            plot_->ShowRecording(std::move(*store), *breaks, result_.summary);
            plotPlace_->setCurrentWidget(plot_);
            ShowEvents();
            ShowSummary();
            ShowFigures();
            CheckSeal();
            report_->setEnabled(true);
            break;
        case ReadResult::Status::CannotOpen:
            status_->setText(
                QStringLiteral("Nie można odczytać pliku %1: %2")
                    .arg(FileName(result_.file), result_.error == kNotARegularFile
                                                     ? QStringLiteral("to nie jest plik z zapisem")
                                                     : QString::fromStdString(result_.error)));
            break;
        case ReadResult::Status::NotARecording:
            status_->setText(QStringLiteral("Plik %1 nie jest zapisem pomiarów: jego pierwszy "
                                            "wiersz nie jest nagłówkiem "
                                            "\"DATA;GODZINA;LICZNIK;...\" ani pomiarem.")
                                 .arg(FileName(result_.file)));
            break;
        case ReadResult::Status::Cancelled:
            status_->setText(QStringLiteral("Wczytywanie przerwane."));
            break;
        case ReadResult::Status::FileChanged:
            status_->setText(
                QStringLiteral("Plik %1 zmienił się w trakcie odczytu (inny program go "
                               "skrócił).")
                    .arg(FileName(result_.file)));
            readAgain_->show();
            break;
    }
    // Each failure also replaces the placeholder over the plot area with the status text, in red
    // and wrapped.
    if (result_.status != ReadResult::Status::Read) {
        status_->setStyleSheet(QStringLiteral("color: rgb(203, 29, 33);"));
        noPlot_->setText(status_->text());
        noPlot_->setWordWrap(true);
    }
    emit ReadingEnded();
    // A cancelled read closes the window, which is then deleted.
    if (result_.status == ReadResult::Status::Cancelled) close();
}

// Text for a point's position on the bottom axis: "Pomiar" and the rounded number on a
// record-number axis, the clock time on a time-of-day axis, otherwise the short date followed by
// the clock time.
QString RecordingViewer::PointTime(double x) const {
    const RecordingSummary& s = result_.summary;
    if (s.axis == RecordingAxis::RecordNumber) {
        return QStringLiteral("Pomiar %1").arg(static_cast<qulonglong>(std::llround(x)));
    }
    if (s.axis == RecordingAxis::TimeOfDay) return ClockTime(x);
    return QString::fromStdString(FormatShortDate(FromLocalSeconds(x), regional_)) +
           QLatin1Char(' ') + ClockTime(x);
}

QString RecordingViewer::ClockTime(double x) const {
    // PointTime returns before calling ClockTime on this axis, so the two calls cannot loop.
    if (result_.summary.axis == RecordingAxis::RecordNumber) return PointTime(x);
    const LocalDateTime when = FromLocalSeconds(x);
    // Milliseconds are shown only when the recording's times carry them.
    return QString::fromStdString(result_.summary.milliseconds
                                      ? FormatLongTimeWithMilliseconds(when, regional_)
                                      : FormatLongTime(when, regional_));
}

void RecordingViewer::ShowSummary() {
    const RecordingSummary& s = result_.summary;
    // Values are shown with the file's own decimal separator when the summary reports one; a zero
    // leaves the regional one.
    if (s.decimalSeparator != 0) fileNumbers_.decimalSeparator = std::string(1, s.decimalSeparator);
    // The plot formats each value with its column's number of decimals.
    plot_->SetValueTexts([this](const std::array<float, 4>& values) {
        std::array<QString, 4> texts;
        for (size_t k = 0; k < 4; ++k) {
            texts[k] = QString::fromStdString(
                FormatFixed(values[k], result_.summary.columns[k].decimals, fileNumbers_));
        }
        return texts;
    });
    plot_->SetTimeText([this](double x) { return PointTime(x); });
    plot_->SetClockText([this](double x) { return ClockTime(x); });
    // A column the file does not hold has nothing to show.
    for (size_t k = 0; k < 4; ++k) {
        // Unchecking comes before disabling, so the toggled handler hides the series as well.
        if (!s.columns[k].Present()) shown_[k]->setChecked(false);
        shown_[k]->setEnabled(s.columns[k].Present());
    }
    QString span;
    // A record-number axis has no times, so its span text stays empty and the title and status
    // show the count alone.
    if (s.records > 0) {
        span = s.axis == RecordingAxis::RecordNumber
                   ? QString()
                   : QStringLiteral("%1 – %2").arg(PointTime(s.firstX), PointTime(s.lastX));
    }
    setWindowTitle(FilesText() + (span.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(span)) +
                   QStringLiteral(" - Quorvel Analog"));
    QString text = QStringLiteral("%1: %2").arg(
        FilesText(), QString::fromStdString(CountOf(s.records, "pomiar", "pomiary", "pomiarów")));
    if (!span.isEmpty()) text += QStringLiteral(", %1").arg(span);
    // Rows the reader skipped are counted at the end of the status line.
    if (s.skipped > 0) {
        text += QStringLiteral("; Pominięto ") +
                QString::fromStdString(CountOf(s.skipped, "wiersz", "wiersze", "wierszy"));
    }
    status_->setText(text);
}

}  // namespace quorvel
