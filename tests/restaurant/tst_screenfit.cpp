// The restaurant's screens on the two screen sizes tills have (1024×768
// and 1280×1024): the table bill with lines, the tables board in its
// restaurant and delivery views, and the line moving window. Each is shown
// at the screen's size and must fit it whole: no child cut off, no caption
// or grid header wider than its room.
//
// Pictures: with TILL_SCREENSHOTS set to a folder, each case writes
// fit-<screen>-<size>.png there.

#include <QDir>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <QLineEdit>
#include "fitcheck.h"

#include "restaurant/p_barcoderoom.h"
#include "restaurant/p_deliv.h"
#include "restaurant/p_merge.h"
#include "restaurant/p_mob.h"
#include "restaurant/p_mytel.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/p_touchinv.h"
#include "sale/commandcolumn.h"
#include "tabletill.h"

using db::Value;

namespace {

// A delivery and a few tables beside the demo's, so every card view and
// panel has something to show.
void addBills(Tposmodule& m) {
    auto bill = [&](const char* table, const char* state, const char* name) {
        const Value id = m.pos().scalar(QStringLiteral("execute procedure GETNEXTC"));
        m.pos().exec(
            QStringLiteral("insert into CURRFAC (ID, AUTONO, TABLENO, IACTIVE, USER_, CHEF, NAME, "
                           "ZALEID, TOTAL) values (?, ?, ?, ?, 'Manager', 'Driver1', ?, 1, 125000)"),
            {id, id, QString::fromLatin1(table), QString::fromLatin1(state), QString::fromLatin1(name)});
        m.pos().exec(QStringLiteral("insert into ITEMS (ID, CURRFAC, ITEM, QTY, PRICE, TOTAL) "
                                    "values (gen_id(GENITEMS, 1), ?, '1001', 1, 125000, 125000)"),
                     {id});
    };
    bill("Delivery", "D", "Family Haddad of the Old Town");
    bill("Delivery", "D", "Customer");
    bill("14", "True", "Table by the window");
}

void saveShot(QWidget& w, const QString& name) {
    const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("fit-%1.png").arg(name))));
}

// Shows `w` on a screen of `size`, filling it when `fill`, and checks that
// all of it fits.
void checkFits(QWidget& w, const QSize& size, const QString& name, bool fill = true) {
    if (fill) {
        // Maximised on the test platform's own screen otherwise.
        w.setWindowState(w.windowState() & ~Qt::WindowMaximized);
        w.resize(size);
    }
    if (!w.isVisible()) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    QTest::qWait(80);
    saveShot(w, name);
    const QStringList problems = fitcheck::problems(&w, size);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

}  // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // The check itself sees a cut caption, label and grid header, and a
    // child beyond its window's edge.
    void checkSeesWhatIsCut() {
        QWidget w;
        w.resize(300, 200);
        auto* button = new QPushButton(QStringLiteral("Close Table"), &w);
        button->setGeometry(0, 0, 40, 40);
        auto* label = new QLabel(QStringLiteral("Total : 1,250,000.00"), &w);
        label->setGeometry(0, 50, 40, 20);
        auto* grid = new QTableView(&w);
        auto* model = new QStandardItemModel(1, 1, grid);
        model->setHorizontalHeaderLabels({QStringLiteral("Description")});
        grid->setModel(model);
        grid->setGeometry(0, 80, 200, 100);
        grid->horizontalHeader()->resizeSection(0, 30);
        auto* beyond = new QPushButton(QStringLiteral("Ok"), &w);
        beyond->setGeometry(280, 150, 60, 40);
        // A command button drawn through the screens' style sheet.
        auto* column = new touch::CommandColumn(&w, Qt::Horizontal);
        column->setGeometry(200, 0, 46, 52);
        column->add("styled", QStringLiteral("Discount"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString found = fitcheck::problems(&w, QSize(1024, 768)).join(QLatin1Char('\n'));
        for (const char* seen : {"\"Close Table\"", "\"Total : 1,250,000.00\"", "\"Description\"",
                                 "reaches outside", "button styled"})
            QVERIFY2(found.contains(QLatin1String(seen)), qPrintable(found));
        QCOMPARE(fitcheck::problems(&w, QSize(200, 200)).size(), found.count(QLatin1Char('\n')) + 2);
    }

    void screens_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        for (const char* screen : {"tablebill", "printedbill", "board", "delivery", "merge", "mobile",
                                   "deliverycheck", "room", "ringing"})
            for (const QSize size : {QSize(1024, 768), QSize(1280, 1024)})
                QTest::addRow("%s %dx%d", screen, size.width(), size.height())
                    << QString::fromLatin1(screen) << size;
    }
    void screens() {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        OpenTableTill t;
        QVERIFY(t.ready);
        const QString name = QStringLiteral("%1-%2").arg(screen).arg(size.width());
        if (screen == QLatin1String("tablebill") || screen == QLatin1String("printedbill")) {
            for (const char* code : {"3005", "1001", "5001", "3005"}) t.enter(code);
            // A long customer's name in the status bar.
            t.m->pos().exec(QStringLiteral("update CURRFAC set NAME = ? where ID = ?"),
                            {QStringLiteral("Family Haddad of the Old Town"), t.id});
            t.m->CURRFAC->refresh();
            Tf_touchinv w(*t.m);
            if (screen == QLatin1String("printedbill")) w.RzBitBtn1Click();
            checkFits(w, size, name);
            return;
        }
        t.s.reset();
        t.m->items->close();
        t.m->CURRFAC->close();
        addBills(*t.m);
        if (screen == QLatin1String("merge")) {
            Tf_merge w(*t.m, Value(1));
            checkFits(w, size, name, false);
            return;
        }
        if (screen == QLatin1String("mobile")) {
            Tf_mob w(*t.m);
            checkFits(w, size, name);
            return;
        }
        if (screen == QLatin1String("deliverycheck")) {
            Tf_deliverycheck w(*t.m);
            w.Edit1->setText(QStringLiteral("Driver1"));
            checkFits(w, size, name, false);
            return;
        }
        if (screen == QLatin1String("ringing")) {
            Tf_mytel w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The widest number the caller memory holds.
            w.DBText1->setText(QStringLiteral("00961701234567890123"));
            // It stands in the board's right-hand panel.
            QVERIFY(w.width() <= Tf_mytoush::kRightPanelWidth);
            checkFits(w, size, name, false);
            return;
        }
        if (screen == QLatin1String("room")) {
            Tf_barcoderoom w(*t.m);
            checkFits(w, size, name, false);
            return;
        }
        Tf_mytoush w(*t.m);
        if (screen == QLatin1String("delivery")) {
            w.RzBitBtn13->click();
            QCOMPARE(w.RzBitBtn13->text(), QStringLiteral("Restaurent"));
        }
        checkFits(w, size, name);
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
