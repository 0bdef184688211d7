#pragma once
// A workbook read back as a spreadsheet program reads it: the cells of one sheet, through
// openpyxl (/usr/bin/python3), by the file's content whatever its name. Numbers come as
// doubles, texts as strings, dates and times in ISO form ("2024-03-05T00:00:00", "13:45:10"),
// empty cells as null.

#include <QJsonArray>
#include <QString>

// The rows of `sheet` in `path`, each a JSON array of its cells. `error` (when not null)
// receives why the file could not be read; the rows are then empty.
QJsonArray xlsxRows(const QString& path, const QString& sheet, QString* error = nullptr);
// The names of the workbook's sheets, in order (empty when it cannot be read).
QStringList xlsxSheets(const QString& path);
