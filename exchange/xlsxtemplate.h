#pragma once
// Reads one sheet of an Excel workbook (Office Open XML, ".xlsx") as a layout to fill: every
// cell's value (text or number), its number format and whether it is bold, and the columns'
// widths. Only what a layout needs; formulas give their last computed value.
//
// The workbook is a zip archive of XML parts: the central directory names the parts, each is
// stored or deflated (raw zlib streams); workbook.xml names the sheets, its relations give the
// sheet's part, sharedStrings.xml holds the texts and styles.xml the formats.

#include <QList>
#include <QMap>
#include <QString>

#include "platform/outcome.h"

namespace xlsx {

struct Cell {
    int row = 0;   // from 0
    int col = 0;   // from 0
    QString text;  // a text cell's text
    bool isNumber = false;
    double number = 0;
    int numFmtId = 0;   // the format's number: below 164 one of the workbook format's own
    QString numFormat;  // the format's code for a number from 164 ("0.00##")
    bool bold = false;
};

struct Sheet {
    QList<Cell> cells;            // row by row, left to right
    QMap<int, double> colWidths;  // column (from 0) -> width in characters
};

// Reads `sheetName` of the workbook at `path`. Fails, saying why, when the file is no
// workbook this reader understands or has no sheet of that name.
Outcome readSheet(const QString& path, const QString& sheetName, Sheet* out);

}  // namespace xlsx
