#pragma once
// The sales sheet for the outside organisation: the till's line history (ITEMS3) of a date
// range that was not sent yet, as an Excel workbook (Office Open XML, written with
// libxlsxwriter) laid out by the template "items3.xlsx", uploaded to the organisation's own
// FTP account. The lines sent are flagged PRN = 'FTP'; "Open Quarter" clears the flag of a
// range so its lines go out again.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "exchange/ftpclient.h"
#include "platform/outcome.h"

class Tposmodule;

namespace salessheet {

inline const QString kEmpty = QStringLiteral("Data Is Empty!!!");
inline const QString kWriteError = QStringLiteral("Error to Write Excel File!!");
// The workbook's sheet, and the title the shipped template puts on its first row.
inline const QString kSheet = QStringLiteral("Quenmar");
inline const QString kTitle = QStringLiteral("Sales");
// The sheet's layout: its sheet kSheet as it should look, with one row whose cells name the
// fields of a line in brackets ("[ITEM]", "[TOTAL]", "[CRADNO]", "[ftime]"). That row is written
// once for every line, with each named cell's number format; every other cell stays as it is,
// and the rows below the line row move down below the lines. Found as report templates are:
// the working folder first, then beside the program.
inline const QString kTemplate = QStringLiteral("items3.xlsx");

// The organisation's fixed account; its host and port may be set in till.conf
// (sheet_ftp_host, sheet_ftp_port).
ftp::Account outsideAccount();

// The sheet's name: the till's name, "_", the last day as yyyyMMdd, "_", the time as HHmm.
QString sheetName(const QString& cashName, const QDate& to, const QDateTime& now);
// The sheet's file name: the name and ".xlsx", the extension of the format inside.
QString sheetFile(const QString& name);
// The template the sheet is filled from; "" when there is none.
QString templatePath();
// The template "design excel" opens: the working folder's own copy, made from the shipped one
// the first time, so that the till's layout survives an update of the program.
Outcome designTemplate(QString* path);

// Writes the lines of the range not yet sent (PRN other than 'FTP', or none) into a workbook
// at `path`, laid out by the template: each line's ITEMS3 columns and CRADNO, WPHONE, FAX of
// its contact (back-office CONTACTLIST), its time (ftime) and the second currency's rate
// (currvallc), where the template names them. `ids` receives the lines written.
// Refused with "Data Is Empty!!!" when there is none; the file is then not written.
Outcome writeSheet(Tposmodule& m, const QDate& from, const QDate& to, const QString& path,
                   QList<qint64>* ids = nullptr);

// The whole sales sheet, in one transaction of the till's database: takes the unsent lines
// of the range, writes them in the working folder as sheetFile(sheetName(...)), uploads it
// under the same name to `account` (no folder change) and flags exactly those lines as sent.
// Nothing is uploaded when the sheet could not be made, and nothing flagged when the upload
// failed. Lines another till's sheet holds are waited for a few seconds; still held, the
// sheet is refused whole, so no line goes out twice.
Outcome exportSheet(Tposmodule& m, const QDate& from, const QDate& to, const ftp::Account& account,
                    const QDateTime& now, QString* path = nullptr, const ftp::Progress& progress = {},
                    const ftp::Runner& run = {});

// "Open Quarter": the lines of the range go into the next sheet again (PRN = '0').
Outcome openQuarter(Tposmodule& m, const QDate& from, const QDate& to);

}  // namespace salessheet
