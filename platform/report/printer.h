#pragma once
// Printers: a prepared report goes, without any dialog, to
//  - a CUPS printer by its name, as a PDF job: the print is done when CUPS
//    accepted the job (a queue that rejects jobs gives a failed print);
//  - the system's default printer for "Default" or an empty name;
//  - a folder, when the name is a path ("/srv/till/printed", "C:\printed",
//    "printed/KITCHEN"): each copy becomes a PDF file there, named
//    <document>-<yyyyMMdd-HHmmss>-<n>.pdf, never overwriting another.

#include <QString>
#include <QStringList>

#include "platform/report/render.h"

namespace report {

struct PrintResult {
    bool ok = false;
    QString printer;    // the printer name as the caller gave it
    QString error;      // why nothing (or not everything) was printed, naming the printer
    QStringList files;  // the PDF files a folder printer received
    explicit operator bool() const { return ok; }
};

// A printer name that stands for a folder: it holds a slash or a backslash
// (CUPS printer names never do).
bool isFolderPrinter(const QString& name);
// The folder such a name stands for on this machine.
QString printerFolder(const QString& name);
// "Default" and "" are the system's default printer; "" when none is set up.
QString systemPrinterName(const QString& name);

// The print queues CUPS offers this till, by name, sorted; empty when CUPS
// has none or cannot be reached.
QStringList installedPrinters();

// What "Print..." offers: the CUPS queues, then the folder printers the
// till's settings name, then the report's own printer when it is a folder
// that neither lists. `current` is the entry the report would print on
// ("Default" and "" stand for `defaultQueue`), -1 when none is.
struct PrinterChoices {
    QStringList names;
    int current = -1;
};
PrinterChoices printerChoices(const QStringList& queues, const QStringList& settingsPrinters,
                              const QString& reportPrinter, const QString& defaultQueue);

// Prints `copies` copies of the report on `printerName`. An empty report
// prints nothing and succeeds.
PrintResult printReport(const PreparedReport& report, const QString& printerName, int copies,
                        const QString& documentName);

// Writes the report to one PDF file.
bool writePdf(const PreparedReport& report, const QString& file, const QString& title, QString* error);

}  // namespace report
