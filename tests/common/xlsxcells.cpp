/*
 * Reads a workbook by running an embedded Python script under /usr/bin/python3 with openpyxl and
 * parsing the JSON it prints. Both public functions go through read, each running the script once;
 * xlsxSheets passes an empty sheet name and uses only the list of names.
 */
#include "xlsxcells.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace {

// The script takes the file as its first argument and the sheet as its second; a sheet not in the
// workbook leaves the rows empty while the sheet names are still listed.
const char* kScript = R"(
import datetime, json, sys, openpyxl
book = openpyxl.load_workbook(open(sys.argv[1], 'rb'))
def cell(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    if isinstance(v, datetime.timedelta):
        return str(v)
    return v
out = {'sheets': book.sheetnames, 'rows': []}
if sys.argv[2] in book.sheetnames:
    out['rows'] = [[cell(c) for c in row] for row in book[sys.argv[2]].iter_rows(values_only=True)]
print(json.dumps(out))
)";

QJsonObject read(const QString& path, const QString& sheet, QString* error) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(kScript), path, sheet});
    // A run longer than 30 seconds or one with a nonzero exit fills error with the script's error
    // output followed by QProcess's error text, and gives an empty object; output that is not a
    // JSON object also gives an empty object, with no error text.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        if (error) *error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

}  // namespace

QJsonArray xlsxRows(const QString& path, const QString& sheet, QString* error) {
    return read(path, sheet, error).value(QStringLiteral("rows")).toArray();
}

QStringList xlsxSheets(const QString& path) {
    QStringList names;
    for (const QJsonValue& v : read(path, QString(), nullptr).value(QStringLiteral("sheets")).toArray())
        names << v.toString();
    return names;
}
