// The demo till: its users log in everywhere, its items fill the touch
// screens, its ip files name the back offices; a folder in use is refused.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"
#include "sale/touchtotals.h"
#include "scripts/demo/demo.h"
#include "scripts/demo/demosales.h"
#include "testenv.h"

// Builds a demo till in a fresh temporary folder and checks it through its Firebird databases and
// SQLite local copies. The first test logs each user in with the same password in the back office
// and in user_.db, then checks the category tiles, cards, currency rate, configuration and the
// local copies. The second checks that a folder already holding a file is refused. The third adds
// demo sales and recomputes each bill's stored totals from its lines with the touch screens' own
// sum routines.
class TestDemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }
    // Runs before each test. Replacing dir_ destroys the previous QTemporaryDir, which removes its
    // folder, so every test starts in an empty folder; the refusal test depends on that.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void demoTillHasUsersItemsAndIpFiles();
    void demoTillRefusesAFolderInUse();
    void demoBillsAreStoredAsTheTillStoresThem();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestDemo::demoTillHasUsersItemsAndIpFiles() {
    const QString folder = dir_->filePath(QStringLiteral("demo"));
    const demo::DemoTill till = demo::createDemoTill(folder);
    QCOMPARE(till.users.size(), 3);

    // Returns only the first line, trimmed, or an empty string when the file cannot be opened.
    auto firstLine = [&](const char* name) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
    };
    QCOMPARE(firstLine("ip.txt"), till.backOffice);
    QCOMPARE(firstLine("ipm.txt"), till.backOffice2);
    QVERIFY(QDir::isAbsolutePath(till.backOffice));
    QVERIFY(QFile::exists(till.backOffice) && QFile::exists(till.backOffice2));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("POSLUMERIA.gdb"))));

    // Every user logs in with the printed password, in the back office and in
    // the till's local copy alike.
    db::FbConnection bo(till.backOffice);
    bo.open();
    db::SqliteConnection local(QDir(folder).filePath(QStringLiteral("user_.db")));
    // The local user copy is opened only when the constructor left it closed.
    if (!local.isOpen()) local.open();
    QHash<QString, QStringList> rights;
    // The same query runs on both databases. Exactly one row in each means the password picks out
    // a single user. The name and rights are read from the local copy, in the order POSCLOSE,
    // ALLTABLE, POSSETT.
    for (const demo::DemoUser& u : till.users) {
        const QString sql =
            QStringLiteral("SELECT USERNAME, POSCLOSE, ALLTABLE, POSSETT FROM USER_ WHERE PASS = ?");
        const db::Result a = bo.query(sql, {u.password});
        const db::Result b = local.query(sql, {u.password});
        QCOMPARE(int(a.rows.size()), 1);
        QCOMPARE(int(b.rows.size()), 1);
        QCOMPARE(b.rows.front()[0].toString(), u.name);
        for (int i = 1; i < 4; ++i) rights[u.name] << b.rows.front()[i].toString();
    }
    // For example, Manager may close and change settings and sees all tables ("YES"); Waiter has
    // none of these rights.
    QCOMPARE(rights.value(QStringLiteral("Manager")), (QStringList{"True", "YES", "True"}));
    QCOMPARE(rights.value(QStringLiteral("Cashier")), (QStringList{"False", "YES", "False"}));
    QCOMPARE(rights.value(QStringLiteral("Waiter")), (QStringList{"False", "NO", "False"}));

    db::FbConnection pos(till.posDatabase);
    pos.open();
    // The touch screens' category tiles and each category's cards.
    const db::Result categ = pos.query(QStringLiteral(
        "select * from detdescr  where mid=1 and id in ( select cast(category as integer) from stock "
        "where  STYPE in (19,26)  ) order   by myrate, id"));
    QVERIFY(categ.rows.size() >= 5);
    int cards = 0;
    for (const db::Row& cat : categ.rows) {
        // Every tile must hold at least one card, and the demo as a whole at least 24 cards.
        const int n =
            int(pos.query(QStringLiteral("select * from stock where cast(category as integer)=? and "
                                         "STYPE in (19,26) order by posorder,item"),
                          {cat[categ.indexOf(QStringLiteral("ID"))]})
                    .rows.size());
        QVERIFY(n > 0);
        cards += n;
    }
    QVERIFY(cards >= 24);
    QVERIFY(pos.scalar(QStringLiteral("SELECT COUNT(*) FROM BARCODES")).toInt() > 0);
    QCOMPARE(pos.scalar(QStringLiteral("SELECT CURRVAL FROM CURR WHERE CURRID = 2")).toMoney(), M("1500"));

    const db::Result cfg =
        pos.query(QStringLiteral("SELECT PINVOICE, KITCHEN, MYPRN, MYCOM, VATTYPE FROM CONFIGS"));
    // The invoice folder is the one the till reports as printed; the kitchen folder must also
    // exist on disk.
    QCOMPARE(cfg.rows.front()[0].toString(), till.printed);
    QVERIFY(QDir(till.printed).exists());
    QVERIFY(QDir(cfg.rows.front()[1].toString()).exists());
    QCOMPARE(cfg.rows.front()[2].toString(), QStringLiteral("ON"));
    QCOMPARE(cfg.rows.front()[3].toInt(), 0);
    QCOMPARE(cfg.rows.front()[4].toString(), QStringLiteral("TTC"));

    // The local copies the sale screens read.
    db::SqliteConnection sub(QDir(folder).filePath(QStringLiteral("sub.db")));
    if (!sub.isOpen()) sub.open();
    QVERIFY(
        sub.scalar(QStringLiteral("SELECT COUNT(*) FROM sub WHERE attention = ?"), {QStringLiteral("POS")})
            .toInt() > 0);
    db::SqliteConnection formula(QDir(folder).filePath(QStringLiteral("formula.db")));
    if (!formula.isOpen()) formula.open();
    // The add-on item that formula.db lists for item 4001 must exist exactly once in STOCK, so the
    // sale screens can find it.
    const QString addOn =
        formula.scalar(QStringLiteral("select item from formula where mitem=?"), {QStringLiteral("4001")})
            .toString();
    QCOMPARE(pos.scalar(QStringLiteral("SELECT COUNT(*) FROM STOCK WHERE ITEM = ?"), {addOn}).toInt(), 1);
}

