#pragma once

// The report of a run: a few pages of PDF to hand over with a recording.
#include <QString>
#include <QTextDocument>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "regional/regional_settings.h"

namespace quorvel {

struct RunReportRequest {
    std::vector<std::string> files;  // the recording: any of its files, or its parts
    std::string from;                // the span, as stats takes it; both or neither
    std::string to;
    std::optional<std::pair<double, double>> span;  // or as the viewer has it, x from and to
    RegionalSettings regional;
    std::array<QString, 4> titles;  // the four lines' names, as the window has them
};

// What a report comes to, as quorvel-cli's exit codes say it.
enum class RunReportStatus {
    Made = 0,
    BadSpan = 2,     // a span the recording has no such x for
    NotWritten = 5,  // the PDF cannot be written
    Unreadable = 6,  // the recording cannot be read
};

// The report, in the window's language: the bench (host, user, port, firmware, the module's
// parameters, as the seal's first lines give them), the span, the chart of the span drawn by
// the chart's own renderer at print resolution, the figures of each line (n, mean, σ, min and
// max with their times, as `quorvel-cli stats` prints them), the alarm episodes and events of
// the span, and the files with their SHA-256 and the seal's verdict.
class RunReport {
  public:
    // Reads the recording and sets the report; Status() says whether it could.
    explicit RunReport(const RunReportRequest& request);
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    RunReportStatus Status() const { return status_; }
    const QString& Error() const { return error_; }
    // The pages, laid out (for the manual's picture of the first).
    QTextDocument& Document() { return *document_; }
    // Writes the PDF.
    RunReportStatus Print(const QString& pdfPath);

  private:
    RunReportStatus status_ = RunReportStatus::Made;
    QString error_;
    std::unique_ptr<QTextDocument> document_;
};

// The PDF of a report at `pdfPath`; what went wrong in `error`.
RunReportStatus MakeRunReport(const RunReportRequest& request, const QString& pdfPath,
                              QString& error);

}  // namespace quorvel
