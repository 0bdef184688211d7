// The restaurant table map on a till: each row of RESTTABLES as a rectangle
// at its place and size, coloured by its status and numbered; numbers that
// are no whole numbers; an empty room; and a picture of the demo's room.
//
// Pictures: with TILL_SCREENSHOTS set to a folder, "demoRoom" writes
// restaurantmap.png there.

#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QtTest>

#include "data/p_posmodule.h"
#include "restaurant/restaurantmap.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

using db::Value;

namespace {

struct Till {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    Tposmodule m;
    bool ready = false;
    Till() {
        dlg.ok("keypad", "1234");
        ready = m.DataModuleCreate() == Tposmodule::StartResult::Ready;
    }
    void table(const char* no, int left, int top, int width, int height, int status) {
        m.pos().exec(QStringLiteral("insert into RESTTABLES (TABLENO, LEFT_POS, TOP_POS, WIDTH, HEIGHT, "
                                    "MYSTATUS) values (?, ?, ?, ?, ?, ?)"),
                     {Value(QString::fromLatin1(no)), Value(left), Value(top), Value(width), Value(height),
                      Value(status)});
    }
};

QList<TTable*> shapes(TRestaurantMapForm& w) {
    return w.Panel1->findChildren<TTable*>();
}

}  // namespace

class TestRestaurantMap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // The colours follow the bills: an open table red, a booked one yellow,
    // a free one lime, whatever the stored status says.
    void coloursFollowTheBills() {
        Till t;
        QVERIFY(t.ready);
        t.m.pos().exec("delete from RESTTABLES");
        t.m.pos().exec("update CURRFAC set IACTIVE = 'False'");
        t.table("5", 10, 20, 80, 60, 0);
        t.table("6", 100, 20, 50, 50, 1);
        t.table("7", 200, 20, 50, 50, 1);
        t.table("8", 300, 20, 50, 50, 7);
        t.table("9", 10, 200, 50, 50, 2);
        t.table("9", 100, 200, 50, 50, 1);
        t.table("x", 200, 200, 50, 50, 1);
        int id = 990000;
        for (const auto& [no, state] : {std::pair{"5", "True"}, std::pair{"6", "BOOK"},
                                        std::pair{"9", "BOOK"}, std::pair{"9", "True"}, std::pair{"8", "D"}})
            t.m.pos().exec("insert into CURRFAC (ID, TABLENO, IACTIVE) values (?, ?, ?)",
                           {Value(++id), Value(QString::fromLatin1(no)), Value(QString::fromLatin1(state))});
        TRestaurantMapForm w(t.m);
        // In the order the database gives the rows: found by number.
        QMultiMap<int, TTable*> by;
        for (TTable* shape : shapes(w)) by.insert(shape->TableNumber, shape);
        QCOMPARE(by.size(), 7);
        QCOMPARE(by.value(5)->geometry(), QRect(10, 20, 80, 60));
        QCOMPARE(by.value(5)->brush(), QColor(255, 0, 0));
        QCOMPARE(by.value(6)->brush(), QColor(255, 255, 0));
        QCOMPARE(by.value(7)->brush(), QColor(0, 255, 0));
        QCOMPARE(by.value(8)->brush(), QColor(0, 255, 0));  // a delivery is no table's
        QCOMPARE(by.values(9).size(), 2);
        QCOMPARE(by.values(9)[0]->brush(), QColor(255, 0, 0));  // open over booked
        QCOMPARE(by.values(9)[1]->brush(), QColor(255, 0, 0));
        // A number that is no whole number: white, 0, said; the rest drawn.
        QCOMPARE(by.values(0).size(), 1);
        QCOMPARE(by.value(0)->brush(), QColor(Qt::white));
        QCOMPARE(t.dlg.messages().size(), 1);
        QVERIFY(t.dlg.messages()[0].contains("x"));
    }

    void emptyRoom() {
        Till t;
        QVERIFY(t.ready);
        t.m.pos().exec("delete from RESTTABLES");
        TRestaurantMapForm w(t.m);
        QVERIFY(shapes(w).isEmpty());
        QCOMPARE(w.RzBitBtn1->text(), QStringLiteral("Exit"));
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void demoRoom() {
        Till t;
        QVERIFY(t.ready);
        TRestaurantMapForm w(t.m);
        w.resize(870, 480);
        w.show();
        QCOMPARE(shapes(w).size(), 8);
        const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("restaurantmap.png"))));
        }
    }
};

QTEST_MAIN(TestRestaurantMap)
#include "tst_restaurantmap.moc"
