/*
 * Lays a QTextDocument onto A4 pages at 96 dpi with 20 mm margins, for a PDF or for an on-screen
 * picture. DrawPage serves both PrintPages and PageImage: it shifts the document so that one
 * page's slice, PageBody() tall, lands inside the margins, and clips the rest away. The document's
 * own page size must be PageBody() for its page count and these slices to agree.
 */
#include "report/pdf_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace quorvel {
namespace {

constexpr double kMarginMm = 20;

// The part of the document on page `page`, drawn at the page's margin.
void DrawPage(QPainter& painter, QTextDocument& document, int page) {
    const double margin = PageMargin();
    const QSizeF body = PageBody();
    painter.save();
    // Page k's slice starts k body heights down the document; save and restore keep the shift from
    // piling up as the same painter draws page after page.
    painter.translate(margin, margin - page * body.height());
    const QRectF clip(0, page * body.height(), body.width(), body.height());
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

}  // namespace

double PageMargin() {
    // 20 mm at 96 dpi: about 75.6 px.
    return kMarginMm / 25.4 * 96;
}

QSizeF PageBody() {
    const QSizeF page = QPageSize(QPageSize::A4).sizePixels(96);
    return {page.width() - 2 * PageMargin(), page.height() - 2 * PageMargin()};
}

void SetUnshapedFont(QTextDocument& document) {
    // Unshaped, the letters of "fi" stay two glyphs instead of the font's ligature.
    QFont font = document.defaultFont();
    // Adds the flag to the strategy the font already has, keeping its other flags.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    document.setDefaultFont(font);
}

bool PrintPages(QTextDocument& document, const QString& title, const QString& pdfPath,
                bool numberFirst, QString& error) {
    const QSizeF page = QPageSize(QPageSize::A4).sizePixels(96);
    const double margin = PageMargin();
    // The file is complete once the writer is gone.
    QPdfWriter pdf(pdfPath);
    pdf.setTitle(title);
    pdf.setResolution(96);  // screen pixels: the pictures keep the size they were saved in
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    // No printer margins: the painter's origin is the paper's corner, and DrawPage adds the margin
    // itself.
    layout.setMode(QPageLayout::FullPageMode);
    pdf.setPageLayout(layout);
    QPainter painter(&pdf);
    if (!painter.isActive()) {
        error = QStringLiteral("cannot write %1").arg(pdfPath);
        return false;
    }
    const int pages = document.pageCount();
    for (int k = 0; k < pages; ++k) {
        if (k > 0) pdf.newPage();
        DrawPage(painter, document, k);
        if (k > 0 || numberFirst) {
            painter.setFont(document.defaultFont());
            // The number sits in the upper half of the bottom margin, in the page's own
            // coordinates, since DrawPage has restored the painter.
            painter.drawText(QRectF(0, page.height() - margin, page.width(), margin / 2),
                             Qt::AlignCenter, QString::number(k + 1));
        }
    }
    return true;
}

QImage PageImage(QTextDocument& document, int page, double scale) {
    const QSizeF size = QPageSize(QPageSize::A4).sizePixels(96);
    // Scaling the painter rather than the layout keeps the same line and page breaks at every
    // scale.
    QImage image((size * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    DrawPage(painter, document, page);
    return image;
}

}  // namespace quorvel
