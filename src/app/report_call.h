#pragma once

// quorvel-analog --report: the report of a run made with no window, for quorvel-cli report
// (which runs the program so, its own commands staying free of Qt):
//   quorvel-analog --report [--from TIME --to TIME] -o REPORT.pdf FILE...
// Exit codes as quorvel-cli's: 0 made, 2 usage or a span the recording has not, 5 the PDF
// cannot be written, 6 the recording cannot be read; what went wrong on standard error.
#include <QStringList>

namespace quorvel {

// Whether the program was started to make a report (its first argument is --report).
bool IsReportCall(int argc, char** argv);
// Makes it; `arguments` without the program's name and --report.
int RunReportCall(const QStringList& arguments);

}  // namespace quorvel
