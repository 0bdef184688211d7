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
    // Each text goes to the character column its box puts it in, as aligned
    // in its box. Characters on paper are narrower than a character of the
    // text page, so a text may reach the one after it: then that column
    // moves right, on every line, as far as the widest of its texts needs,
    // and a column of figures stays aligned all the way down.
    struct Placed {
        int start = 0, end = 0;  // before any move of its column
        QString text;
    };
    // A character as wide on a report shrunk to its paper as on its design.
    const double charMm = kCharMm * (report.scale > 0 && report.scale < 1 ? report.scale : 1);
    const auto place = [charMm](const GridCell& c) {
        Placed p;
        p.text = c.text.simplified();
        const int size = int(p.text.size());
        const int left = int(std::lround(c.rect.left() / charMm));
        const int right = int(std::lround(c.rect.right() / charMm));
        p.start = left;
        if (c.flags & Qt::AlignRight)
            p.start = right - size;
        else if (c.flags & Qt::AlignHCenter)
            p.start = (left + right - size) / 2;
        p.start = std::max(p.start, 0);
        p.end = p.start + size;
        return p;
    };
    std::vector<std::vector<Placed>> placed(grid.rows.size());
    for (size_t r = 0; r < grid.rows.size(); ++r)
        for (const GridCell& c : grid.rows[r].cells) placed[r].push_back(place(c));

    std::vector<int> shift(size_t(grid.columns), 0);
    std::vector<int> lineEnd(grid.rows.size(), -1);  // after the texts of the columns done so far
    for (int col = 0; col < grid.columns; ++col) {
        // Columns from left to right: a column moves by what its texts need
        // past the texts before them on their lines.
        int& move = shift[size_t(col)];
        for (size_t r = 0; r < grid.rows.size(); ++r)
            for (size_t i = 0; i < placed[r].size(); ++i)
                if (grid.rows[r].cells[i].column == col && lineEnd[r] >= 0)
                    move = std::max(move, lineEnd[r] + 1 - placed[r][i].start);
        for (size_t r = 0; r < grid.rows.size(); ++r)
            for (size_t i = 0; i < placed[r].size(); ++i)
                if (grid.rows[r].cells[i].column == col)
                    lineEnd[r] = std::max(lineEnd[r], placed[r][i].end + move);
    }

    QString out;
    int page = 0;
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        for (; page < grid.rows[r].page; ++page) out += u'\f';
        QString line;
        for (size_t i = 0; i < placed[r].size(); ++i) {
            const Placed& p = placed[r][i];
            int start = p.start + shift[size_t(grid.rows[r].cells[i].column)];
            // Two texts of one column on one line: the second follows.
            if (!line.isEmpty()) start = std::max(start, int(line.size()) + 1);
            line += QString(start - int(line.size()), u' ') + p.text;
        }
        out += line + u'\n';
    }
    return out;
}

}  // namespace report
