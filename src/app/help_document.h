#pragma once

#include <QString>

namespace quorvel {

// Where "help.pdf", the user manual, is: in the working folder (as the program has always
// looked), beside the program (a build tree, a portable copy, a start from a shortcut whose
// working folder is elsewhere), or in the documentation folder of an installed program
// (../share/doc/quorvel-analog from the program's folder). Empty when it is nowhere.
QString FindHelpDocument(const QString& programFolder);

// "Pomoc programu": the manual in the system's PDF reader; a manual or a reader that is
// missing is said, not passed over.
void ShowHelpDocument();

}  // namespace quorvel
