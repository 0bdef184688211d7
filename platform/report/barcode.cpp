/*
 * Encodes text with libzint into vector shapes and paints them scaled into a rectangle.
 * encodeBarcode() maps the type name to a zint symbology, encodes the data as UTF-8 and copies the
 * kept rectangles and the text strings into a BarcodeShape. paintBarcode() later fits the bars
 * into the target and lays the strings in a line under them, so a shape can be encoded once and
 * painted many times.
 */
#include "platform/report/barcode.h"

#include <zint.h>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <memory>

namespace report {

namespace {

struct Symbology {
    int id;
    bool square;
};

// The name is lowercased before lookup. ean13, ean8 and ean all map to one EAN symbology, which is
// told apart later by the length of the data.
std::optional<Symbology> symbologyOf(const QString& name) {
    static const QHash<QString, Symbology> kinds{{QStringLiteral("code128"), {BARCODE_CODE128, false}},
                                                 {QStringLiteral("ean13"), {BARCODE_EANX, false}},
                                                 {QStringLiteral("ean8"), {BARCODE_EANX, false}},
                                                 {QStringLiteral("ean"), {BARCODE_EANX, false}},
                                                 {QStringLiteral("upca"), {BARCODE_UPCA, false}},
                                                 {QStringLiteral("code39"), {BARCODE_CODE39, false}},
                                                 {QStringLiteral("itf14"), {BARCODE_ITF14, false}},
                                                 {QStringLiteral("qr"), {BARCODE_QRCODE, true}},
                                                 {QStringLiteral("qrcode"), {BARCODE_QRCODE, true}},
                                                 {QStringLiteral("datamatrix"), {BARCODE_DATAMATRIX, true}},
                                                 {QStringLiteral("pdf417"), {BARCODE_PDF417, false}}};
    const auto it = kinds.find(name.toLower());
    if (it == kinds.end()) return {};
    return *it;
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

std::optional<BarcodeShape> encodeBarcode(const QString& symbology, const QString& data, bool showText,
                                          QString* error) {
    const auto kind = symbologyOf(symbology);
    if (!kind) {
        if (error) *error = QStringLiteral("unknown barcode type %1").arg(symbology);
        return {};
    }
    if (data.isEmpty()) {
        if (error) *error = QStringLiteral("no data for the barcode");
        return {};
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym) {
        if (error) *error = QStringLiteral("barcode library out of memory");
        return {};
    }
    sym->symbology = kind->id;
    // 2-D codes never get a text line, whatever showText says.
    sym->show_hrt = showText && !kind->square ? 1 : 0;
    sym->input_mode = UNICODE_MODE;
    // Thirteen characters, or eight for ean8, are taken as already carrying their check digit, so
    // the checked variant is used and zint verifies that digit instead of appending one.
    if (kind->id == BARCODE_EANX && symbology.compare(QLatin1String("ean8"), Qt::CaseInsensitive) == 0 &&
        data.size() == 8)
        sym->symbology = BARCODE_EANX_CHK;  // EAN-8 given with its check digit
    if (kind->id == BARCODE_EANX && data.size() == 13) sym->symbology = BARCODE_EANX_CHK;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
    // Results below ZINT_ERROR are warnings and still give a barcode; an error or a missing vector
    // gives nothing, with zint's message in error.
    if (rc >= ZINT_ERROR || !sym->vector) {
        if (error)
            *error =
                QStringLiteral("barcode %1 \"%2\": %3").arg(symbology, data, QString::fromUtf8(sym->errtxt));
        return {};
    }
    BarcodeShape shape;
    shape.square = kind->square;
    shape.size = QSizeF(sym->vector->width, sym->vector->height);
    for (const zint_vector_rect* r = sym->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7) shape.bars.emplace_back(r->x, r->y, r->width, r->height);
    for (const zint_vector_string* s = sym->vector->strings; s; s = s->next) {
        shape.texts.push_back({QPointF(s->x, s->y),
                               QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length), s->fsize,
                               s->halign});
    }
    return shape;
}

void paintBarcode(QPainter& p, const BarcodeShape& shape, const QRectF& rect, const QString& fontFamily,
                  double unitsPerMm) {
    if (shape.size.isEmpty() || rect.isEmpty() || shape.bars.empty()) return;
    QRectF bars;
    // Scaling goes by the bounding box of the bars, not by shape.size, so any space in shape.size
    // outside the bars is not drawn.
    for (const QRectF& r : shape.bars) bars = bars.united(r);
    QRectF target = rect;
    double textHeight = 0;
    if (shape.square) {
        // A 2-D code is scaled by one factor and centred. For example, bars 21×21 in a 40×30 rect
        // give s = 30/21, which draws a 30×30 square centred in the rect.
        const double s = std::min(rect.width() / bars.width(), rect.height() / bars.height());
        const QSizeF size(bars.width() * s, bars.height() * s);
        target = QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
    } else if (!shape.texts.empty()) {
        // A line of digits under the bars, about 2.5 mm high.
        textHeight = std::min(rect.height() * 0.3, 2.8 * unitsPerMm);
        target.setHeight(rect.height() - textHeight);
    }
    const double sx = target.width() / bars.width();
    const double sy = target.height() / bars.height();
    auto mapX = [&](double x) { return target.left() + (x - bars.left()) * sx; };
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QRectF& r : shape.bars)
        p.drawRect(
            QRectF(mapX(r.x()), target.top() + (r.y() - bars.top()) * sy, r.width() * sx, r.height() * sy));
    if (textHeight > 0) {
        QFont f(fontFamily);
        // The font's pixel size is 85% of the text band, and at least 1.
        f.setPixelSize(std::max(1, int(textHeight * 0.85)));
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetricsF fm(f);
        // All texts share one baseline, at the rect's bottom less the font's descent; zint's y
        // positions are ignored, and only x is mapped like the bars.
        const double baseline = rect.bottom() - fm.descent();
        for (const BarcodeShape::Text& t : shape.texts) {
            const double width = fm.horizontalAdvance(t.text);
            double x = mapX(t.baseline.x());
            // halign 1 (left) needs no shift.
            if (t.halign == 0) x -= width / 2;
            if (t.halign == 2) x -= width;
            p.drawText(QPointF(x, baseline), t.text);
        }
    }
    p.restore();
}

}  // namespace report
