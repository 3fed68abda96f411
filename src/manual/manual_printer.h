#pragma once

#include <QString>
#include <QTextDocument>

namespace quorvel {

// Sets the manual into `document` (whose pictures it loads itself) from its Markdown, with a
// title page, a table of contents of every chapter and section and a numbered caption under
// every picture (its alternative text), and prints it into an A4
// PDF: every chapter on a new page, every page numbered, the contents with the page of each
// entry and a link to it, and the same entries as the PDF's outline. The text is set without
// ligatures, so that a reader's search and text extraction find every word ("konfiguracja",
// not "kon" + "ﬁ" + "guracja"). False, with the reason, when the PDF cannot be made.
bool PrintManual(QTextDocument& document, const QString& source, const QString& version,
                 const QString& pdfPath, QString& error);

}  // namespace quorvel
