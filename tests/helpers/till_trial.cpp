// A till for the kill and signal trials: the program's own start-up and
// shut-down (app::runTill) with scripted answers, selling on its own.
//
//   till_trial sale FOLDER            logs in, saves a bill with one line,
//                                     leaves a second line half-entered,
//                                     prints "SALE <bill id>" and waits in a
//                                     modal window, as a cashier mid-sale;
//   till_trial invoice FOLDER         logs in, rings two items on the cash
//                                     invoice (its launcher's loop and its
//                                     real window), prints "INVOICE <bill
//                                     id>" and waits there before the close;
//   till_trial sales FOLDER FIRST     logs in and sells bills named
//                                     "trial-<n>" from n = FIRST on, each
//                                     of two lines, printing "SOLD <n>"
//                                     once the bill is closed;
//   till_trial ring FOLDER ITEM BILLS [step]
//                                     logs in and, on the touch cash
//                                     screen's session, rings up BILLS cash
//                                     bills of two lines of ITEM for the
//                                     demo's customer 1 and closes each with
//                                     "Cash & Print", the next bill coming as
//                                     the screen takes it after a close. It
//                                     prints "CLOSED <bill id>" per bill
//                                     closed, "NOTCLOSED <id> <status>",
//                                     "ENTRY <outcome>" for an item not
//                                     rung (left on no bill, it presses
//                                     "New" and rings the items again),
//                                     "SAID <text>" for the messages
//                                     and "DONE" at the end. With "step" it
//                                     prints "BILL <id>" before each closing
//                                     and waits for a line on its input;
//   till_trial tally FOLDER CLOSEDFILE
//                                     reads the "CLOSED <id>" lines of
//                                     CLOSEDFILE (the ringing tills' output)
//                                     and prints, for the databases FOLDER's
//                                     ip2.txt and ip.txt name, "bills N
//                                     closedtwice C rungbytwo R pointsdoubled
//                                     P pointsmissing M totalswrong T
//                                     orphans O balancewrong W";
//   till_trial console FOLDER         logs in, runs a statement that takes
//                                     minutes in the SQL console (its real
//                                     window), printing "RUNNING" as it
//                                     starts;
//   till_trial validate FOLDER PORT   logs in and validates, in the database
//                                     window, a database on 127.0.0.1:PORT
//                                     (a server that never answers),
//                                     printing "RUNNING" as it starts;
//   till_trial check FOLDER SOLDFILE  reads the "SOLD <n>" lines of SOLDFILE
//                                     and prints "checked C lost L doubled
//                                     D broken B" for the bills in FOLDER's
//                                     database (broken: a sold bill whose
//                                     lines are not its two).
//
// The password of the demo till's Manager ("1234") answers the log-in.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "app/p_pospr.h"
#include "app/tillstart.h"
#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "platform/brokenpipes.h"
#include "platform/paths.h"
#include "platform/quitsignals.h"
#include "platform/tillconfig.h"
#include "sale/cashinv_launch.h"
#include "sale/closebill.h"
#include "sale/itementry.h"
#include "sale/linecommands.h"
#include "sale/p_cashinv.h"
#include "sale/saleloops.h"
#include "sale/tender.h"
#include "sale/touchsession.h"
#include "scripteddialogs.h"
#include "ui/p_esql.h"
#include "ui/p_repmodule.h"
#include "ui/p_validate.h"

