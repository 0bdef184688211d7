// Finding items without their code on a demo till: the stock list's
// searches over the data module's item query, the lists asked from a sale
// screen and the filter they put back, the barcode list and the item editor.

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "data/db/fbconnection.h"
#include "data/schema.h"
#include "fbserver.h"
#include "modalwindow.h"
#include "sale/dialogs_sale.h"
#include "sale/itementry.h"
#include "sale/p_item.h"
#include "sale/p_stocklist.h"
#include "sale/p_stocklist2.h"
#include "sale/stockindex.h"
#include "sale/stocklistmodel.h"
#include "sale/stocksearch.h"
#include "saletill.h"
#include "ui/theme_lists.h"
#include "ui/widgetdialogs.h"

namespace {

QStringList items(Dataset& stock) {
    QStringList out;
    for (stock.first(); !stock.eof(); stock.next()) out << stock[QStringLiteral("ITEM")].asString();
    out.sort();
    return out;
}

// Trailing blanks make no difference to the database's order: descriptions
// that differ only there are equal, and equal ones may come in any order.
QString unpadded(QString s) {
    while (s.endsWith(u' ')) s.chop(1);
    return s;
}

}  // namespace

class TestStockSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void searchAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("description") << "Latte" << QStringList{"1003"};
        QTest::newRow("second description") << "Grande" << QStringList{"1004"};
        QTest::newRow("item prefix") << "200" << QStringList{"2001", "2002", "2003", "2004", "2005", "2009"};
        QTest::newRow("barcode 1") << "5290001000066" << QStringList{"2001"};
        QTest::newRow("barcode 2") << "5290002000244" << QStringList{"2002"};
        QTest::newRow("wildcard typed") << "%" << QStringList{};
        QTest::newRow("quote typed") << "Tea' or '1'='1" << QStringList{};
        QTest::newRow("padded") << "  Tea " << QStringList{"1004", "2005"};
    }
    void searchAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        SaleTill t;
        QVERIFY(t.ready);
        t.exec(QStringLiteral("update stock set descr2 = 'Grande Tea' where item = '1004'"));
        sale::StockFilterGuard keep(*t.m->stock);
        sale::searchStockAsTyped(*t.m->stock, typed);
        QCOMPARE(items(*t.m->stock), found);
    }

    void searchOnEnter() {
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("PRICE"), 3);
        Dataset& stock = *t.m->stock;
        sale::StockFilterGuard keep(stock);
        // An extra barcode lists its item only; the price column stays.
        QCOMPARE(sale::searchStockOnEnter(stock, *t.m->barcodes, QStringLiteral("5290002000034")),
                 std::nullopt);
        QCOMPARE(items(stock), QStringList{"2002"});
        // The item's own barcodes choose their price column.
        QCOMPARE(sale::searchStockOnEnter(stock, *t.m->barcodes, QStringLiteral("5290001000066")),
                 QStringLiteral("PRICE1"));
        QCOMPARE(sale::searchStockOnEnter(stock, *t.m->barcodes, QStringLiteral("5290002000244")),
                 QStringLiteral("PRICE2"));
        QCOMPARE(sale::searchStockOnEnter(stock, *t.m->barcodes, QStringLiteral("Cola")),
                 QStringLiteral("POSPRICE1"));
        QCOMPARE(sale::stockPriceColumn(3), QStringLiteral("PRICEE"));
    }

    // The items another till adds or changes are found at the next search,
    // also when its transaction was still open at the search before.
    void searchFollowsOtherTills() {
        sale::StockIndex::forgetAll();
        SaleTill t;
        QVERIFY(t.ready);
        Dataset& stock = *t.m->stock;
        sale::StockFilterGuard keep(stock);
        sale::searchStockAsTyped(stock, QStringLiteral("Latte"));
        QCOMPARE(items(stock), QStringList{"1003"});

        db::FbConnection other(t.m->pos().databaseName());
        other.open();
        other.exec("insert into stock (item, descr1) values ('7001', 'Zebra Cake')");
        other.exec("update stock set descr1 = 'Mocha', descr2 = 'Mocha' where item = '1003'");
        other.exec("update stock set barcode3 = '999' where item = '1001'");
        other.begin();
        other.exec("update stock set descr2 = 'Night Zebra' where item = '1002'");
        sale::searchStockAsTyped(stock, QStringLiteral("Zebra"));
        QCOMPARE(items(stock), QStringList{"7001"});
        other.commit();
        sale::searchStockAsTyped(stock, QStringLiteral("Zebra"));
        QCOMPARE(items(stock), (QStringList{"1002", "7001"}));
        sale::searchStockAsTyped(stock, QStringLiteral("Latte"));
        QCOMPARE(items(stock), QStringList{});
        sale::searchStockAsTyped(stock, QStringLiteral("Mocha"));
        QCOMPARE(items(stock), QStringList{"1003"});
        sale::searchStockAsTyped(stock, QStringLiteral("999"));
        QCOMPARE(items(stock), QStringList{"1001"});
        other.exec("update stock set barcode3 = '998' where item = '1001'");
        sale::searchStockAsTyped(stock, QStringLiteral("999"));
        QCOMPARE(items(stock), QStringList{});

        // Many matches: read in description order from the first of them.
        other.begin();
        for (int i = 0; i < 200; ++i)
            other.exec("insert into stock (item, descr1) values (?, ?)",
                       {QStringLiteral("B%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("Bulk %1").arg(i)});
        other.commit();
        sale::searchStockAsTyped(stock, QStringLiteral("ulk 1"));
        QCOMPARE(stock.recordCount(), 111);  // 1, 10-19, 100-199
        stock.first();
        QCOMPARE(stock[QStringLiteral("DESCR1")].asString(), QStringLiteral("Bulk 1"));
        sale::searchStockAsTyped(stock, QStringLiteral("Bulk"));
        QCOMPARE(stock.recordCount(), 200);
        stock.first();
        QCOMPARE(stock[QStringLiteral("DESCR1")].asString(), QStringLiteral("Bulk 0"));

        // Many changes: the copy drops the texts it no longer needs and
        // still finds what it found.
        for (int round = 0; round < 8; ++round)
            other.exec("update stock set descr1 = descr1 || '+' where item starting with 'B'");
        sale::searchStockAsTyped(stock, QStringLiteral("ulk 1"));
        QCOMPARE(stock.recordCount(), 111);
        sale::searchStockAsTyped(stock, QStringLiteral("Mocha"));
        QCOMPARE(items(stock), QStringList{"1003"});
        sale::searchStockAsTyped(stock, QStringLiteral("Zebra"));
        QCOMPARE(items(stock), (QStringList{"1002", "7001"}));
    }

    // A change is read from the database once, also while another
    // connection keeps a transaction open; that transaction's own changes
    // are read once it commits. On the till's own file and through a server
    // as tills sharing a database reach it.
    void eachChangeReadOnce_data() {
        QTest::addColumn<bool>("throughServer");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }
    void eachChangeReadOnce() {
        QFETCH(bool, throughServer);
        QTemporaryDir dir;
        FbTestServer server;
        QString path = dir.filePath(QStringLiteral("POSLUMERIA.gdb"));
        if (throughServer) {
            server.setPassword(QStringLiteral("masterkey"));
            QVERIFY2(server.start(), qPrintable(server.errorString()));
            path = server.connectionString(path);
        }
        schema::createPosDatabase(path);
        auto attach = [&] {
            auto c = std::make_unique<db::FbConnection>(path);
            c->open();
            return c;
        };
        const auto till = attach(), holder = attach(), other = attach();
        for (int i = 0; i < 30; ++i)
            other->exec("insert into stock (item, descr1) values (?, 'Tea')", {QStringLiteral("T%1").arg(i)});
        sale::StockIndex::forgetAll();
        // Its statements go before the connection they were prepared on.
        const auto forget = qScopeGuard([] { sale::StockIndex::forgetAll(); });
        sale::StockIndex* index = sale::StockIndex::of(*till);
        QVERIFY(index);
        auto found = [&](const char* text) {
            index->catchUp(*till);
            return index->find(QString::fromLatin1(text), QString::fromLatin1(text), true).count();
        };

        holder->begin();
        holder->exec("update stock set descr1 = 'Held Tea' where item = 'T0'");
        const int64_t changed = other->exec("update stock set descr2 = 'Fresh' where item <> 'T0'");
        QCOMPARE(changed, int64_t(29));
        for (int search = 0; search < 2; ++search) {
            QCOMPARE(found("Fresh"), 29);
            QCOMPARE(index->changesRead(), changed);
        }
        holder->commit();
        QCOMPARE(found("Held"), 1);
        QCOMPARE(index->changesRead(), changed + 1);
    }

    // The list reads the items the index found a batch at a time, in the
    // index's description order: the rows and their order must be those the
    // database itself gives for the search, across batches, with outliers
    // far up the order, items without a description, equal and padded
    // descriptions and letters beyond ASCII; and they must stay so when
    // another till changes, adds or deletes items between two searches.
    void searchReadsInDescriptionOrder() {
        sale::StockIndex::forgetAll();
        SaleTill t;
        QVERIFY(t.ready);
        db::Connection& c = t.m->pos();
        db::inTransaction(c, [&] {
            auto st = c.prepare(QStringLiteral("insert into stock (item, descr1, descr2) values (?, ?, ?)"));
            const QStringList kinds = {"Zesty", "Mild", "Éclair", "Apple", "apple", "Zebra"};
            for (int i = 0; i < 330; ++i) {
                const QString d = QStringLiteral("%1 Soup %2").arg(kinds[i % kinds.size()]).arg(i % 37);
                st->bindAll({db::Value(QStringLiteral("Q%1").arg(i, 3, 10, QChar(u'0'))), db::Value(d),
                             i % 5 == 0 ? db::Value(QStringLiteral("Broth")) : db::Value()});
                st->execute();
                st->reset();
            }
            // Outliers, no description, a padded one and one with a control
            // character, which sort apart from the bulk (the database orders
            // bytes, trailing blanks ignored).
            for (const auto& [item, d1] :
                 std::initializer_list<std::pair<const char*, const char*>>{{"QA1", "Aaa Soup"},
                                                                            {"QA2", nullptr},
                                                                            {"Q0Z", "Zesty Soup 1  "},
                                                                            {"Q0Y", "Zesty Soup 1\x01"}}) {
                st->bindAll({db::Value(QString::fromLatin1(item)),
                             d1 ? db::Value(QString::fromLatin1(d1)) : db::Value(), db::Value()});
                st->execute();
                st->reset();
            }
        });
        Dataset& stock = *t.m->stock;
        sale::StockFilterGuard keep(stock);
        // What the database gives for the search: its descriptions in
        // order and its items.
        // The descriptions of `codes` (unpadded), from the database; items
        // deleted since the index saw them are left out, as the database
        // leaves them out of the list.
        auto descriptionsOf = [&](const QStringList& codes) {
            QStringList out;
            for (const QString& code : codes) {
                const db::Result r =
                    c.query(QStringLiteral("select descr1 from stock where item = ?"), {code});
                if (r.rows.empty()) continue;
                const db::Value& d = r.rows.front()[0];
                out << (d.isNull() ? QStringLiteral("<null>") : unpadded(d.toString()));
            }
            return out;
        };
        auto reference = [&](const QString& text) {
            const db::Result r = c.query(
                QStringLiteral("select item, descr1 from stock where descr1 like ? or descr2 like ? or "
                               "barcode1 = ? or item like ? order by descr1"),
                {QStringLiteral("%") + text + u'%', QStringLiteral("%") + text + u'%', text, text + u'%'});
            QStringList descrs, codes;
            for (const db::Row& row : r.rows) {
                descrs << (row[1].isNull() ? QStringLiteral("<null>") : unpadded(row[1].toString()));
                codes << row[0].toString();
            }
            codes.sort();
            return std::pair{descrs, codes};
        };
        auto found = [&] {
            QStringList descrs, codes;
            for (stock.first(); !stock.eof(); stock.next()) {
                const Field& d = stock[QStringLiteral("DESCR1")];
                descrs << (d.isNull() ? QStringLiteral("<null>") : unpadded(d.asString()));
                codes << stock[QStringLiteral("ITEM")].asString();
            }
            codes.sort();
            return std::pair{descrs, codes};
        };
        auto check = [&] {
            for (const QString text : {"Soup", "Soup 1", "Broth", "Q", "Q0", "pple", "Éclair"}) {
                sale::searchStockAsTyped(stock, text);
                const auto want = reference(text);
                const auto got = found();
                QCOMPARE(got.first, want.first);
                QCOMPARE(got.second, want.second);
                // The index's own order, which decides what each batch holds.
                sale::StockMatches matches = sale::StockIndex::of(c)->find(text, text, true);
                QCOMPARE(descriptionsOf(matches.next(matches.count())), want.first);
            }
        };
        check();

        db::FbConnection other(c.databaseName());
        other.open();
        other.exec("update stock set descr1 = 'Aardvark Soup' where item = 'Q200'");
        other.exec("update stock set descr1 = null where item = 'Q201'");
        other.exec("update stock set descr2 = 'Broth' where item = 'Q202'");
        other.exec("delete from stock where item in ('Q203', 'QA1')");
        other.exec("insert into stock (item, descr1) values ('Q999', 'Mild Soup 0')");
        check();
        // A large batch of changes sorts the order afresh.
        other.exec("update stock set descr1 = 'Bisque ' || descr1 where item starting with 'Q1'");
        check();
    }

    // Cancel or OK, the item query gets its filter back and an item is
    // entered by code as before.
    void theListsPutTheFilterBack() {
        SaleTill t;
        QVERIFY(t.ready);
        const QStringList sql = t.m->stock->sql();
        t.dlg.cancel(QStringLiteral("stocklist"));
        QCOMPARE(sale::chooseFromStockList(*t.m), std::nullopt);
        QCOMPARE(t.m->stock->sql(), sql);
        QCOMPARE(t.dlg.asked.last().kind, QStringLiteral("stocklist"));
        QCOMPARE(int(sale::enterCode(*t.s, QStringLiteral("1001")).outcome), int(sale::EntryOutcome::Line));

        // OK on an item sold in packs: the pack picker chooses its barcode.
        ui::Answer chosen;
        chosen.accepted = true;
        chosen.text = QStringLiteral("2002");
        t.dlg.answer(QStringLiteral("stocklist"), chosen);
        t.dlg.answer(QStringLiteral("selbar"), picked(2));
        QCOMPARE(sale::chooseFromStockList(*t.m), QStringLiteral("5290002000244"));
        QCOMPARE(t.m->stock->sql(), sql);
        QCOMPARE(int(sale::enterCode(*t.s, QStringLiteral("1002")).outcome), int(sale::EntryOutcome::Line));
    }

    // The window by keyboard: typing narrows the list, Enter in the grid
    // chooses; the sites grid follows the row.
    void stockListWindow() {
        SaleTill t;
        QVERIFY(t.ready);
        ui::WidgetDialogs real;
        ui::registerSaleDialogs(real);
        ui::setDialogs(&real);
        whenShown<Tf_stocklist>([](Tf_stocklist& w) {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QVERIFY(w.Edit1->hasFocus());
            QCOMPARE(w.priceField(), QStringLiteral("POSPRICE1"));
            QVERIFY(w.dstock->rowCount() > 10);
            QTest::keyClicks(w.Edit1, QStringLiteral("Orange"));
            QCOMPARE(w.dstock->rowCount(), 1);
            QCOMPARE(w.dstock->data(w.dstock->index(0, 1)).toString(), QStringLiteral("Orange Juice"));
            QCOMPARE(w.cxGrid2->model()->rowCount(), 2);  // the demo warehouses 01 and 02
            QCOMPARE(w.SitesTotal->text(), QStringLiteral("On Hand: 124"));
            QTest::keyClick(w.Edit1, Qt::Key_Down);
            QVERIFY(w.cxGrid1->hasFocus());
            QTest::keyClick(w.cxGrid1, Qt::Key_Return);
        });
        QCOMPARE(sale::chooseFromStockList(*t.m).value_or(QString()), QStringLiteral("2003"));
        ui::setDialogs(&t.dlg);
    }

    // Escape is the list's Cancel; the "Price" column stands on a ground of
    // its own.
    void stockListEscapeAndPriceGround() {
        SaleTill t;
        QVERIFY(t.ready);
        ui::WidgetDialogs real;
        ui::registerSaleDialogs(real);
        ui::setDialogs(&real);
        bool closedByEscape = false;
        whenShown<Tf_stocklist>([&](Tf_stocklist& w) {
            QVERIFY(w.dstock->rowCount() > 0);
            QCOMPARE(w.dstock->data(w.dstock->index(0, 3), Qt::BackgroundRole).value<QColor>(),
                     ui::theme::priceColumnGround());
            QVERIFY(!w.dstock->data(w.dstock->index(0, 1), Qt::BackgroundRole).isValid());
            QTest::keyClick(w.Edit1, Qt::Key_Escape);
            closedByEscape = !w.isVisible() && w.result() == QDialog::Rejected;
        });
        const bool chosen = sale::chooseFromStockList(*t.m).has_value();
        ui::setDialogs(&t.dlg);
        QVERIFY(!chosen);
        QVERIFY(closedByEscape);
    }

    void barcodeListWindow() {
        SaleTill t;
        QVERIFY(t.ready);
        Tf_stocklist2 w(*t.m);
        w.show();
        QCOMPARE(w.model->rowCount(), 0);  // nothing until something is typed
        QTest::keyClicks(w.Edit1, QStringLiteral("Col"));
        QCOMPARE(w.model->rowCount(), 2);
        QVERIFY(w.chosenBarcode().startsWith(QStringLiteral("529000200")));
        w.Edit1->setText(QStringLiteral("%"));
        QCOMPARE(w.model->rowCount(), 0);
    }

    void itemEditor() {
        SaleTill t;
        QVERIFY(t.ready);
        auto price = [&](db::Connection& c) {
            return c.scalar(QStringLiteral("select POSPRICE1 from STOCK where ITEM = '1002'")).toMoney();
        };
        {
            Tf_item w(*t.m, QStringLiteral("1002"));
            QCOMPARE(w.DESCR1->text(), QStringLiteral("Cappuccino"));
            w.POSPRICE1->setText(QStringLiteral("5500"));
            w.RzBitBtn2Click();  // Cancel
        }
        QCOMPARE(price(t.m->server()), M("5000"));
        QCOMPARE(price(t.m->pos()), M("5000"));
        Tf_item w(*t.m, QStringLiteral("1002"));
        w.POSPRICE1->setText(QStringLiteral("5500"));
        w.MYPRN->setCurrentText(QStringLiteral("KITCHEN"));
        w.setColour(255);
        w.RzBitBtn1Click();  // Save All
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(price(t.m->server()), M("5500"));
        QCOMPARE(price(t.m->pos()), M("5500"));
        QCOMPARE(t.m->pos().scalar(QStringLiteral("select MYPRN from STOCK where ITEM = '1002'")).toString(),
                 QStringLiteral("KITCHEN"));
        QCOMPARE(t.m->pos().scalar(QStringLiteral("select OFRE from STOCK where ITEM = '1002'")).toInt(),
                 255);
    }

    // Set TILL_SHOTS to a folder to get pictures of the three windows.
    void screenshots() {
        const QString folder = qEnvironmentVariable("TILL_SHOTS");
        if (folder.isEmpty()) QSKIP("TILL_SHOTS not set");
        QDir().mkpath(folder);
        SaleTill t;
        QVERIFY(t.ready);
        Dataset& stock = *t.m->stock;
        sale::StockFilterGuard keep(stock);
        stock.close();
        stock.setSqlLine(sale::kStockFilterLine, QString());
        stock.open();
        {
            Tf_stocklist w(*t.m);
            w.setWindowState(Qt::WindowNoState);
            w.resize(1024, 768);
            w.show();
            QTest::keyClicks(w.Edit1, QStringLiteral("a"));
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(folder + "/stocklist.png"));
        }
        {
            Tf_stocklist2 w(*t.m);
            w.setWindowState(Qt::WindowNoState);
            w.resize(1024, 768);
            w.show();
            QTest::keyClicks(w.Edit1, QStringLiteral("o"));
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(folder + "/stocklist2.png"));
        }
        {
            Tf_item w(*t.m, QStringLiteral("2002"));
            w.show();
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(folder + "/item.png"));
        }
    }
};

QTEST_MAIN(TestStockSearch)
#include "tst_stocksearch.moc"
