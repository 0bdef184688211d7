#pragma once
// Batch moves: the rows of a source dataset written into a table of another
// database, as the refreshes from the back office and the contact upload
// use them.
//
// Modes:
//  - Append: every source row is inserted;
//  - Update: a source row changes the target row with the same key; rows
//    without a match are skipped;
//  - AppendUpdate: as Update, and rows without a match are inserted;
//  - Copy: the target's rows are replaced by the source's. A local (SQLite)
//    table is dropped and created again with the source's columns, so new
//    back-office columns arrive with it; a Firebird table keeps its
//    definition and loses its old rows.
// Columns go by name: a column map names source and target columns in
// pairs; without one, every source column the target has (Copy: every
// source column) is written. The key of Update and AppendUpdate is the
// target table's primary key.
//
// A move is atomic unless told otherwise: without a transaction open on the
// target it runs in one of its own, which commits at the end and rolls back
// on any failure, so a failed copy leaves the old table whole. Inside the
// caller's transaction it joins it and leaves commit or rollback to the
// caller (the refresh empties a table and refills it in one transaction).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Dataset;
class Tposmodule;
namespace db {
class Connection;
}

namespace batch {

enum class Mode { Append, Update, AppendUpdate, Copy };

struct ColumnMap {
    QString source;
    QString target;
};

struct Options {
    Mode mode = Mode::Append;
    QList<ColumnMap> columns;    // empty: by name
    bool abortOnProblem = true;  // a refused row ends the move; else it is counted and skipped
    bool atomic = true;          // false: each row commits by itself (rows before a failure stay)
};

struct Result {
    int read = 0;      // source rows walked
    int written = 0;   // rows inserted or updated
    int problems = 0;  // rows refused while not aborting
    QStringList problemMessages;
};

// Moves the rows of `source` (opened when closed, walked from its first row
// and left on its last) into `table` on `target`. Throws db::Error or
// DatasetError when the move fails; nothing of a failed atomic move stays.
Result move(Dataset& source, db::Connection& target, const QString& table, const Options& options);

// The same column list for several maps: each name to the column of the same name.
QList<ColumnMap> sameNames(const QStringList& names);

// --- the till's copy pairs -------------------------------------------------

// Where a copy pair reads or writes.
enum class End { Server, Pos, Local };

struct CopyPair {
    QString move;    // "bmsub"
    QString source;  // "fromsub"
    End from = End::Server;
    QStringList sql;     // the source query's lines
    QString sourceFile;  // for a local source: its table file
    Options options;
    QString target;  // the target dataset's name ("tosub")
    End to = End::Local;
    QString targetTable;  // a table on pos or server, or a local table file ("sub.db")
    // Runs before the source opens (filters, parameters, patches).
    std::function<void(Tposmodule&, Dataset&)> beforeOpen;
};

// The fourteen copy pairs, in the order the data module lists them.
const std::vector<CopyPair>& copyPairs();
// The pair of a move ("bmsub"); throws std::out_of_range for an unknown name.
const CopyPair& copyPair(const QString& move);

// The source dataset of a pair, on the module's connection, with its
// before-open event; not opened.
std::unique_ptr<Dataset> makeSource(Tposmodule& m, const CopyPair& pair);

// Runs a pair: opens a fresh source (or walks `source` when given) and moves
// it into the pair's target on the module's connections. A missing local
// target file is created. Throws as move() does.
Result run(Tposmodule& m, const QString& move, Dataset* source = nullptr);

}  // namespace batch
