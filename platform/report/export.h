#pragma once
// Exports of a prepared report from the preview: PDF, HTML, an Excel
// workbook (.xlsx, written with libxlsxwriter), CSV (";" between fields),
// plain text and pictures (one PNG per page). Each is a plain function of
// the prepared pages; the preview window only asks for the file name.
//
// The text exports lay the report's texts out as rows and columns (see
// textgrid.h): a row for each printed line, a column for each place texts
// are aligned to.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/report/render.h"

namespace report {

enum class ExportFormat { Pdf, Html, Xlsx, Csv, Text, Png };

struct ExportFormatInfo {
    ExportFormat format;
    QString caption;  // "Excel workbook (.xlsx)"
    QString suffix;   // "xlsx": the file's extension always agrees with the format
    QString filter;   // for a file dialog
};

// Every export the preview offers, in the order of its menu.
const std::vector<ExportFormatInfo>& exportFormats();
const ExportFormatInfo& exportFormatInfo(ExportFormat format);

// Whether the format holds the report's cells (workbook, CSV, plain text)
// rather than pictures of its pages: those are written from the report laid
// out on its own page (Report::preparedOnDesign()), whatever the paper.
bool exportsCells(ExportFormat format);

// `file` with the format's extension, added when it has another or none.
QString withExportSuffix(const QString& file, ExportFormat format);

struct ExportResult {
    bool ok = false;
    QString error;      // why nothing was written
    QStringList files;  // what was written
    explicit operator bool() const { return ok; }
};

// Writes the report as `format` to `file` (its extension made to agree).
// Pictures: a report of one page goes to `file`, a longer one to
// <name>-1.png, <name>-2.png ... beside it. An empty report writes nothing
// and fails. A file is replaced only once its new content is whole; a new
// file gets the mode the umask leaves.
ExportResult exportReport(const PreparedReport& report, ExportFormat format, const QString& file,
                          const QString& title);

// The files exportReport() writes for `file`, in order (none for an empty
// report): what to ask about before replacing any.
QStringList exportFiles(const PreparedReport& report, ExportFormat format, const QString& file);

// The content of the text exports, for the functions above.
QByteArray csvText(const PreparedReport& report);  // UTF-8, CRLF line ends
QString plainText(const PreparedReport& report);   // pages parted by a form feed
QByteArray htmlText(const PreparedReport& report, const QString& title);
// A page as a picture, white, at `dotsPerInch`.
QImage pageImage(const PreparedPage& page, double dotsPerInch);
bool writeXlsx(const PreparedReport& report, const QString& file, QString* error);

}  // namespace report
