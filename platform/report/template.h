#pragma once
// A report template as read from its text file (the format is described in
// templates/README.md): the page, the default font, the copies, the printer
// it names, its own queries and its bands of items.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/report/datasource.h"
#include "platform/report/expression.h"

namespace report {

// A length in millimetres, or a percentage of the printable width.
struct Length {
    double value = 0;
    bool percent = false;
    double resolve(double width) const { return percent ? width * value / 100.0 : value; }
};

struct FontSpec {
    QString family;
    double size = 0;  // points; 0 = inherit
    std::optional<bool> bold, italic, underline;
};

enum class ItemKind { Text, Line, Box, Image, Barcode };
enum class HAlign { Left, Center, Right, Justify, Auto };
enum class VAlign { Top, Middle, Bottom };

struct Item {
    ItemKind kind = ItemKind::Text;
    int line = 0;  // line of the template file, for messages
    Length x, y, w{100, true}, h;
    bool hasHeight = false;
    TextTemplate content;  // text, picture source or barcode data
    TextTemplate when;     // printed only when true (empty = always)
    QString format;        // display format of the text's expressions
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    FontSpec font;
    bool wrap = true;     // break long texts into lines
    bool stretch = true;  // grow to fit the text
    bool frame = false;   // a rectangle around the item
    QColor color;         // text or pen colour (black when invalid)
    QColor fill;          // background (none when invalid)
    double pen = 0.2;     // line width, mm
    Qt::PenStyle penStyle = Qt::SolidLine;
    QString file;  // picture file
    bool fitStretch = false;
    QString symbology = QStringLiteral("code128");
    bool showText = true;
};

enum class BandKind { Title, PageHeader, Header, Master, Footer, Summary, PageFooter };

struct Band {
    BandKind kind = BandKind::Title;
    int line = 0;
    QString dataset;       // master bands: the dataset whose rows are printed
    double minHeight = 0;  // mm; the band is at least this high
    TextTemplate when;     // master bands: per row
    // Master bands: rows side by side in `columns` columns (labels on a
    // sheet), filled across and then down; each column `columnWidth` mm wide
    // (0: the printable width shared out evenly).
    int columns = 1;
    double columnWidth = 0;
    std::vector<Item> items;
};

struct PageSetup {
    double width = 216, height = 279;  // mm; height 0 = as long as the content (a roll)
    double left = 10, top = 10, right = 10, bottom = 10;
    double printableWidth() const { return width - left - right; }
    bool isRoll() const { return height <= 0; }
};

struct Template {
    PageSetup page;
    FontSpec font;
    int copies = 1;
    QString printer;  // the printer the template names; empty when none
    std::vector<QueryDef> queries;
    std::vector<Band> bands;
    QStringList errors;  // "line 12: ..." for every problem found while reading

    // Reads a template. Problems are listed in `errors`; whatever could be
    // read is kept, so a template with a typo still prints the rest.
    static Template parse(const QString& text);
    // The page and font of a template without text (a missing file).
    static Template empty();
};

// The body of a new template for the designer: an A4 page, 10 mm margins.
QString newTemplateText();

}  // namespace report
