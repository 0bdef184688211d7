// A till for the kill and signal trials: the program's own start-up and
// shut-down (app::runTill) with scripted answers, selling on its own.
//
//   till_trial sale FOLDER            logs in, saves a bill with one line,
//                                     leaves a second line half-entered,
//                                     prints "SALE <bill id>" and waits in a
//                                     modal window, as a cashier mid-sale;
//   till_trial sales FOLDER FIRST     logs in and sells bills named
//                                     "trial-<n>" from n = FIRST on, each
//                                     of two lines, printing "SOLD <n>"
//                                     once the bill is closed;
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
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <map>

#include "app/p_pospr.h"
#include "app/tillstart.h"
#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "platform/paths.h"
#include "platform/quitsignals.h"
#include "scripteddialogs.h"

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

}  // namespace

int main(int argc, char** argv) {
    // As the program does: before any thread starts.
    platform::QuitSignals::blockInThisThread();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        say(QStringLiteral("usage: till_trial sale|sales|check FOLDER [FIRST|SOLDFILE]"));
        return 2;
    }
    const QString mode = args[1];
    const QString folder = QDir(args[2]).absolutePath();
    if (mode == QLatin1String("check")) return args.size() > 3 ? check(folder, args[3]) : 2;
    QDir::setCurrent(folder);
    platform::setWorkingFolder(folder);

    ScriptedDialogs dialogs;
    dialogs.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
    // Messages are logged so that a trial shows what the till said.
    dialogs.fallback = [](const ui::Question& q) {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(q.kind), qPrintable(q.text));
        return ui::Answer{};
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
    if (mode == QLatin1String("sales")) {
        const int first = args.size() > 3 ? args[3].toInt() : 1;
        return app::runTill(dialogs, [first](Tposmodule& m, Tf_pospr&) {
            openTrialBills(m);
            sellFrom(m, first);
        });
    }
    say(QStringLiteral("unknown mode ") + mode);
    return 2;
}
