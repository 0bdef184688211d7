#pragma once
// The till's export and import through archive files: the posted sales of a date range go
// out as Paradox tables in one archive; an archive from the back office brings the local
// tables the till works from. Callable without the window.

#include <QDate>
#include <QString>

#include "platform/outcome.h"

class TBackupFile;
class Tposmodule;

namespace impexp {

// The folder of the till's export tables: "export" in the working folder.
QString exportFolder();

// The export archive: `folder` (as the user gave it, Windows or local), "\", the till code,
// the day as ddMMyyyy and ".bsz", as a path on this machine.
QString exportArchiveName(const QString& folder, const QString& tillCode, const QDate& day);

// The folder the export window offers: the first line of dpath.txt in the working folder, or
// "d:\data" when that cannot be read.
QString defaultArchiveFolder();

struct ExportRequest {
    QDate from, to;
    bool oneByOne = true;   // also the lines one by one (ITEMS2.db)
    QString archiveFolder;  // where the archive goes
    // Every posting row not exported yet, whatever its date, instead of the range (the
    // end-of-day export: a day whose export failed goes with the next one).
    bool pendingOnly = false;
};

// Empties the export folder, writes INVOICE.db and ITEMS.db (and ITEMS2.db one by one) from
// the posted sales of the range, and packs the folder's tables into the export archive.
// Nothing is packed when a table cannot be written: the outcome then says "Error to export..".
// The posting rows of a written archive are recorded as exported (EXPORTEDPOSTINGS); the
// tables are read in one snapshot, so the lines match their rows.
// `exportedRows` receives the number of posting rows and lines written (0: the archive holds
// empty tables).
Outcome exportSales(Tposmodule& m, TBackupFile& back, const ExportRequest& request,
                    QString* archivePath = nullptr, int* exportedRows = nullptr);

// Restores `archive` into a staging folder and, only once that succeeded, puts every table it
// held in place of the local one (Paradox tables become the till's local tables). The data
// module's local datasets are closed first. A local table the archive does not bring stays.
Outcome importTables(Tposmodule& m, TBackupFile& back, const QString& archive);

}  // namespace impexp