namespace {

void say(const QString& line) {
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void addLine(Tposmodule& m, const QString& item, int qty, int price, bool post = true) {
    Dataset& lines = *m.items;
    lines.append();
    lines[QStringLiteral("ITEM")].setValue(item);
    lines[QStringLiteral("QTY")].setValue(Money::fromInt(qty));
    lines[QStringLiteral("PRICE")].setValue(Money::fromInt(price));
    if (post) lines.post();
}

void openTrialBills(Tposmodule& m) {
    m.CURRFAC->close();
    m.CURRFAC->setSqlLine(1, QStringLiteral(" WHERE iactive='C'"));
    m.CURRFAC->open();
}

int newBill(Tposmodule& m, const QString& name) {
    Dataset& bill = *m.CURRFAC;
    bill.append();
    bill[QStringLiteral("TABLENO")].setValue(QStringLiteral("Take Away"));
    bill[QStringLiteral("IACTIVE")].setValue(QStringLiteral("C"));
    bill[QStringLiteral("NAME")].setValue(name);
    bill.post();
    return int(bill[QStringLiteral("ID")].asInt());
}

// One sale at a time from the event loop, so that a signal is handled
// between two of them as it would be between two bills of a cashier.
void sellFrom(Tposmodule& m, int n) {
    QTimer::singleShot(0, &m, [&m, n] {
        newBill(m, QStringLiteral("trial-%1").arg(n));
        addLine(m, QStringLiteral("1001"), 1, 3);
        addLine(m, QStringLiteral("1002"), 2, 5);
        Dataset& bill = *m.CURRFAC;
        bill.edit();
        bill[QStringLiteral("TOTAL")].setValue(Money::fromInt(13));
        bill[QStringLiteral("IACTIVE")].setValue(QStringLiteral("True"));
        bill.post();
        say(QStringLiteral("SOLD %1").arg(n));
        sellFrom(m, n + 1);
    });
}

// A cashier at the touch cash screen: the screen's session, its bill
// started as the screen starts it, then bill after bill.
void ring(Tposmodule& m, const QString& item, int bills, bool step) {
    Money pending, balance;
    sale::TouchSession s(m, pending, balance);
    Outcome started = attempt(QStringLiteral("Error To Save!!!"), [&] { s.showBills(); });
    if (started) started = s.startBill();
    if (!started) {
        say(QStringLiteral("SAID ") + started.text());
        say(QStringLiteral("DONE"));
        QCoreApplication::quit();
        return;
    }
    const auto ringTwo = [&] {
        for (int k = 0; k < 2; ++k) {
            const sale::EntryOutcome o = sale::enterCode(s, item).outcome;
            if (o != sale::EntryOutcome::Line) say(QStringLiteral("ENTRY %1").arg(int(o)));
        }
    };
    for (int n = 0; n < bills; ++n) {
        ringTwo();
        // Left on no bill (a new one could not be started): "New", and the
        // items again.
        if (!s.bill().exists() && sale::newBill(s)) ringTwo();
        if (s.bill().exists()) {
            const QString customer = sale::attachCustomer(m, 1, QStringLiteral("Rami Haddad"));
            if (!customer.isEmpty()) say(QStringLiteral("SAID ") + customer);
            s.totals();
        }
        const QString id = s.bill().exists() ? s.bill().id().toString() : QStringLiteral("none");
        if (step) {
            say(QStringLiteral("BILL ") + id);
            std::string go;
            std::getline(std::cin, go);
        }
        const sale::CloseResult r = sale::cashAndPrint(s, *repmodule);
        if (r.status == sale::CloseStatus::Closed)
            say(QStringLiteral("CLOSED ") + id);
        else
            say(QStringLiteral("NOTCLOSED %1 %2").arg(id).arg(int(r.status)));
    }
    const sale::BillSession::Left left = s.leave(true);
    if (!left.outcome) say(QStringLiteral("SAID ") + left.outcome.text());
    s.releaseBills();
    say(QStringLiteral("DONE"));
    QCoreApplication::quit();
}

int check(const QString& folder, const QString& soldFile) {
    QFile sold(soldFile);
    if (!sold.open(QIODevice::ReadOnly | QIODevice::Text)) {
        say(QStringLiteral("cannot read %1").arg(soldFile));
        return 2;
    }
    QSet<QString> names;
    for (const QByteArray& line : sold.readAll().split('\n'))
        if (line.startsWith("SOLD "))
            names.insert(QStringLiteral("trial-") + QString::fromUtf8(line.mid(5)).trimmed());
    db::FbConnection c(QDir(folder).filePath(QStringLiteral("POSLUMERIA.gdb")));
    c.open();
    std::map<QString, int> bills;
    for (const db::Row& r :
         c.query(QStringLiteral("select name from currfac where name starting with 'trial-'")).rows)
        ++bills[r[0].toString()];
    int lost = 0, doubled = 0, broken = 0;
    for (const QString& name : names) {
        const int count = bills.count(name) ? bills[name] : 0;
        if (count == 0) ++lost;
        if (count > 1) ++doubled;
        if (count == 1) {
            const db::Result lines =
                c.query(QStringLiteral("select count(*), sum(i.qty * i.price), max(f.iactive) from items i "
                                       "join currfac f on f.id = i.currfac where f.name = ?"),
                        {db::Value(name)});
            const db::Row& r = lines.rows.front();
            if (r[0].toInt() != 2 || r[1].toMoney() != Money::fromInt(13) ||
                r[2].toString() != QLatin1String("True"))
                ++broken;
        }
    }
    for (const auto& [name, count] : bills)
        if (count > 1 && !names.contains(name)) ++doubled;  // an unsold bill saved twice
    say(QStringLiteral("checked %1 lost %2 doubled %3 broken %4")
            .arg(names.size())
            .arg(lost)
            .arg(doubled)
            .arg(broken));
    return lost || doubled || broken ? 1 : 0;
}

// The shared databases after tills rang on them: what went wrong, counted.
int tally(const QString& folder, const QString& closedFile) {
    QFile file(closedFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        say(QStringLiteral("cannot read %1").arg(closedFile));
        return 2;
    }
    std::map<int64_t, int> reported;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("CLOSED ")) ++reported[line.mid(7).trimmed().toLongLong()];
    QDir::setCurrent(folder);
    platform::setWorkingFolder(folder);
    const QString password = platform::readTillConfig().databasePassword;
    db::FbConnection pos(platform::readFirstLine(QStringLiteral("ip2.txt")), QStringLiteral("SYSDBA"),
                         password);
    db::FbConnection backOffice(platform::readFirstLine(QStringLiteral("ip.txt")), QStringLiteral("SYSDBA"),
                                password);
    pos.open();
    backOffice.open();
    const auto count = [](db::Connection& c, const char* sql) {
        return c.scalar(QString::fromLatin1(sql)).toInt();
    };
    int closedTwice = 0;
    for (const auto& [id, times] : reported)
        if (times > 1) ++closedTwice;
    // Bills closed with lines, as the database holds them.
    QSet<int64_t> closed;
    for (const db::Row& r :
         pos.query(QStringLiteral("select ID from CURRFAC f where IACTIVE = 'False' and exists "
                                  "(select 1 from ITEMS i where i.CURRFAC = f.ID)"))
             .rows)
        closed.insert(r[0].toInt());
    std::map<int64_t, int> movements;
    for (const db::Row& r :
         backOffice.query(QStringLiteral("select CURRFAC, count(*) from CONTACTDET group by CURRFAC")).rows)
        movements[r[0].toInt()] = int(r[1].toInt());
    int doubled = 0, missing = 0;
    for (const int64_t id : closed) {
        const int n = movements.count(id) ? movements[id] : 0;
        if (n > 1) ++doubled;
        if (n == 0) ++missing;
    }
    const int64_t rungByTwo = count(pos,
                                    "select count(*) from (select CURRFAC from ITEMS group by CURRFAC "
                                    "having count(distinct ITEM) > 1)");
    const int64_t totalsWrong =
        count(pos,
              "select count(*) from CURRFAC f where f.IACTIVE = 'False' and "
              "f.TOTAL is distinct from (select sum(i.TOTAL) from ITEMS i where "
              "i.CURRFAC = f.ID) and exists (select 1 from ITEMS i where i.CURRFAC = f.ID)");
    const int64_t orphans = count(pos,
                                  "select count(*) from ITEMS i where not exists "
                                  "(select 1 from CURRFAC f where f.ID = i.CURRFAC)");
    const int64_t balanceWrong = count(backOffice,
                                       "select count(*) from CONTACTLIST c where c.POINTIN is "
                                       "distinct from (select coalesce(sum(d.POINTIN), 0) from "
                                       "CONTACTDET d where d.MID = c.ID)");
    say(QStringLiteral(
            "bills %1 closedtwice %2 rungbytwo %3 pointsdoubled %4 pointsmissing %5 totalswrong %6 "
            "orphans %7 balancewrong %8")
            .arg(closed.size())
            .arg(closedTwice)
            .arg(rungByTwo)
            .arg(doubled)
            .arg(missing)
            .arg(totalsWrong)
            .arg(orphans)
            .arg(balanceWrong));
    return closedTwice || rungByTwo || doubled || missing || totalsWrong || orphans || balanceWrong ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // As the program does: before any thread starts.
    platform::QuitSignals::blockInThisThread();
    platform::ignoreBrokenPipes();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        say(
            QStringLiteral("usage: till_trial sale|invoice|sales|ring|check|tally FOLDER "
                           "[FIRST|SOLDFILE|CLOSEDFILE|ITEM BILLS [step]]"));
        return 2;
    }
    const QString mode = args[1];
    const QString folder = QDir(args[2]).absolutePath();
    if (mode == QLatin1String("check")) return args.size() > 3 ? check(folder, args[3]) : 2;
    if (mode == QLatin1String("tally")) {
        try {
            return args.size() > 3 ? tally(folder, args[3]) : 2;
        } catch (const std::exception& e) {
            say(QStringLiteral("cannot count: %1").arg(QString::fromUtf8(e.what())));
            return 2;
        }
    }
    QDir::setCurrent(folder);
    platform::setWorkingFolder(folder);

