// The CSV and plain-text exports: the report's text grid written out.

#include <algorithm>
#include <cmath>

#include "platform/report/export.h"
#include "platform/report/textgrid.h"

namespace report {

namespace {

constexpr double kCharMm = 2.0;  // a character's width on the plain-text page

QString csvField(const QString& text) {
    static const QString special = QStringLiteral(";\"\r\n");
    bool quote = false;
    for (QChar c : text) quote = quote || special.contains(c);
    if (!quote) return text;
    QString t = text;
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

// The texts of a row by column; two texts starting in one column are
// joined with a space.
QStringList fieldsOf(const GridRow& row, int columns) {
    QStringList fields;
    for (int i = 0; i < columns; ++i) fields << QString();
    for (const GridCell& c : row.cells) {
        QString& f = fields[c.column];
        f = f.isEmpty() ? c.text : f + u' ' + c.text;
    }
    return fields;
}

}  // namespace

QByteArray csvText(const PreparedReport& report) {
    const TextGrid grid = textGrid(report);
    QString out;
    for (const GridRow& row : grid.rows) {
        QStringList fields = fieldsOf(row, grid.columns);
        for (QString& f : fields) f = csvField(f);
        out += fields.join(u';') + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QString plainText(const PreparedReport& report) {
    const TextGrid grid = textGrid(report);
    QString out;
    int page = 0;
    for (const GridRow& row : grid.rows) {
        for (; page < row.page; ++page) out += u'\f';
        // Each text at the character column its box puts it in, as aligned
        // in its box, and never over the text before it.
        QString line;
        for (const GridCell& c : row.cells) {
            const QString text = c.text.simplified();
            const int left = int(std::lround(c.rect.left() / kCharMm));
            const int right = int(std::lround(c.rect.right() / kCharMm));
            int start = left;
            if (c.flags & Qt::AlignRight)
                start = right - int(text.size());
            else if (c.flags & Qt::AlignHCenter)
                start = (left + right - int(text.size())) / 2;
            start = std::max(start, 0);
            if (!line.isEmpty()) start = std::max(start, int(line.size()) + 1);
            line += QString(start - int(line.size()), u' ') + text;
        }
        out += line + u'\n';
    }
    return out;
}

}  // namespace report