void TestDemo::demoTillRefusesAFolderInUse() {
    QFile f(dir_->filePath(QStringLiteral("something.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // A file already in the folder makes createDemoTill throw, and no POS database may be left
    // behind.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, demo::createDemoTill(dir_->path()));
    QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("POSLUMERIA.gdb"))));
}

// The day's bills carry the second currency's rate and the totals the till
// itself would write from their lines (prices include VAT: SUBTOTAL is net).
void TestDemo::demoBillsAreStoredAsTheTillStoresThem() {
    const demo::DemoTill till = demo::createDemoTill(dir_->filePath(QStringLiteral("demo")));
    db::FbConnection pos(till.posDatabase);
    pos.open();
    demo::addDemoSales(pos, QDate(2026, 12, 1), 2);
    const Money rate = pos.scalar(QStringLiteral("SELECT CURRVAL2 FROM CURR WHERE CURRID = 2")).toMoney();
    QVERIFY(!rate.isZero());
    QCOMPARE(pos.scalar(QStringLiteral("SELECT CURRVALLC FROM INVOICE")).toMoney(), rate);
    const QString header = pos.scalar(QStringLiteral("SELECT ID FROM INVOICE")).toString();
    const db::Result bills =
        pos.query(QStringLiteral("SELECT ID, SUBTOTAL, VAT, TOTAL, CURRVALLC, FNO FROM CURRFAC"));
    QVERIFY(bills.rows.size() > 5);
    int withLines = 0;
    for (const db::Row& b : bills.rows) {
        const QString id = b[0].toString();
        // Every bill carries the second currency's rate and the ID of the invoice header as its
        // FNO.
        QCOMPARE(b[4].toMoney(), rate);
        QCOMPARE(b[5].toString(), header);
        // Each line takes TOTAL, VATAMOUNT, ALLQTY and QTY. The points class and YESNO are left
        // empty because only the money totals are compared.
        std::vector<sale::TouchLine> lines;
        for (const db::Row& l :
             pos.query(QStringLiteral("SELECT TOTAL, VATAMOUNT, ALLQTY, QTY FROM ITEMS WHERE CURRFAC = ?"),
                       {b[0]})
                 .rows)
            lines.push_back(
                {l[0].toMoney(), l[1].toMoney(), l[2].toMoney(), Money(), QString(), l[3].toMoney()});
        if (!lines.empty()) ++withLines;
        // true means prices include VAT, with no discount. For example, lines of 11.50 and 23.00
        // holding 1.50 and 3.00 of VAT give a subtotal of 30.00 and a total of 34.50.
        const sale::BillTotals t = sale::billTotals(sale::sumLines(lines), true, Money());
        // On failure the message shows the stored subtotal, VAT and total beside the ones the
        // lines give.
        QVERIFY2(b[1].toMoney() == t.subtotal && b[2].toMoney() == t.vat && b[3].toMoney() == t.total,
                 qPrintable(QStringLiteral("bill %1: %2 %3 %4, lines give %5 %6 %7")
                                .arg(id, b[1].toMoney().toString(), b[2].toMoney().toString(),
                                     b[3].toMoney().toString(), t.subtotal.toString(), t.vat.toString(),
                                     t.total.toString())));
    }
    // Requiring more than five bills with lines keeps the check from passing on bills that have no
    // lines.
    QVERIFY(withLines > 5);
}

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
