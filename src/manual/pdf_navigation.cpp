/*
 * Appends bookmarks and clickable links to a PDF without rewriting its bytes. Parse reads the last
 * cross-reference table, the trailer, the catalog and a one-level page tree into a PdfFile,
 * recording each object's offset and each page's annotation array. AddPdfNavigation then builds
 * new outline and link objects numbered after the existing ones, and new versions of the catalog
 * and the touched annotation arrays under their old numbers. It appends them with a
 * cross-reference section and a trailer whose /Prev points at the old table. The file is appended
 * to only after parsing has succeeded.
 */
#include "manual/pdf_navigation.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace quorvel {
namespace {

// The parts of the file that the update refers to.
struct PdfFile {
    QByteArray bytes;
    qint64 xref = 0;  // where the last cross-reference table starts
    // One past the highest object number in the table's subsection header; new objects are
    // numbered from here.
    int size = 0;     // objects numbered so far
    int root = 0;
    int info = 0;
    std::map<int, qint64> offsets;  // of every object in use
    std::vector<int> pages;         // page objects in order
    std::vector<int> annots;        // each page's array of annotations
};

// The object's text from its offset up to, but not including, "endobj"; empty when the number has
// no recorded offset or no "endobj" follows.
QByteArray ObjectText(const PdfFile& pdf, int number) {
    const auto at = pdf.offsets.find(number);
    if (at == pdf.offsets.end()) return {};
    const qint64 end = pdf.bytes.indexOf("endobj", at->second);
    return end < 0 ? QByteArray() : pdf.bytes.mid(at->second, end - at->second);
}

// Gives N of the first "key N 0 R" in the text; only generation-0 references match, and 0 means
// none was found.
int Reference(const QByteArray& text, const char* key) {
    const QRegularExpression pattern(QStringLiteral("%1\\s+(\\d+)\\s+0\\s+R").arg(key));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool Fail(QString& error, const QString& reason) {
    error = reason;
    return false;
}

bool Parse(PdfFile& pdf, QString& error) {
    const qint64 start = pdf.bytes.lastIndexOf("startxref");
    if (start < 0) return Fail(error, QStringLiteral("no startxref"));
    // The offset is the first line after the 9 letters of "startxref"; the next check rejects an
    // offset that does not land on "xref".
    pdf.xref = pdf.bytes.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong();
    if (pdf.bytes.mid(pdf.xref, 4) != "xref") return Fail(error, QStringLiteral("no xref table"));
    const qint64 trailer = pdf.bytes.indexOf("trailer", pdf.xref);
    if (trailer < 0) return Fail(error, QStringLiteral("no trailer"));
    const QByteArray trailerText = pdf.bytes.mid(trailer, start - trailer);
    pdf.root = Reference(trailerText, "/Root");
    pdf.info = Reference(trailerText, "/Info");
    // One subsection as Qt writes it: "0 N" and N entries of 20 bytes.
    const QList<QByteArray> lines = pdf.bytes.mid(pdf.xref, trailer - pdf.xref).split('\n');
    // lines[0] is "xref" and lines[1] the header "first count", e.g. "0 12" gives size 12 and
    // entries for objects 0 to 11.
    if (lines.size() < 2) return Fail(error, QStringLiteral("an empty xref table"));
    const QList<QByteArray> header = lines[1].trimmed().split(' ');
    const int first = header.value(0).toInt();
    pdf.size = first + header.value(1).toInt();
    for (int k = 0; k + first < pdf.size && k + 2 < lines.size(); ++k) {
        const QByteArray entry = lines[k + 2].trimmed();
        // Only in-use ("n") entries get an offset, taken from their first 10 characters; free
        // entries are left out.
        if (entry.endsWith(" n")) pdf.offsets[first + k] = entry.left(10).toLongLong();
    }
    // The page tree is read one level deep: the references in the root /Pages node's /Kids are
    // taken as the pages, in order.
    const int pages = Reference(ObjectText(pdf, pdf.root), "/Pages");
    const QByteArray pagesText = ObjectText(pdf, pages);
    const qint64 kids = pagesText.indexOf("/Kids");
    if (pdf.root == 0 || kids < 0) return Fail(error, QStringLiteral("no page tree"));
    const QByteArray list = pagesText.mid(kids, pagesText.indexOf(']', kids) - kids);
    static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+0\\s+R"));
    for (const QRegularExpressionMatch& match : reference.globalMatch(QString::fromLatin1(list))) {
        const int page = match.captured(1).toInt();
        pdf.pages.push_back(page);
        pdf.annots.push_back(Reference(ObjectText(pdf, page), "/Annots"));
        // Links go into the pages' existing annotation arrays, so one page without an /Annots
        // reference makes the whole update fail.
        if (pdf.annots.back() == 0) return Fail(error, QStringLiteral("a page without /Annots"));
    }
    return true;
}

// A text string as PDF keeps one: UTF-16 with its byte order mark, in hexadecimal.
QByteArray TextString(const QString& text) {
    // Example: "Aą" gives "<FEFF00410105>", each UTF-16 unit as four hex digits.
    QByteArray hex = "<FEFF";
    for (QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    return hex.toUpper() + ">";
}

// Fixed point with two decimals, e.g. 12.5 gives "12.50".
QByteArray Number(double value) {
    return QByteArray::number(value, 'f', 2);
}

}  // namespace

bool AddPdfNavigation(const QString& path, const std::vector<PdfOutlineEntry>& outline,
                      const std::vector<PdfLink>& links, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Fail(error, file.errorString());
    PdfFile pdf;
    pdf.bytes = file.readAll();
    file.close();
    if (!Parse(pdf, error)) return false;
    if (pdf.pages.empty()) return Fail(error, QStringLiteral("no pages"));
    const auto last = static_cast<int>(pdf.pages.size()) - 1;
    // Page indexes outside the file are clamped: a target past the end lands on the last page and
    // a negative one on the first.
    const auto pageOf = [&](int page) { return pdf.pages[std::clamp(page, 0, last)]; };
    // PDF heights grow upward from the page's bottom, so heights measured from the top are turned
    // around with this A4 height in points.
    const double height = 842;  // A4, as the manual is set
    // An explicit destination: the page object, the left edge, the flipped height (top 100 gives
    // 742.00) and null to keep the reader's zoom.
    const auto destination = [&](const PdfPlace& place) {
        return "[" + QByteArray::number(pageOf(place.page)) + " 0 R /XYZ 0 " +
               Number(height - place.top) + " null]";
    };

    std::map<int, QByteArray> objects;  // the update, by object number
    // Numbering from the old table's size keeps every new object clear of the file's own numbers.
    int next = pdf.size;
    // The outline: a tree of chapters with their sections, each entry linked to its
    // neighbours, its parent and its first and last child.
    const int root = next++;
    std::vector<int> numbers(outline.size());
    for (int& n : numbers) n = next++;
    // An entry's parent is the nearest earlier entry of a lower level, or else the outline root.
    // Levels 1, 2, 2, 1 put the first and fourth entries under the root and the second and third
    // under the first.
    const auto parentOf = [&](size_t k) -> int {
        for (size_t p = k; p-- > 0;) {
            if (outline[p].level < outline[k].level) return numbers[p];
        }
        return root;
    };
    std::map<int, std::vector<size_t>> children;
    for (size_t k = 0; k < outline.size(); ++k) children[parentOf(k)].push_back(k);
    // Gives the first and last child and a positive /Count, which shows the entry opened: the root
    // counts every entry, any other parent its direct children. A childless entry gets none of
    // these keys.
    const auto family = [&](int parent) -> QByteArray {
        const auto& kids = children[parent];
        if (kids.empty()) return {};
        return "/First " + QByteArray::number(numbers[kids.front()]) + " 0 R /Last " +
               QByteArray::number(numbers[kids.back()]) + " 0 R /Count " +
               QByteArray::number(parent == root ? static_cast<int>(outline.size())
                                                 : static_cast<int>(kids.size()));
    };
    objects[root] = "<< /Type /Outlines " + family(root) + " >>";
    for (const auto& [parent, kids] : children) {
        for (size_t i = 0; i < kids.size(); ++i) {
            const size_t k = kids[i];
            QByteArray entry = "<< /Title " + TextString(outline[k].title) + " /Parent " +
                               QByteArray::number(parent) + " 0 R /Dest " +
                               destination(outline[k].place);
            // Siblings under one parent are chained in the order they came in the outline.
            if (i > 0) entry += " /Prev " + QByteArray::number(numbers[kids[i - 1]]) + " 0 R";
            if (i + 1 < kids.size()) {
                entry += " /Next " + QByteArray::number(numbers[kids[i + 1]]) + " 0 R";
            }
            objects[numbers[k]] = entry + " " + family(numbers[k]) + " >>";
        }
    }
    // The catalog anew, opening with the outline shown.
    QByteArray catalog = ObjectText(pdf, pdf.root);
    // The old catalog's dictionary is kept from its first "<<", and the two keys go before its
    // last ">>". The object keeps its number, so the trailer's /Root still names it.
    catalog = catalog.mid(catalog.indexOf("<<"));
    catalog.insert(catalog.lastIndexOf(">>"),
                   "/Outlines " + QByteArray::number(root) + " 0 R\n/PageMode /UseOutlines\n");
    objects[pdf.root] = catalog;
    // The links, into the arrays of their pages' annotations.
    std::map<int, QByteArray> annotations;
    for (const PdfLink& link : links) {
        const int number = next++;
        const QRectF& r = link.rect;
        // The rectangle goes from top-left coordinates to PDF's bottom-up ones, so the rectangle's
        // bottom gives the lower y. A zero border hides the link's frame.
        objects[number] = "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" +
                          Number(r.left()) + " " + Number(height - r.bottom()) + " " +
                          Number(r.right()) + " " + Number(height - r.top()) + "] /Dest " +
                          destination(link.target) + " >>";
        // Links of the same page gather in one string keyed by that page's annotation array
        // object.
        annotations[pdf.annots[std::clamp(link.page, 0, last)]] +=
            QByteArray::number(number) + " 0 R ";
    }
    // Each touched annotation array is written anew under its old number, holding the new links as
    // its entries.
    for (const auto& [array, entries] : annotations) objects[array] = "[ " + entries + "]";

    QByteArray update = "\n";
    std::map<int, qint64> offsets;
    for (const auto& [number, text] : objects) {
        // Each offset counts the old bytes plus what the update already holds. The update starts
        // with a newline so that the first object begins on a line of its own.
        offsets[number] = pdf.bytes.size() + update.size();
        update += QByteArray::number(number) + " 0 obj\n" + text + "\nendobj\n";
    }
    const qint64 xref = pdf.bytes.size() + update.size();
    update += "xref\n";
    for (const auto& [number, offset] : offsets) {
        // One subsection per object, "N 1", since the numbers written need not be contiguous; each
        // entry is a 10-digit offset, generation 0 and "n".
        update += QByteArray::number(number) + " 1\n" +
                  QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    // /Size is one past the highest number used, and /Prev links to the old table so that objects
    // not in this update are still found there.
    update += "trailer\n<< /Size " + QByteArray::number(next) + " /Root " +
              QByteArray::number(pdf.root) + " 0 R /Info " + QByteArray::number(pdf.info) +
              " 0 R /Prev " + QByteArray::number(pdf.xref) + " >>\nstartxref\n" +
              QByteArray::number(xref) + "\n%%EOF\n";
    // The file is reopened for appending; a failed open or a short write returns the file's error.
    if (!file.open(QIODevice::Append) || file.write(update) != update.size()) {
        return Fail(error, file.errorString());
    }
    return true;
}

}  // namespace quorvel
