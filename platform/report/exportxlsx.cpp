// The spreadsheet export: an Excel workbook (.xlsx) written with
// libxlsxwriter, one row for each printed line of the report, one column for
// each place its texts are aligned to (see textgrid.h).

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <optional>

#include "platform/report/export.h"
#include "platform/report/textgrid.h"

namespace report {

namespace {

// A figure as the till prints money and quantities ("1,234.50", "-2.000",
// "3", "1,200") becomes a number in its cell, shown with the same decimals,
// so that the sheet can add a column up. Digits that are a code rather than
// an amount stay texts: a leading zero ("00123", a phone number) or more
// digits than a binary floating-point number holds exactly (a long
// barcode). The cell holds a binary floating-point number: that is the
// workbook's own format.
struct Figure {
    double value = 0;
    QString format;  // "#,##0.00", "0"
};

constexpr int kExactDigits = 15;

std::optional<Figure> figureOf(const QString& text) {
    static const QRegularExpression figure(
        QStringLiteral("^-?((?:[1-9]\\d{0,2}(?:,\\d{3})+)|(?:[1-9]\\d*)|0)(?:\\.(\\d+))?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = figure.match(t);
    if (!m.hasMatch()) return std::nullopt;
    QString digits = t;
    digits.remove(u',');
    if (std::count_if(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }) > kExactDigits)
        return std::nullopt;
    bool ok = false;
    const double v = digits.toDouble(&ok);
    if (!ok) return std::nullopt;
    const QString whole = m.captured(1).contains(u',') ? QStringLiteral("#,##0") : QStringLiteral("0");
    const QString decimals = m.captured(2);
    return Figure{v, decimals.isEmpty() ? whole : whole + u'.' + QString(decimals.size(), u'0')};
}

}  // namespace

bool writeXlsx(const PreparedReport& report, const QString& file, QString* error) {
    const TextGrid grid = textGrid(report);
    if (grid.columns > LXW_COL_MAX || grid.rows.size() > size_t(LXW_ROW_MAX)) {
        *error = QStringLiteral("the report is too large for a sheet");
        return false;
    }
    // libxlsxwriter writes only to a file of its own: the workbook is made in
    // a private folder and then saved as the other exports are saved (the
    // mode of a new file as the umask says, the file replaced only by a whole
    // workbook).
    QTemporaryDir work;
    if (!work.isValid()) {
        *error = QStringLiteral("cannot write %1: no temporary folder: %2").arg(file, work.errorString());
        return false;
    }
    const QString tempFile = work.filePath(QStringLiteral("report.xlsx"));
    const QByteArray tempName = QFile::encodeName(tempFile);

    lxw_workbook* book = workbook_new(tempName.constData());
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book, "Report") : nullptr;
    if (!sheet) {
        if (book) workbook_close(book);
        *error = QStringLiteral("cannot write %1").arg(file);
        return false;
    }
    std::map<QString, lxw_format*> formats;
    std::vector<int> widths(size_t(grid.columns), 0);
    lxw_error failed = LXW_NO_ERROR;
    for (size_t r = 0; r < grid.rows.size() && failed == LXW_NO_ERROR; ++r) {
        // Two texts starting in one column share its cell.
        std::map<int, QString> cells;
        for (const GridCell& c : grid.rows[r].cells) {
            QString& cell = cells[c.column];
            cell = cell.isEmpty() ? c.text : cell + u' ' + c.text;
        }
        for (const auto& [column, text] : cells) {
            widths[size_t(column)] = std::max(widths[size_t(column)], int(text.size()));
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(column);
            if (const std::optional<Figure> f = figureOf(text)) {
                lxw_format*& format = formats[f->format];
                if (!format) {
                    format = workbook_add_format(book);
                    format_set_num_format(format, f->format.toUtf8().constData());
                }
                failed = worksheet_write_number(sheet, row, col, f->value, format);
            } else {
                failed = worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr);
            }
            if (failed != LXW_NO_ERROR) break;
        }
    }
    for (int c = 0; c < grid.columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[size_t(c)] + 2, 4, 60),
                             nullptr);
    const lxw_error closed = workbook_close(book);
    if (failed == LXW_NO_ERROR) failed = closed;
    if (failed != LXW_NO_ERROR) {
        *error = QStringLiteral("cannot write %1: %2").arg(file, QString::fromUtf8(lxw_strerror(failed)));
        return false;
    }
    QFile made(tempFile);
    if (!made.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(file, made.errorString());
        return false;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(made.readAll()) != made.size() || !out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

}  // namespace report
