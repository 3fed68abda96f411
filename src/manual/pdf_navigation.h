#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace quorvel {

// A place in a PDF: a page (from 0) and a height on it in points from the page's top.
struct PdfPlace {
    int page = 0;
    double top = 0;
};

// An entry of the outline (the reader's bookmarks): level 1 for a chapter, 2 for a section.
struct PdfOutlineEntry {
    QString title;
    int level = 1;
    PdfPlace place;
};

// A link from a rectangle of a page (points from the page's top left) to a place.
struct PdfLink {
    int page = 0;
    QRectF rect;
    PdfPlace target;
};

// Adds an outline and internal links to a PDF as Qt's PDF writer makes it (one cross-reference
// table; every page with an array of annotations of its own), as an incremental update: the
// file's bytes stay, the new and changed objects follow them. False, with the reason, when the
// file is not of that form.
bool AddPdfNavigation(const QString& path, const std::vector<PdfOutlineEntry>& outline,
                      const std::vector<PdfLink>& links, QString& error);

}  // namespace quorvel
