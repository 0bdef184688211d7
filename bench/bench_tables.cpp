// Speed of the restaurant screens on the embedded database: the tables
// board with 60 tables in 3 halls refreshed; a tap on an item card of the
// table bill on a table of 50 cached lines, until the line and the totals
// are shown; and "Back" of 50 lines to 3 kitchen stations and the chef.
// Each run reports the median and the 99th percentile of its samples.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_tables

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <string>

#include "benchtill.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/p_touchinv.h"
#include "sale/closebill.h"
#include "sale/tablesession.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_repmodule.h"

using db::Value;

namespace {

constexpr int kTables = 60;
// 1 + t % kHalls puts 20 of the 60 tables in each hall, and the refresh check expects MYREST to
// hold exactly 20 records, one hall's share.
constexpr int kHalls = 3;
constexpr int kLines = 50;

// A table bill of `lines` unsent lines in hall 1, for the stations in
// turn; its id.
Value tableOfLines(Tposmodule& m, const QString& tableNo, int lines) {
    db::Connection& c = m.pos();
    Value id;
    db::inTransaction(c, [&] {
        // GETNEXTC gives the bill id inside the same transaction as the bill and its lines.
        id = c.scalar(QStringLiteral("execute procedure GETNEXTC"));
        c.exec(QStringLiteral("insert into CURRFAC (ID, TABLENO, IACTIVE, ZALEID, COVER, CREATETIME, SID, "
                              "USER_) values (?, ?, 'True', 1, 2, '12:00', '5301001', 'Manager')"),
               {id, tableNo});
        static const char* stations[] = {"KITCHEN", "BAR", "PIZZA"};
        // Every line is a Burger at 14000 with VAT 11 included: 14000 × 11 / 111 ≈ 1387.3874, the
        // VATAMOUNT stored.
        auto st = c.prepare(QStringLiteral(
            "insert into ITEMS (ID, CURRFAC, ITEM, DESCR, QTY, PACK, PRICE, VAT, ALLQTY, TOTAL, VATAMOUNT, "
            "YESNO, PRN, CLC, MYPRN) values (?, ?, '3005', 'Burger', 1, 1, 14000, 11, 1, 14000, 1387.3874, "
            "'ALL', 'False', 0, ?)"));
        for (int i = 0; i < lines; ++i) {
            // Stations go KITCHEN, BAR, PIZZA in turn, so 50 lines give 17, 17 and 16. Each line
            // id comes from GETITEMS.
            st->bindAll({Value(m.GETITEMS()), id, Value(QString::fromLatin1(stations[i % 3]))});
            st->execute();
            st->reset();
        }
    });
    return id;
}

struct BoardTill {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<Tf_mytoush> board;

    BoardTill() {
        m = bench::startTill(dialogs);
        db::Connection& c = m->pos();
        db::inTransaction(c, [&] {
            // Halls 1 to 3 are added only where missing, so any hall that already exists keeps its
            // name.
            for (int h = 1; h <= kHalls; ++h)
                if (c.scalar(QStringLiteral("select count(*) from MYZALE where ID = ?"), {h}).toInt() == 0)
                    c.exec(QStringLiteral("insert into MYZALE (ID, NAME) values (?, ?)"),
                           {h, QStringLiteral("Hall %1").arg(h)});
            // Earlier bills marked 'True' or 'BOOK' are set to 'False', so the 60 inserted below
            // are the only ones with those marks.
            c.exec(QStringLiteral("update CURRFAC set IACTIVE = 'False' where IACTIVE in ('True', 'BOOK')"));
            for (int t = 0; t < kTables; ++t) {
                const Value id = c.scalar(QStringLiteral("execute procedure GETNEXTC"));
                // Every seventh table (t = 0, 7, …, 56, nine in all) is BOOK and the rest are
                // True. All carry total 25000 and cover 2.
                c.exec(QStringLiteral("insert into CURRFAC (ID, TABLENO, IACTIVE, ZALEID, COVER, TOTAL, "
                                      "CREATETIME, CHEF, NAME) values (?, ?, ?, ?, 2, 25000, '12:00', "
                                      "'Manager', 'Guest')"),
                       {id, QString::number(t + 1),
                        t % 7 == 0 ? QStringLiteral("BOOK") : QStringLiteral("True"), 1 + t % kHalls});
            }
        });
        // The board is created after the transaction above has run, so its data is in place before
        // the widget first shows.
        board = std::make_unique<Tf_mytoush>(*m);
        board->resize(1280, 1024);
        board->show();
        bench::settle();
    }
};

struct TableTill {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<sale::TableSession> session;
    std::unique_ptr<Tf_touchinv> screen;

