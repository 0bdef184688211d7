// The HTML export: each page a box of its own size, its texts placed where
// they print, its lines and boxes drawn in SVG, and its pictures and
// barcodes as PNG pictures inside the page.

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/report/export.h"

namespace report {

namespace {

// Pictures and barcodes are rasterised at this many dots per millimetre; for example, a 20 × 10 mm
// barcode becomes a 160 × 80 pixel PNG.
constexpr double kPictureDotsPerMm = 8;  // a receipt printer's resolution

// Report lengths are millimetres, written for CSS with two decimals; for example, 12.3456 becomes
// "12.35mm".
QString mm(double v) {
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

QString number(double v) {
    return QString::number(v, 'f', 2);
}

QString place(const QRectF& r) {
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4")
        .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
}

QString textStyle(const DrawOp& op) {
    QString s = place(op.rect);
    // Single quotes are removed from the family because the value is wrapped in single quotes. The
    // font's pixel size is turned back into millimetres through kUnitsPerMm.
    s += QStringLiteral(";font-family:'%1';font-size:%2")
             .arg(op.font.family().remove(u'\''), mm(op.font.pixelSize() / kUnitsPerMm));
    if (op.font.bold()) s += QStringLiteral(";font-weight:bold");
    if (op.font.italic()) s += QStringLiteral(";font-style:italic");
    if (op.font.underline()) s += QStringLiteral(";text-decoration:underline");
    // Right wins over centre when both flags are set; left is the CSS default.
    if (op.flags & Qt::AlignRight)
        s += QStringLiteral(";text-align:right");
    else if (op.flags & Qt::AlignHCenter)
        s += QStringLiteral(";text-align:center");
    // Unwrapped texts keep their spaces on one line, and the overflow:hidden of the page's divs
    // clips what runs past the box.
    s += (op.flags & Qt::TextWordWrap) ? QStringLiteral(";white-space:pre-wrap")
                                       : QStringLiteral(";white-space:pre");
    s += QStringLiteral(";color:%1").arg(op.color.name());
    if (op.fill.isValid()) s += QStringLiteral(";background:%1").arg(op.fill.name());
    // The border takes the text colour and the pen width in mm.
    if (op.frame) s += QStringLiteral(";border:%1 solid %2").arg(mm(op.pen), op.color.name());
    return s;
}

// A picture or barcode drawn alone, as a PNG in a data address.
QString pictureOf(const DrawOp& op) {
    PreparedPage alone;
    alone.width = op.rect.width();
    alone.height = op.rect.height();
    DrawOp moved = op;
    // The op is drawn at the origin of a page exactly its own size on a transparent background, so
    // the PNG covers just its box and empty parts show what lies below.
    moved.rect.moveTo(0, 0);
    alone.ops.push_back(moved);
    QImage image(std::max(1, int(std::ceil(alone.width * kPictureDotsPerMm))),
                 std::max(1, int(std::ceil(alone.height * kPictureDotsPerMm))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        paintPage(p, alone, kPictureDotsPerMm);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString svgShape(const DrawOp& op) {
    // The stroke is at least 0.1 wide even for a zero pen. Any pen style other than solid becomes
    // dashes three pen widths long.
    const QString stroke = QStringLiteral("stroke=\"%1\" stroke-width=\"%2\"%3")
                               .arg(op.color.name(), number(std::max(op.pen, 0.1)),
                                    op.penStyle == Qt::SolidLine
                                        ? QString()
                                        : QStringLiteral(" stroke-dasharray=\"%1\"").arg(number(op.pen * 3)));
    // A line runs from the rect's top-left corner to its bottom-right corner.
    if (op.kind == DrawOp::Kind::Line)
        return QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" %5/>")
            .arg(number(op.rect.left()), number(op.rect.top()), number(op.rect.right()),
                 number(op.rect.bottom()), stroke);
    return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" %6/>")
        .arg(number(op.rect.left()), number(op.rect.top()), number(op.rect.width()), number(op.rect.height()),
             op.fill.isValid() ? op.fill.name() : QStringLiteral("none"),
             op.pen > 0 ? stroke : QStringLiteral("stroke=\"none\""));
}

}  // namespace

QByteArray htmlText(const PreparedReport& report, const QString& title) {
    // The title is escaped here; texts and their style attributes are escaped where they are
    // inserted below.
    QString out =
        QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
            "<style>\n"
            ".page { position: relative; overflow: hidden; margin: 0 auto 8mm; outline: 1px solid; }\n"
            ".page div, .page img, .page svg { position: absolute; overflow: hidden; "
            "box-sizing: border-box; }\n"
            "</style>\n</head>\n<body>\n")
            .arg(title.toHtmlEscaped());
    for (const PreparedPage& page : report.pages) {
        out += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                   .arg(mm(page.width), mm(page.height));
        // Lines and boxes first, under the texts, as on paper.
        QString shapes;
        for (const DrawOp& op : page.ops)
            if (op.kind == DrawOp::Kind::Line || op.kind == DrawOp::Kind::Box) shapes += svgShape(op) + u'\n';
        if (!shapes.isEmpty())
            out += QStringLiteral(
                       "<svg style=\"left:0;top:0;width:%1;height:%2\" viewBox=\"0 0 %3 %4\">\n%5</svg>\n")
                       .arg(mm(page.width), mm(page.height), number(page.width), number(page.height), shapes);
        // Texts and pictures follow in the order of the ops, so a later one covers an earlier one
        // where they overlap.
        for (const DrawOp& op : page.ops) {
            if (op.kind == DrawOp::Kind::Text)
                out += QStringLiteral("<div style=\"%1\">%2</div>\n")
                           .arg(textStyle(op).toHtmlEscaped(), op.text.toHtmlEscaped());
            else if (op.kind == DrawOp::Kind::Image || op.kind == DrawOp::Kind::Barcode)
                out += QStringLiteral("<img style=\"%1\" alt=\"\" src=\"%2\">\n")
                           .arg(place(op.rect), pictureOf(op));
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    return out.toUtf8();
}

}  // namespace report
