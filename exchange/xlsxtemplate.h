#pragma once
// Reads one sheet of an Excel workbook (Office Open XML, ".xlsx") as a layout to fill: every
// cell's value (text or number), its number format and whether it is bold, and the columns'
// widths. Only what a layout needs; formulas give their last computed value.
//
// The workbook is a zip archive of XML parts, read with libzip: workbook.xml names the sheets,
// its relations give the sheet's part, sharedStrings.xml holds the texts and styles.xml the
// formats. A workbook is only a template when it stays within what a layout needs, counted as
// it is read: a regular file of at most 16 MB and 10,000 parts, consistent (each entry as its
// directory says, no two parts of one name), each part unpacking to at most 16 MB (and to the
// size its entry claims), with no document type declaration, elements nested at most 64 deep
// with at most 256 attributes each, at most 16,384 columns and 1,048,576 rows (the format's
// own), at most 16,384 column ranges covering at most 16,384 columns together, a cell's text and an
// attribute's value of at most 32,767 characters (the format's own) and at most 100,000 cells.
// Past one of these it is refused, saying which.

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