    TableTill() {
        // The shipped templates: the chef and station tickets.
        for (const QString& f : QDir(TILL_SOURCE_DIR "/templates").entryList({"*.fr3"}, QDir::Files))
            QFile::copy(TILL_SOURCE_DIR "/templates/" + f, folder.file(f));
        // Start-up runs only after the templates are copied into the test folder, so the till has
        // them from the start.
        m = bench::startTill(dialogs);
        session = std::make_unique<sale::TableSession>(*m);
        const Value id = tableOfLines(*m, QStringLiteral("77"), kLines);
        // The table must be claimed before it is stood on. If either step fails, setup stops with
        // an exception.
        if (!session->claim(id) || !session->standOn(id)) throw std::runtime_error("table not opened");
        screen = std::make_unique<Tf_touchinv>(*m);
        screen->resize(1280, 719);
        screen->show();
        bench::settle();
    }
};

void BM_BoardRefresh(benchmark::State& state) {
    BoardTill& t = bench::kept<BoardTill>();
    bench::timeRuns(
        state, "tables board, 60 tables in 3 halls, refreshed", [&] { t.board->refreshCards(); },
        [&] {
            if (t.board->board.MYREST.recordCount() != kTables / kHalls) state.SkipWithError("cards missing");
        });
}
BENCHMARK(BM_BoardRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_TableTapToTotals(benchmark::State& state) {
    TableTill& t = bench::kept<TableTill>();
    Tf_touchinv& w = *t.screen;
    // The first card of the item view is tapped on every run.
    const QModelIndex card = w.cxGrid1DBCardView1->index(0);
    bench::timeRuns(
        state, "table bill card tap, 50 cached lines", [&] { w.cxGrid1DBCardView1CellClick(card); },
        [&] { bench::dropAddedLine(state, *t.m, kLines); });
}
BENCHMARK(BM_TableTapToTotals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_Back50Lines(benchmark::State& state) {
    TableTill& t = bench::kept<TableTill>();
    // This session and report module are separate from TableTill's own, so sending works on the
    // tables this benchmark makes, not on table 77.
    Trepmodule rep(*t.m);
    sale::TableSession s(*t.m);
    int n = 0;
    Value id;
    bench::timeRuns(
        state, "Back, 50 lines, 3 stations and the chef",
        [&] {
            // Each run makes a new table, B1, B2 and so on, with 50 lines, so every send has a
            // full set of lines that have not been sent before.
            id = tableOfLines(*t.m, QStringLiteral("B%1").arg(++n), kLines);
            if (!s.claim(id) || !s.standOn(id)) state.SkipWithError("table not opened");
        },
        [&] {
            const sale::CloseResult r = sale::sendTableOrder(s, rep);
            if (r.status != sale::CloseStatus::Sent) {
                // SkipWithError is handed a C string pointer, so the text is kept in a static
                // string that outlives the lambda.
                static std::string why;
                why = QStringLiteral("not sent (%1): %2")
                          .arg(int(r.status))
                          .arg(r.problems.join(QLatin1Char('|')))
                          .toStdString();
                state.SkipWithError(why.c_str());
            }
        },
        [&] { (void)s.finish(id); });
}
// Thirty runs add 30 tables and 1,500 lines to the database. Each table is finished after its
// send.
BENCHMARK(BM_Back50Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

// Argument handling and the run are left to bench::main, as in the other benchmark programs.
int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
