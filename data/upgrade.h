#pragma once
// The schema upgrade: brings an older till's POS database and its back-office
// database up to the columns, tables, keys, indexes, procedures and triggers
// the program uses. Every statement may already have been applied, so each
// runs on its own and its error is ignored; statements of one group form a
// chain, where the first failure skips the rest of the group.
//
// The objects the upgrade creates are taken from the same schema scripts that
// create a fresh database, so a fresh database and an upgraded one agree.

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Connection;
}

namespace upgrade {

enum class Target { Pos, Server };

struct Group {
    Target target = Target::Pos;
    QStringList chain;  // run in order until the first failure
};

// Every group of the run, in order.
std::vector<Group> groups();

struct Report {
    int done = 0;     // statements that ran
    int failed = 0;   // statements that failed (already applied, or impossible)
    int skipped = 0;  // statements left out after a failure in their chain
};

// The settings-table patches the start-up applies to the POS database, a
// small part of the run.
std::vector<Group> settingsPatches();

// Runs the groups on `pos` and, when it is given, `server` (without one, the
// back office's statements count as failed).
Report run(db::Connection& pos, db::Connection* server);

// Runs one chain, each statement committed on its own. Returns how many ran.
int runChain(db::Connection& c, const QStringList& chain, Report* report = nullptr);

// The procedure ERESTORE (rebuilds posting rows of INVOICE2 and ITEMS2 from
// the history ITEMS3 between two dates) and its creation or replacement,
// errors ignored: true when it was written now.
QString restoreProcedure();
bool createRestoreProcedure(db::Connection& pos);

// The posting procedure's definition (CREATE OR ALTER), empty while the
// schema holds none. Replacing it in one statement never leaves the database
// without it, as a drop followed by a failed create would.
QString postingProcedure();
// The bill totals procedure's definition (CREATE OR ALTER).
QString billTotalsProcedure();
// Re-creates the posting procedure when there is a definition; errors are
// ignored (false).
bool recreatePostingProcedure(db::Connection& pos);

// Replaces the posting, bill totals and restore procedures of an existing
// database whose stored text differs from this program's (a database made
// by an older program keeps its old procedures otherwise); errors are
// logged. Returns how many were replaced.
int refreshProcedures(db::Connection& pos);

// The CREATE statement of `name` (a table, procedure, trigger, exception) in
// a schema script; empty when the script has none.
QString definition(const QString& script, const QString& kind, const QString& name);

}  // namespace upgrade
