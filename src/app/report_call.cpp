/*
 * Makes a report without a window. IsReportCall spots --report as the first argument.
 * RunReportCall parses the rest into a RunReportRequest, adds the user's regional settings and the
 * channels' base names as titles, and returns MakeRunReport's status as the exit code.
 */
#include "app/report_call.h"

#include <cstdio>
#include <cstring>

#include "regional/regional_settings.h"
#include "report/run_report.h"
#include "view/captions.h"

namespace quorvel {

bool IsReportCall(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], "--report") == 0;
}

int RunReportCall(const QStringList& arguments) {
    RunReportRequest request;
    QString output;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool valued = argument == QStringLiteral("--from") ||
                            argument == QStringLiteral("--to") || argument == QStringLiteral("-o");
        // A value is taken verbatim even when it starts with "-". A valued option given last, or
        // any other argument that starts with "-", is refused with BadSpan.
        if (valued && i + 1 < arguments.size()) {
            const std::string value = arguments[++i].toStdString();
            if (argument == QStringLiteral("--from")) request.from = value;
            if (argument == QStringLiteral("--to")) request.to = value;
            if (argument == QStringLiteral("-o")) output = QString::fromStdString(value);
        } else if (valued || argument.startsWith(QStringLiteral("-"))) {
            std::fprintf(stderr, "quorvel-analog --report: bad %s\n", qPrintable(argument));
            return static_cast<int>(RunReportStatus::BadSpan);
        } else {
            request.files.push_back(argument.toStdString());
        }
    }
    // At least one file and an output are required, and the two bounds go together: --from without
    // --to is a usage error.
    if (request.files.empty() || output.isEmpty() || request.from.empty() != request.to.empty()) {
        std::fprintf(stderr,
                     "usage: quorvel-analog --report [--from TIME --to TIME] -o REPORT.pdf "
                     "FILE...\n");
        return static_cast<int>(RunReportStatus::BadSpan);
    }
    request.regional = ReadUserRegionalSettings();
    // With no window to supply the user's titles, each channel gets its base name.
    for (int k = 0; k < 4; ++k) request.titles[static_cast<size_t>(k)] = ChannelBaseName(k);
    QString error;
    const RunReportStatus status = MakeRunReport(request, output, error);
    if (status != RunReportStatus::Made) std::fprintf(stderr, "%s\n", qPrintable(error));
    return static_cast<int>(status);
}

}  // namespace quorvel
