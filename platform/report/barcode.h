#pragma once
// Barcodes through libzint, kept as vector shapes so that they print sharp
// at any resolution.

#include <QPainter>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

namespace report {

struct BarcodeShape {
    QSizeF size;               // in zint's units (one module = 1 at scale 1)
    std::vector<QRectF> bars;  // dark rectangles
    struct Text {
        QPointF baseline;  // x as given by `halign`
        QString text;
        double size = 0;
        int halign = 0;  // 0 centre, 1 left, 2 right
    };
    std::vector<Text> texts;
    bool square = false;  // a 2-D code: keep its proportions
};

// Symbologies: code128, ean13, ean8, upca, code39, itf14, qr, datamatrix,
// pdf417. Nothing, with `error` set, for an unknown kind or data the
// symbology cannot hold (letters in an EAN-13, a wrong length).
std::optional<BarcodeShape> encodeBarcode(const QString& symbology, const QString& data, bool showText,
                                          QString* error);

// Draws the shape fitted into `rect` (logical units of the painter, of which
// `unitsPerMm` make a millimetre), its digits in a line below the bars.
void paintBarcode(QPainter& p, const BarcodeShape& shape, const QRectF& rect, const QString& fontFamily,
                  double unitsPerMm);

}  // namespace report
