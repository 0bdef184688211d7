// Speed of the end of day on a day of 2,000 bills and 20,000 lines: the Z
// close (recompute, checks and the posting, without printing) on the
// embedded engine (goal: 2 s), and the transfer of that day to back offices
// on a Firebird server on 127.0.0.1 (goal: 5 s).

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "backoffice/transfer.h"
#include "backoffice/zedclose.h"
#include "benchtill.h"
#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "data/schema.h"
#include "data/upgrade.h"
#include "fbserver.h"
#include "scripteddialogs.h"
#include "tilltestfolder.h"

namespace {

// Times two end-of-day steps on a day of 2,000 bills of 10 lines. BM_ZClose2000Bills builds a
// fresh till on each iteration, fills the day and times only zed::run with no Z report. The
// configuration turns off the transfer, export and FTP hooks, so the run ends once the posting is
// done. BM_Transfer2000Bills starts a Firebird test server and points the till's back offices at
// copies of their databases. It posts the day once through DOEMPTY and keeps copies of the posted
// tables, which reset() puts back before each timed backoffice::transferToServer.
constexpr int kBills = 2000;
constexpr int kLinesPerBill = 10;

// Items of both back offices and one outside STOCK, in three accounts.
void fillDay(Tposmodule& m) {
    db::Connection& c = m.pos();
    // Clears every bill the till folder came with, so the day holds only the 2,000 bills made
    // here.
    c.exec(QStringLiteral("delete from currfac"));
    // All 22,000 inserts go in one transaction.
    db::inTransaction(c, [&] {
        // E1 and E2 are put in STOCK whatever the folder holds; E3 is never inserted, which makes
        // it the item outside STOCK.
        c.exec(
            QStringLiteral("update or insert into stock (item, descr1, yesno) values ('E1', 'Main', 'ALL') "
                           "matching (item)"));
        c.exec(
            QStringLiteral("update or insert into stock (item, descr1, yesno) values ('E2', 'Second', 'NOM') "
                           "matching (item)"));
        auto bill = c.prepare(QStringLiteral(
            "insert into currfac (id, iactive, tableno, sid, discount) values (?, ?, 'Take Away', ?, ?)"));
        auto line = c.prepare(QStringLiteral(
            "insert into items (id, currfac, item, descr, qty, pack, price, allqty, total, vatamount) "
            "values (?, ?, ?, ?, ?, 1, ?, ?, ?, ?)"));
        static const char* const items[] = {"E1", "E2", "E3"};
        static const char* const accounts[] = {"5301001", "5301002", "4110001"};
        for (int b = 0; b < kBills; ++b) {
            const int id = m.GETNEXTC();
            // Accounts cycle over three values by bill number, and every fifth bill (0, 5, 10, …),
            // 400 in all, gets a discount of 1.
            bill->bindAll({id, QStringLiteral("False"), QString::fromLatin1(accounts[b % 3]),
                           Money::fromInt(b % 5 == 0 ? 1 : 0)});
            bill->execute();
            bill->reset();
            for (int l = 0; l < kLinesPerBill; ++l) {
                const Money qty = Money::fromInt(1 + l % 3);
                const Money price = Money::fromInt(1000 + 250 * (l % 7));
                // Example for l = 4: qty 2, price 2000, total 4000, vatamount 400; allqty equals
                // qty.
                line->bindAll({m.GETITEMS(), id, QString::fromLatin1(items[l % 3]),
                               QStringLiteral("Bench line"), qty, price, qty, qty * price,
                               (qty * price) / Money::fromInt(10)});
                line->execute();
                line->reset();
            }
        }
    });
}

struct CloseTill {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> m;
    // zed::run opens this users dataset itself and closes it again before the posting.
    Dataset users{QStringLiteral("touser")};
    CloseTill() {
        m = bench::startTill(dialogs);
        users.setTableName(QStringLiteral("user_"));
        // Turns off the transfer, the till export and the FTP exchange, so zed::run has nothing to
        // hand over to after the posting; CONFIGS is reopened so the till reads the new values.
        m->pos().exec(
            QStringLiteral("update configs set trserver = 'False', extyesno = 'NO', ftpauto = 'NONE'"));
        m->CONFIGS->close();
        m->CONFIGS->open();
    }
};

void BM_ZClose2000Bills(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh till for each iteration, so every close posts one new day; building the till and
        // filling the day stay outside the timing.
        auto t = std::make_unique<CloseTill>();
        fillDay(*t->m);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const zed::Result r = zed::run(*t->m, t->users, nullptr);
        const double elapsed = clock.nsecsElapsed() / 1e6;
        state.PauseTiming();
        ms.push_back(elapsed);
        // Manual time in seconds, taken from the clock around zed::run alone, so the paused work
        // never counts.
        state.SetIterationTime(elapsed / 1000);
        // The posted lines table must hold at least all 20,000 lines of the day.
        if (r != zed::Result::Closed ||
            t->m->pos().scalar(QStringLiteral("select count(*) from items2")).toInt() <
                kBills * kLinesPerBill)
            state.SkipWithError("the day was not posted");
        // The till is destroyed while the timer is paused, so its teardown is not timed.
        t.reset();
        state.ResumeTiming();
    }
    bench::reportTimes(state, ms);
    state.SetLabel("zed close, 2,000 bills / 20,000 lines, embedded (goal 2 s)");
}
BENCHMARK(BM_ZClose2000Bills)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A till whose back offices are on a Firebird server on 127.0.0.1, with one
// posted day kept aside so that every run sends the same day.
struct TransferTill {
    TillTestFolder folder;
    FbTestServer server;
    QTemporaryDir shared;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> m;
    TransferTill() {
        server.setPassword(QString::fromLatin1(kDatabasePassword));
        if (!server.start()) throw std::runtime_error(server.errorString().toStdString());
        // Each ip file's first line names a local database. That database is copied into the
        // shared folder, and the file is rewritten with the server's connection string to the
        // copy, so the till reaches its back offices through the server.
        for (const char* f : {"ip.txt", "ipm.txt"}) {
            QFile in(folder.file(QString::fromLatin1(f)));
            if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("no ip file");
            const QString local = QString::fromUtf8(in.readLine()).trimmed();
            in.close();
            const QString copy = shared.filePath(QFileInfo(local).fileName());
            QFile::copy(local, copy);
            QFile out(folder.file(QString::fromLatin1(f)));
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(server.connectionString(copy).toUtf8() + "\r\n");
        }
        m = bench::startTill(dialogs);
        fillDay(*m);
        db::Connection& pos = m->pos();
        // Posts the day once, so INVOICE2 and ITEMS2 hold what each run sends.
        pos.exec(QStringLiteral("execute procedure DOEMPTY"));
        // Copies of the posting tables, to put the day back before each run.
        for (const char* table : {"INVOICE2", "ITEMS2"}) {
            // Takes each table's definition from the schema script and renames both the table and
            // its primary-key constraint, so the copy does not clash with the original.
            QString create =
                upgrade::definition(schema::posScript(), QStringLiteral("TABLE"), QString::fromLatin1(table));
            create.replace(QStringLiteral("CREATE TABLE %1").arg(QString::fromLatin1(table)),
                           QStringLiteral("CREATE TABLE KEEP%1").arg(QString::fromLatin1(table)));
            create.replace(QStringLiteral("%1PRIMARYKEY1").arg(QString::fromLatin1(table)),
                           QStringLiteral("KEEP%1PRIMARYKEY1").arg(QString::fromLatin1(table)));
            pos.exec(create);
            pos.exec(QStringLiteral("insert into KEEP%1 select * from %1").arg(QString::fromLatin1(table)));
        }
    }
    // The posted day back on the till, the back offices empty.
    void reset() {
        db::Connection& pos = m->pos();
        db::inTransaction(pos, [&] {
            pos.exec(QStringLiteral("delete from items2"));
            pos.exec(QStringLiteral("delete from invoice2"));
            pos.exec(QStringLiteral("insert into invoice2 select * from keepinvoice2"));
            pos.exec(QStringLiteral("insert into items2 select * from keepitems2"));
        });
        // Both back offices are emptied of the tables the transfer fills, so every run starts from
        // the same state.
        for (db::Connection* office : {&m->server(), &m->server2()}) {
            db::inTransaction(*office, [&] {
                for (const char* table : {"ALLITEM", "ITEMS", "ITEMS2", "INVOICE", "TILLDOINV"})
                    office->exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
            });
        }
    }
};

