#pragma once
// The till's database schema: the POS database, the back-office database and
// the local SQLite tables, created from the SQL scripts in data/schema/ that
// are compiled into the program.
//
// A script is a list of statements, each ended by a line that holds only
// "^" (PSQL bodies keep their own ";"). Comment lines before a statement are
// dropped; comments inside it stay.

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace schema {

// The scripts as compiled into the program.
QString posScript();
QString backOfficeScript();
QString localScript();

// The statements of a script, in order, without their terminator lines.
QStringList statements(const QString& scriptText);

// Runs every statement of a script, each committed on its own. The first
// failing statement stops the run with its db::Error.
void runScript(db::Connection& connection, const QString& scriptText);

// Creates the Firebird file of a till's POS database (it must not exist), its
// schema and its starting rows: the NEXTC counter, the settings row (ID 1)
// and the currencies 1 (local) and 2 (second currency, rate 1).
void createPosDatabase(const QString& path);

// Creates a back-office database file with its schema, its settings row and
// the two currencies.
void createBackOfficeDatabase(const QString& path);

// The file of each local table, in the order of the script: "user_.db",
// "sub.db", "CONTACTLIST.db", ... The table inside has the file's stem as its
// name.
QStringList localTableFiles();

// Creates the local tables in `folder`, one SQLite file per table. A table
// whose file already holds it is left as it is; a file is matched without
// regard to case ("USER_.db" is "user_.db").
void createLocalTables(const QString& folder);

}  // namespace schema