    ScriptedDialogs dialogs;
    dialogs.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
    // Messages are logged so that a trial shows what the till said.
    dialogs.fallback = [mode](const ui::Question& q) {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(q.kind), qPrintable(q.text));
        ui::Answer a;
        if (mode == QLatin1String("ring")) {
            // The ringing till charges every bill to the demo's cash account.
            if (q.kind == QLatin1String("closetable")) {
                a.accepted = true;
                a.text = QStringLiteral("5301001");
            }
            if (q.kind == QLatin1String("message")) {
                a.accepted = true;
                say(QStringLiteral("SAID ") + QString(q.text).replace(u'\n', u' '));
            }
        }
        return a;
    };
    if (mode == QLatin1String("sale")) {
        return app::runTill(dialogs, [](Tposmodule& m, Tf_pospr& window) {
            openTrialBills(m);
            const int id = newBill(m, QStringLiteral("mid-sale"));
            addLine(m, QStringLiteral("1001"), 1, 3);
            addLine(m, QStringLiteral("1002"), 4, 5, false);  // being entered
            say(QStringLiteral("SALE %1").arg(id));
            QDialog screen(&window);
            screen.setObjectName(QStringLiteral("saleScreen"));
            screen.exec();
        });
    }
    if (mode == QLatin1String("invoice")) {
        return app::runTill(dialogs, [](Tposmodule& m, Tf_pospr& window) {
            auto* poll = new QTimer(&window);
            poll->setInterval(20);
            QObject::connect(poll, &QTimer::timeout, [&m, poll] {
                auto* w = qobject_cast<Tf_cashinv*>(QApplication::activeModalWidget());
                if (!w || !w->isVisible() || !m.CURRFAC->isActive()) return;
                poll->stop();
                for (const char* code : {"1001", "1002"}) {
                    QTest::keyClicks(w->e_bar, QString::fromLatin1(code));
                    QTest::keyClick(w->e_bar, Qt::Key_Return);
                }
                say(QStringLiteral("INVOICE ") + m.CURRFAC->fieldByName(QStringLiteral("ID")).asString());
            });
            poll->start();
            sale::runCashInvoiceLoop(m, window.showCashInvoice);
            freeCashInvoiceScreen();
        });
    }
    if (mode == QLatin1String("console")) {
        return app::endTill(app::runTill(dialogs, [](Tposmodule& m, Tf_pospr& window) {
            Tf_esql console(m.pos(), &window);
            console.show();
            console.Memo1->setPlainText(QStringLiteral(
                "select count(*) from rdb$relation_fields a, rdb$relation_fields b, rdb$relation_fields c"));
            say(QStringLiteral("RUNNING"));
            console.RzBitBtn2->click();
        }));
    }
    if (mode == QLatin1String("validate") && args.size() > 3) {
        const QString port = args[3];
        return app::endTill(app::runTill(dialogs, [port](Tposmodule&, Tf_pospr& window) {
            Tf_validate database(&window);
            database.show();
            database.Edit1->setText(QStringLiteral("127.0.0.1/%1:/till/POSLUMERIA.gdb").arg(port));
            say(QStringLiteral("RUNNING"));
            database.BtnValidation->click();
        }));
    }
    if (mode == QLatin1String("sales")) {
        const int first = args.size() > 3 ? args[3].toInt() : 1;
        return app::runTill(dialogs, [first](Tposmodule& m, Tf_pospr&) {
            openTrialBills(m);
            sellFrom(m, first);
        });
    }
    if (mode == QLatin1String("ring") && args.size() > 4) {
        const QString item = args[3];
        const int bills = args[4].toInt();
        const bool step = args.size() > 5 && args[5] == QLatin1String("step");
        return app::runTill(dialogs,
                            [item, bills, step](Tposmodule& m, Tf_pospr&) { ring(m, item, bills, step); });
    }
    say(QStringLiteral("unknown mode ") + mode);
    return 2;
}