void BM_Transfer2000Bills(benchmark::State& state) {
    // Kept across iterations, so the server starts and the day is posted only once.
    TransferTill& t = bench::kept<TransferTill>();
    backoffice::ensureProcessedTable(t.m->server());
    backoffice::ensureProcessedTable(t.m->server2());
    // Counted from the kept copy, since ITEMS2 on the till is emptied by each transfer.
    const int64_t lines = t.m->pos().scalar(QStringLiteral("select count(*) from keepitems2")).toInt();
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const Outcome o = backoffice::transferToServer(*t.m);
        const double elapsed = clock.nsecsElapsed() / 1e6;
        state.PauseTiming();
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
        if (!o.ok())
            state.SkipWithError(qPrintable(o.text()));
        else if (t.m->server().scalar(QStringLiteral("select count(*) from items2")).toInt() == 0 ||
                 t.m->pos().scalar(QStringLiteral("select count(*) from items2")).toInt() != 0)
            state.SkipWithError("the day did not move");
        state.ResumeTiming();
    }
    bench::reportTimes(state, ms);
    state.counters["posted_lines"] = double(lines);
    state.SetLabel("transfer of that day to back offices on 127.0.0.1 (goal 5 s)");
}
BENCHMARK(BM_Transfer2000Bills)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
