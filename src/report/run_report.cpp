/*
 * Builds a Polish-language report on a span of a recording as HTML in a QTextDocument, then prints
 * it to an A4 PDF. The constructor reads the recording into a TrendStore while a second thread
 * verifies the seal and takes the files' digests; it then resolves the span, takes its statistics,
 * renders the chart into an image resource, adds the bench, values and events tables, and waits
 * for the digest thread before the files section. A read failure or a bad span stops it early with
 * status_ and error_ set. Print prints only while the status is still Made, and MakeRunReport does
 * both steps in one call.
 */
#include "report/run_report.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <optional>

#include "alarm/events_file.h"
#include "json/json_text.h"
#include "platform/utf8_path.h"
#include "recording/part_files.h"
#include "recording/recording_reader.h"
#include "recording/span_time.h"
#include "regional/number_text.h"
#include "regional/polish_plural.h"
#include "report/pdf_pages.h"
#include "seal/seal_verifier.h"
#include "seal/sha256.h"
#include "trend/span_stats.h"
#include "trend/trend_store_sink.h"
#include "view/recording_viewer.h"
#include "view/trend_renderer.h"

namespace quorvel {
namespace {

// The chart at print resolution: the page's width at 96 dpi, three times over.
constexpr double kChartScale = 3;
constexpr int kChartHeight = 330;  // at 96 dpi

// Reads the text as UTF-8 and escapes it for HTML.
QString Html(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

// A row of a table; `whole`: its cells are never broken (a date and its time on one line).
QString Row(const QStringList& cells, bool heading = false, bool whole = false) {
    QString row = QStringLiteral("<tr>");
    for (const QString& cell : cells) {
        row += heading ? QStringLiteral("<th align=left>%1</th>").arg(cell)
               : whole ? QStringLiteral("<td style='white-space: nowrap; font-size: 8pt'>%1</td>")
                             .arg(cell)
                       : QStringLiteral("<td>%1</td>").arg(cell);
    }
    return row + QStringLiteral("</tr>");
}

QString Table(const QString& rows) {
    return QStringLiteral(
               "<table cellspacing=0 cellpadding=3 border=1 "
               "style='border-collapse: collapse; border-color: #999'>") +
           rows + QStringLiteral("</table>");
}

// A JSON object of strings as its members (name, text).
std::vector<std::pair<std::string, std::string>> PairsOf(const JsonObject& object,
                                                         std::string_view member) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto found = object.find(member);
    if (found == object.end()) return pairs;
    // The member's text is parsed again as a JSON object; a missing member, or text that is not an
    // object, gives no pairs.
    if (const std::optional<JsonObject> inner = ParseJsonObject(found->second.text)) {
        for (const auto& [name, value] : *inner) pairs.emplace_back(name, value.text);
    }
    return pairs;
}

// The bench as the seal tells it: the run's first line, the module as its last "module" line
// left it.
QString BenchTable(const std::string& sealPath) {
    std::ifstream in(Utf8Path(sealPath), std::ios::binary);
    std::map<std::string, std::string> facts;
    std::vector<std::pair<std::string, std::string>> parameters;
    bool run = false;
    // Lines that are not JSON objects, or whose type is neither run nor module, are skipped. `run`
    // turns true on the first counted line of either type, and after that any run line is skipped.
    // Each counted line may overwrite the facts, time only from a run line, and replaces the
    // parameters outright, leaving none when it has no parameters member.
    for (std::string line; std::getline(in, line);) {
        const std::optional<JsonObject> object = ParseJsonObject(line);
        if (!object) continue;
        const std::string type = JsonStringMember(*object, "type").value_or("");
        if (type != "run" && type != "module") continue;
        if (type == "run" && run) continue;  // the recording's first run
        run = true;
        for (const char* name : {"program", "user", "host", "port", "firmware", "time"}) {
            if (const std::optional<std::string> value = JsonStringMember(*object, name)) {
                if (type == "run" || std::string_view(name) != "time") facts[name] = *value;
            }
        }
        parameters = PairsOf(*object, "parameters");
    }
    // Also the result when the seal file cannot be opened, since the loop then reads nothing.
    if (!run) return QStringLiteral("<p>Brak pieczęci zapisu: stanowisko nieznane.</p>");
    QString rows;
    const std::pair<const char*, const char*> labels[] = {
        {"host", "Komputer"}, {"user", "Użytkownik"},          {"program", "Program"},
        {"port", "Port"},     {"firmware", "Firmware modułu"}, {"time", "Początek zapisu (UTC)"}};
    for (const auto& [key, label] : labels) {
        // A fact the seal never gave shows as an empty cell.
        rows += Row({QString::fromUtf8(label), Html(facts[key])});
    }
    QStringList named;
    for (const auto& [name, value] : parameters) {
        named << Html(name) + QStringLiteral(" = ") + Html(value);
    }
    rows +=
        Row({QStringLiteral("Parametry modułu"),
             named.isEmpty() ? QStringLiteral("nieodczytane") : named.join(QStringLiteral(", "))});
    return Table(rows);
}

// The files as they are now: their digests and the seal's verdict on the run.
struct FileFacts {
    SealVerdict verdict;
    std::vector<std::pair<std::string, std::optional<std::pair<std::string, uint64_t>>>> digests;
};

// Digests come from the seal's verdict for each file it names, matched by file name alone, and are
// computed afresh for any other, including the events file when it exists. An empty digest shows
// as "?" in the report. `files` must not be empty, since its front names the events file.
FileFacts FactsOf(const std::vector<std::string>& files) {
    FileFacts facts;
    facts.verdict = VerifyRecording(files, std::nullopt);
    std::map<std::string, SealVerdict::FileDigest> sealed;
    for (const SealVerdict::FileDigest& digest : facts.verdict.files) sealed[digest.name] = digest;
    std::vector<std::string> listed = files;
    const std::string events = EventsFileOf(files.front());
    if (QFileInfo::exists(QString::fromStdString(events))) listed.push_back(events);
    for (const std::string& path : listed) {
        const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
        if (const auto known = sealed.find(name); known != sealed.end()) {
            facts.digests.emplace_back(name, std::pair{known->second.sha256, known->second.bytes});
        } else {
            facts.digests.emplace_back(name, FileSha256Hex(path));  // a file the seal does not name
        }
    }
    return facts;
}

}  // namespace

RunReport::RunReport(const RunReportRequest& request)
    : document_(std::make_unique<QTextDocument>()) {
    // The files given, as stats reads them; the seal's verdict is of the whole run.
    const std::vector<std::string> files = InPartOrder(request.files);
    const RegionalSettings& regional = request.regional;
    // The files are read twice, for their points and for their digests: both at once.
    std::future<FileFacts> fileFacts = std::async(std::launch::async, FactsOf, files);
    TrendStore store;
    std::vector<size_t> breakPoints;
    TrendStoreSink sink(store, breakPoints);
    ReadOptions options;
    options.regional = regional;
    const ReadResult read = ReadRecording(files, sink, options);
    if (read.status != ReadResult::Status::Read) {
        status_ = RunReportStatus::Unreadable;
        error_ = QStringLiteral("%1: %2").arg(QString::fromStdString(read.file),
                                              read.status == ReadResult::Status::CannotOpen
                                                  ? QString::fromStdString(read.error)
                                                  : QStringLiteral("not a recording"));
        return;
    }
    const RecordingSummary& summary = read.summary;
    double start = summary.firstX;
    double end = summary.lastX;
    // request.span wins over from/to; with neither, the whole recording is used. `to` is looked at
    // only when `from` is given and is resolved against the resolved start, not against the
    // recording's first point. A failed parse or resolve of either end gives BadSpan.
    if (request.span) {
        start = request.span->first;
        end = request.span->second;
    } else if (!request.from.empty()) {
        const std::optional<SpanTime> from = SpanTime::Parse(request.from);
        const std::optional<SpanTime> to = SpanTime::Parse(request.to);
        const std::optional<double> first =
            from ? from->Resolve(summary.axis, summary.firstX, regional) : std::nullopt;
        const std::optional<double> last =
            first && to ? to->Resolve(summary.axis, *first, regional) : std::nullopt;
        if (!last) {
            status_ = RunReportStatus::BadSpan;
            error_ =
                QStringLiteral("the recording has no such span: %1 .. %2")
                    .arg(QString::fromStdString(request.from), QString::fromStdString(request.to));
            return;
        }
        start = *first;
        end = *last;
    }
    const SpanStats span = StatsOfSpan(store, start, end);
    // Renders an x value as the recording shows its points, escaped for HTML.
    const auto point = [&](double x) { return Html(RecordingPointText(x, summary, regional)); };

    QString html = QStringLiteral("<h1>Raport z zapisu pomiarów</h1>");
    // Names the first file, and the last one after " … " when there are several; the range shows
    // the span's first and last points, span.end being one past the last.
    html +=
        QStringLiteral("<p>Zapis: %1<br>Zakres: %2 – %3, %4</p>")
            .arg(Html(QFileInfo(QString::fromStdString(files.front())).fileName().toStdString() +
                      (files.size() > 1 ? " … " + QFileInfo(QString::fromStdString(files.back()))
                                                      .fileName()
                                                      .toStdString()
                                        : std::string())),
                 span.Points() ? point(store.X(span.begin)) : QString(),
                 span.Points() ? point(store.X(span.end - 1)) : QString(),
                 Html(CountOf(span.Points(), "pomiar", "pomiary", "pomiarów")));

    html += QStringLiteral("<h2>Stanowisko</h2>") + BenchTable(SealPathOf(files.front()));

    // The chart of the span, as the viewer draws it, at print resolution.
    std::vector<double> breaks;
    // Break indices from the sink become x values for the renderer.
    for (size_t i : breakPoints) breaks.push_back(store.X(i));
    TrendViewport viewport;
    TrendRenderer renderer(store, viewport);
    renderer.regional = regional;
    renderer.titles = request.titles;
    renderer.scale = static_cast<int>(kChartScale);
    FrameRecording(renderer, viewport, store, breaks, summary, start, end);
    viewport.GoLive();
    // The chart is drawn at three times the body width and 990 px tall, and the img width scales
    // it back to the body less the document's margin on both sides, so it prints at about its
    // 96-dpi size with three times the detail.
    const QSize chartSize(static_cast<int>(PageBody().width() * kChartScale),
                          static_cast<int>(kChartHeight * kChartScale));
    renderer.SetSize(chartSize);
    QImage chart(chartSize, QImage::Format_RGB32);
    QFont chartFont = QApplication::font();
    chartFont.setPixelSize(static_cast<int>(11 * kChartScale));
    renderer.Render(chart, chartFont, Qt::white);
    // Held as a document resource, so the img refers to it by name with no file on disk.
    document_->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart.png")), chart);
    html += QStringLiteral("<h2>Wykres</h2><p><img src='chart.png' width=%1></p>")
                .arg(static_cast<int>(PageBody().width() - 2 * document_->documentMargin()));

    // The figures of each line, as quorvel-cli stats prints them.
    html += QStringLiteral("<h2>Wartości</h2>");
    QString rows =
        Row({QString(), request.titles[0], request.titles[1], request.titles[2], request.titles[3]},
            true);
    // One row per figure; each takes the line's stats and the column's decimals, which only min
    // and max use, while mean and σ always show six decimals.
    const std::pair<const char*, std::function<QString(const TrendStore::LineStats&, int)>>
        figures[] = {
            {"n", [&](const TrendStore::LineStats& c, int) { return QString::number(c.count); }},
            {"średnia", [&](const TrendStore::LineStats& c,
                            int) { return Html(FormatFixed(c.mean, 6, regional)); }},
            {"σ", [&](const TrendStore::LineStats& c,
                      int) { return Html(FormatFixed(c.StandardDeviation(), 6, regional)); }},
            {"min", [&](const TrendStore::LineStats& c,
                        int decimals) { return Html(FormatFixed(c.min, decimals, regional)); }},
            {"czas min",
             [&](const TrendStore::LineStats& c, int) { return point(store.X(c.minAt)); }},
            {"max", [&](const TrendStore::LineStats& c,
                        int decimals) { return Html(FormatFixed(c.max, decimals, regional)); }},
            {"czas max",
             [&](const TrendStore::LineStats& c, int) { return point(store.X(c.maxAt)); }},
        };
    for (const auto& [name, text] : figures) {
        QStringList cells{QString::fromUtf8(name)};
        for (size_t k = 0; k < 4; ++k) {
            const TrendStore::LineStats& c = span.lines[k];
            // A line with no points shows a dash in every row but n.
            const bool none = c.count == 0 && std::string_view(name) != "n";
            cells << (none ? QStringLiteral("–") : text(c, summary.columns[k].decimals));
        }
        rows += Row(cells, false, true);
    }
    html += Table(rows);

    // The alarms and events of the span.
    html += QStringLiteral("<h2>Alarmy i zdarzenia</h2>");
    const EventsFile events = ReadEventsFile(EventsFileOf(files.front()), summary);
    QString eventRows;
    for (const FileEvent& e : events.events) {
        // Both ends of the span are included.
        if (e.x < start || e.x > end) continue;
        eventRows += Row({Html(e.time), QString::fromLatin1(EventToken(e.kind)), Html(e.name),
                          Html(e.value), Html(e.text)});
    }
    html += eventRows.isEmpty() ? QStringLiteral("<p>Brak alarmów i zdarzeń w tym zakresie.</p>")
                                : Table(Row({QStringLiteral("Czas"), QStringLiteral("Zdarzenie"),
                                             QStringLiteral("Nazwa"), QStringLiteral("Wartość"),
                                             QStringLiteral("Opis")},
                                            true) +
                                        eventRows);

    // The files, their digests and the seal's verdict.
    html += QStringLiteral("<h2>Pliki i pieczęć</h2>");
    // Waits here for the seal check started at the top.
    const FileFacts facts = fileFacts.get();
    const SealVerdict& verdict = facts.verdict;
    // Anything neither intact nor an unsealed tail reads as changed or unsealed.
    const char* standing = verdict.standing == SealVerdict::Standing::Intact ? "zapis nienaruszony"
                           : verdict.standing == SealVerdict::Standing::UnsealedTail
                               ? "koniec zapisu niezapieczętowany"
                               : "zapis zmieniony lub bez pieczęci";
    QStringList findings;
    for (const std::string& finding : verdict.findings) findings << Html(finding);
    html += QStringLiteral("<p><b>Pieczęć: %1</b><br>%2</p>")
                .arg(QString::fromUtf8(standing), findings.join(QStringLiteral("<br>")));
    QString fileRows =
        Row({QStringLiteral("Plik"), QStringLiteral("Bajty"), QStringLiteral("SHA-256")}, true);
    for (const auto& [name, digest] : facts.digests) {
        // An entry with no digest shows "?" for both its size and its digest.
        fileRows +=
            Row({Html(name), digest ? QString::number(digest->second) : QStringLiteral("?"),
                 QStringLiteral("<span style='font-family: monospace; font-size: 8pt'>%1</span>")
                     .arg(digest ? Html(digest->first) : QStringLiteral("?"))});
    }
    html += Table(fileRows);
    // Stamped with the local time at which the report is built, not when it is printed.
    html += QStringLiteral("<p style='color: #666'>Raport: %1, Quorvel Analog PC %2</p>")
                .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                     QStringLiteral(QUORVEL_VERSION_TEXT));

    QFont font = QApplication::font();
    font.setPointSize(10);
    document_->setDefaultFont(font);
    SetUnshapedFont(*document_);
    // The page size is PageBody() so the document's pages match the slices that PrintPages and
    // PageImage draw.
    document_->setPageSize(PageBody());
    document_->setHtml(html);
}

RunReport::~RunReport() = default;

RunReportStatus RunReport::Print(const QString& pdfPath) {
    // A report that failed in the constructor keeps its own status and error.
    if (status_ != RunReportStatus::Made) return status_;
    // PrintPages writes its reason into error_ on failure; here the first page is numbered too.
    if (!PrintPages(*document_, QStringLiteral("Raport z zapisu pomiarów"), pdfPath, true,
                    error_)) {
        return RunReportStatus::NotWritten;
    }
    return RunReportStatus::Made;
}

RunReportStatus MakeRunReport(const RunReportRequest& request, const QString& pdfPath,
                              QString& error) {
    RunReport report(request);
    const RunReportStatus status = report.Print(pdfPath);
    // Copied whatever the status.
    error = report.Error();
    return status;
}

}  // namespace quorvel
