#include "manual/manual_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <cmath>
#include <vector>

#include "manual/pdf_navigation.h"
#include "report/pdf_pages.h"

namespace quorvel {
namespace {

constexpr double kPointsPerPixel = 72.0 / 96;  // the PDF is set at the screen's 96 dpi

// Every picture (a line of its own) with its caption below it: "Rys. N." and its text.
QString WithCaptions(const QString& markdown) {
    static const QRegularExpression picture(QStringLiteral("^!\\[([^\\]]*)\\]\\(([^)]*)\\)$"),
                                            QRegularExpression::MultilineOption);
    QString out;
    qsizetype last = 0;
    int number = 0;
    for (const QRegularExpressionMatch& match : picture.globalMatch(markdown)) {
        out += markdown.mid(last, match.capturedEnd() - last);
        out += QStringLiteral("\n\n*Rys. %1. %2*").arg(++number).arg(match.captured(1));
        last = match.capturedEnd();
    }
    return out + markdown.mid(last);
}

struct Heading {
    QString title;
    int level = 1;
};

// The chapters (level 1) and sections (level 2) of the text, in order.
std::vector<Heading> HeadingsOf(const QTextDocument& body) {
    std::vector<Heading> headings;
    for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 1 || level == 2) headings.push_back({block.text(), level});
    }
    return headings;
}

// A title page and the contents' title before the text; the entries themselves are set once
// the document is, each as a paragraph of its own.
QString WithFrontMatter(const QTextDocument& body, const QString& version, size_t entries) {
    QString front =
        QStringLiteral(
            "<p align=center style='font-size:30pt'><br><br><b>Quorvel Analog PC</b></p>"
            "<p align=center style='font-size:16pt'>Instrukcja obsługi</p>"
            "<p align=center><img src='ikona.png' width=128></p>"
            "<p align=center style='font-size:12pt'>wersja %1</p>"
            "<h1>Spis treści</h1>")
            .arg(version);
    for (size_t k = 0; k < entries; ++k) front += QStringLiteral("<p>-</p>");
    QString html = body.toHtml();
    const int bodyStart = html.indexOf(QLatin1Char('>'), html.indexOf(QStringLiteral("<body"))) + 1;
    html.insert(bodyStart, front);
    return html;
}

// The blocks of the contents' entries and of the headings they name, in the same order.
struct Structure {
    std::vector<QTextBlock> entries;
    std::vector<QTextBlock> headings;
};

Structure StructureOf(QTextDocument& document, size_t count) {
    Structure s;
    QTextBlock block = document.begin();
    while (block.isValid() && block.text() != QStringLiteral("Spis treści")) block = block.next();
    for (block = block.next(); block.isValid() && s.entries.size() < count; block = block.next()) {
        s.entries.push_back(block);
    }
    for (; block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 1 || level == 2) s.headings.push_back(block);
    }
    return s;
}

// Lays the whole document out again: after an edit the layout is only brought up to date
// lazily, and the blocks past the edit report no height until then.
void LayOut(QTextDocument& document) {
    document.markContentsDirty(0, document.characterCount());
    document.documentLayout()->documentSize();
}

int PageOf(const QTextDocument& document, const QTextBlock& block) {
    const QRectF r = document.documentLayout()->blockBoundingRect(block);
    return static_cast<int>(std::floor(r.top() / document.pageSize().height()));
}

}  // namespace

bool PrintManual(QTextDocument& document, const QString& source, const QString& version,
                 const QString& pdfPath, QString& error) {
    QTextDocument text;
    text.setMarkdown(WithCaptions(source));
    const std::vector<Heading> headings = HeadingsOf(text);
    SetUnshapedFont(document);
    document.setHtml(WithFrontMatter(text, version, headings.size()));

    const double margin = PageMargin();
    const QSizeF body = PageBody();
    document.setPageSize(body);

    Structure s = StructureOf(document, headings.size());
    if (s.entries.size() != headings.size() || s.headings.size() != headings.size()) {
        error = QStringLiteral("the contents do not match the headings");
        return false;
    }
    // Chapters start on a new page; the contents' entries end at the right edge with the page,
    // sections indented under their chapters.
    for (const QTextBlock& block : s.headings) {
        if (block.blockFormat().headingLevel() != 1) continue;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
    int chapter = 0;
    for (size_t k = 0; k < headings.size(); ++k) {
        QTextCursor cursor(s.entries[k]);
        QTextBlockFormat format;
        format.setIndent(headings[k].level - 1);
        const double indent = (headings[k].level - 1) * document.indentWidth();
        format.setTabPositions({QTextOption::Tab(
            body.width() - 2 * document.documentMargin() - indent, QTextOption::RightTab)});
        format.setTopMargin(headings[k].level == 1 ? 6 : 0);
        cursor.setBlockFormat(format);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        const QString number =
            headings[k].level == 1 ? QStringLiteral("%1. ").arg(++chapter) : QString();
        cursor.insertText(number + headings[k].title + QStringLiteral("\t0"));
    }
    // The pages of the headings, written into the contents until they no longer move them.
    for (int pass = 0; pass < 4; ++pass) {
        bool moved = false;
        LayOut(document);
        s = StructureOf(document, headings.size());
        for (size_t k = 0; k < headings.size(); ++k) {
            const QString pageText = QString::number(PageOf(document, s.headings[k]) + 1);
            const QString text = s.entries[k].text();
            const int tab = static_cast<int>(text.lastIndexOf(QLatin1Char('\t')));
            if (text.mid(tab + 1) == pageText) continue;
            QTextCursor cursor(s.entries[k]);
            cursor.setPosition(s.entries[k].position() + tab + 1);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(pageText);
            moved = true;
        }
        if (!moved) break;
    }

    LayOut(document);
    if (!PrintPages(document, QStringLiteral("Quorvel Analog PC - instrukcja obsługi"), pdfPath,
                    false, error)) {
        return false;
    }

    // The outline and the contents' links, at the places the layout gave.
    s = StructureOf(document, headings.size());
    const auto place = [&](const QRectF& r) {
        const int pageIndex = static_cast<int>(std::floor(r.top() / body.height()));
        return std::pair{pageIndex, r.translated(margin, margin - pageIndex * body.height())};
    };
    std::vector<PdfOutlineEntry> outline;
    std::vector<PdfLink> links;
    for (size_t k = 0; k < headings.size(); ++k) {
        const auto [headingPage, headingRect] =
            place(document.documentLayout()->blockBoundingRect(s.headings[k]));
        const PdfPlace target{headingPage, headingRect.top() * kPointsPerPixel};
        outline.push_back({headings[k].title, headings[k].level, target});
        const auto [entryPage, entryRect] =
            place(document.documentLayout()->blockBoundingRect(s.entries[k]));
        const QRectF points(entryRect.topLeft() * kPointsPerPixel,
                            entryRect.size() * kPointsPerPixel);
        links.push_back({entryPage, points, target});
    }
    return AddPdfNavigation(pdfPath, outline, links, error);
}

}  // namespace quorvel
