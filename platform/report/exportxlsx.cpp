// The spreadsheet export: an Excel workbook (.xlsx) written with
// libxlsxwriter, one row for each printed line of the report, one column for
// each place where its texts start.

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "platform/report/export.h"
#include "platform/report/textgrid.h"

namespace report {

namespace {

// A figure as the till prints money and quantities ("1,234.50", "-2.000")
// becomes a number in its cell, shown with the same decimals, so that the
// sheet can add it up. Texts without a decimal point (codes, numbers of
// bills, barcodes) stay texts, their leading zeros kept. The cell holds a
// binary floating-point number: that is the workbook's own format.
struct Figure {
    double value = 0;
    QString format;  // "#,##0.00"
};

std::optional<Figure> figureOf(const QString& text) {
    static const QRegularExpression figure(QStringLiteral("^-?(\\d{1,3}(,\\d{3})+|\\d+)\\.(\\d+)$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = figure.match(t);
    if (!m.hasMatch() || t.size() > 20) return std::nullopt;
    QString digits = t;
    digits.remove(u',');
    bool ok = false;
    const double v = digits.toDouble(&ok);
    if (!ok) return std::nullopt;
    const QString whole = m.captured(2).isEmpty() ? QStringLiteral("0") : QStringLiteral("#,##0");
    return Figure{v, whole + u'.' + QString(m.captured(3).size(), u'0')};
}

}  // namespace

bool writeXlsx(const PreparedReport& report, const QString& file, QString* error) {
    const TextGrid grid = textGrid(report);
    if (grid.columns > LXW_COL_MAX || grid.rows.size() > size_t(LXW_ROW_MAX)) {
        *error = QStringLiteral("the report is too large for a sheet");
        return false;
    }
    // Written beside the file under a temporary name, and given the file's
    // name only when the workbook is whole.
    QTemporaryFile temp(QDir(QFileInfo(file).absolutePath()).filePath(QStringLiteral(".export-XXXXXX.xlsx")));
    if (!temp.open()) {
        *error = QStringLiteral("cannot write %1: %2").arg(file, temp.errorString());
        return false;
    }
    temp.close();
    const QByteArray tempName = QFile::encodeName(temp.fileName());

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
    if (std::rename(tempName.constData(), QFile::encodeName(file).constData()) != 0) {
        *error =
            QStringLiteral("cannot write %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    temp.setAutoRemove(false);  // it has the file's name now
    return true;
}

}  // namespace report
