#pragma once

// Documents on A4 pages, as the manual and the run reports are printed: set at the screen's
// 96 dpi with margins of 20 mm, so that pictures keep the size they were made in.
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextDocument>

namespace quorvel {

// The margin of every side and the text's size on a page, in pixels of 96 dpi.
double PageMargin();
QSizeF PageBody();

// Prints `document` (its page size PageBody()) into an A4 PDF at `pdfPath`, titled `title`,
// page after page, each numbered at its foot from the second on (`numberFirst`: the first
// too). The text is set without ligatures, so that a reader's search and text extraction find
// every word. False, with the reason, when the PDF cannot be written.
bool PrintPages(QTextDocument& document, const QString& title, const QString& pdfPath,
                bool numberFirst, QString& error);

// One page of `document` as the PDF shows it (without its number), `scale` times its size at
// 96 dpi, on white.
QImage PageImage(QTextDocument& document, int page, double scale);

// The document's font without ligatures ("fi" as two letters).
void SetUnshapedFont(QTextDocument& document);

}  // namespace quorvel
