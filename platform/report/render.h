#pragma once
// A prepared report: the pages of a template filled with data, as a list of
// positioned drawing steps in millimetres. Preparing measures every text;
// painting draws the same steps on a printer, a PDF file or the screen.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/report/barcode.h"
#include "platform/report/template.h"

namespace report {

// Fonts are sized in units of 1/kUnitsPerMm millimetre while a page is
// measured and painted, so that layout does not depend on the device.
inline constexpr double kUnitsPerMm = 100.0;

struct DrawOp {
    enum class Kind { Text, Line, Box, Image, Barcode };
    Kind kind = Kind::Text;
    QRectF rect;  // mm on the page; a line runs from topLeft to bottomRight
    QString text;
    QFont font;     // pixel size in 1/kUnitsPerMm mm
    int flags = 0;  // Qt alignment and wrap flags
    QColor color = Qt::black;
    QColor fill;  // none when invalid
    double pen = 0.2;
    Qt::PenStyle penStyle = Qt::SolidLine;
    bool frame = false;
    QImage image;
    bool stretch = false;
    std::shared_ptr<const BarcodeShape> barcode;
};

struct PreparedPage {
    double width = 0, height = 0;  // mm
    std::vector<DrawOp> ops;
};

struct PreparedReport {
    std::vector<PreparedPage> pages;
    // Below 1 when the content was wider than the paper and was shrunk by
    // this much to fit its width.
    double scale = 1;
    // Every text drawn, in page order: what a reader of the paper sees.
    QStringList texts() const;
    bool isEmpty() const { return pages.empty(); }
};

// Draws one page. The painter's device maps `dotsPerMm` device units to a
// millimetre, its origin at the page's top-left corner.
void paintPage(QPainter& p, const PreparedPage& page, double dotsPerMm);

// What the layout reads: datasets by name and picture files.
struct RenderSources {
    std::function<DataSet*(const QString&)> dataset;
    std::function<QString(const QString&)> locateFile;  // "" when missing
};

// Lays a template out over its data. `warnings` receives the template's
// problems met on the way (unknown fields, a missing picture). Content
// wider than the page's printable width is shrunk to fit it.
PreparedReport layoutReport(const Template& t, const RenderSources& sources, QStringList& warnings);

}  // namespace report
