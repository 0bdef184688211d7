#pragma once
// Printed documents read back: the text of a PDF file as pdftotext lays it
// out, normalised to NFKC (ligatures and Arabic presentation forms become
// plain letters), and a page turned into a PNG picture.

#include <QString>
#include <QStringList>

// The text of `pdf` ("" when it cannot be read).
QString pdfText(const QString& pdf);
// The PDF files of a folder printer, oldest name first.
QStringList pdfFiles(const QString& folder);
// Renders the first page of `pdf` to `png` at `dpi`. False when it fails.
bool pdfToPng(const QString& pdf, const QString& png, int dpi = 150);
