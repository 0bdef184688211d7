// Every text of the till's screens and of the dialogs that used to carry
// their own colours stands out from its ground (a contrast of 4.5 or more),
// read from a picture of the window as shown on a demo till.
//
// Pictures: with TILL_SCREENSHOTS set to a folder, each case writes
// readable-<case>.png there.

#include <QDir>
#include <QMessageBox>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/p_pospr.h"
#include "backoffice/p_barprn.h"
#include "backoffice/p_control.h"
#include "backoffice/p_cube.h"
#include "modalwindow.h"
#include "readability.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/restaurantmap.h"
#include "sale/p_cashinv.h"
#include "sale/p_helpdesk.h"
#include "sale/p_item.h"
#include "sale/p_stocklist.h"
#include "sale/p_telep.h"
#include "sale/p_touchcash2.h"
#include "sale/saletill.h"
#include "ui/bublinkinglabel.h"
#include "ui/p_pasdlg.h"
#include "ui/p_repmodule.h"

namespace {

using Opener = std::function<QWidget*(SaleTill&, Trepmodule&, QWidget* over)>;

}  // namespace

// Registers the std::function type with Qt's meta-type system, which QTest::addColumn<Opener> and
// QFETCH need in order to carry it through the data table.
Q_DECLARE_METATYPE(Opener)

class TestReadability : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any test in the class.
    void initTestCase() { initTestEnvironment(); }

    // Each row pairs a window factory with a size and a flag that puts it over a touch-sale
    // screen; an empty QSize() leaves the window at the size it picks itself.
    void textsStandOut_data() {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("overScreen");
        QTest::newRow("main-window") << Opener([](SaleTill& t, Trepmodule&, QWidget*) -> QWidget* {
            auto* w = new Tf_pospr(*t.m);
            // Gives the clock label a fixed text, so every run measures and pictures the same
            // string.
            w->RzClockStatus1->setText(QStringLiteral("13/December/2026 10:00"));
            return w;
        }) << QSize(1024, 768) << false;
        QTest::newRow("touch-sale") << Opener([](SaleTill& t, Trepmodule&, QWidget* over) {
            return new Tf_touchcash2(*t.m, over);
        }) << QSize(1024, 768) << false;
        QTest::newRow("cash-invoice")
            << Opener([](SaleTill& t, Trepmodule& r, QWidget* over) { return new Tf_cashinv(*t.m, r, over); })
            << QSize(1024, 768) << false;
        QTest::newRow("tables-board")
            << Opener([](SaleTill& t, Trepmodule&, QWidget* over) { return new Tf_mytoush(*t.m, over); })
            << QSize(1024, 768) << false;
        // Dialogs opened over the dark touch screen keep their light look.
        QTest::newRow("password-keypad")
            << Opener([](SaleTill&, Trepmodule&, QWidget* over) { return new Tf_passdlg(over); }) << QSize()
            << true;
        QTest::newRow("customers") << Opener([](SaleTill& t, Trepmodule&, QWidget* over) {
            return new Tf_telep(*t.m, over);
        }) << QSize() << true;
        QTest::newRow("item-card") << Opener([](SaleTill& t, Trepmodule&, QWidget* over) {
            return new Tf_item(*t.m, QStringLiteral("1002"), over);
        }) << QSize() << true;
        QTest::newRow("help-desk") << Opener([](SaleTill& t, Trepmodule&, QWidget* over) {
            return new Tf_helpdesk(*t.m, over);
        }) << QSize() << true;
        QTest::newRow("stock-list") << Opener([](SaleTill& t, Trepmodule&, QWidget* over) {
            return new Tf_stocklist(*t.m, over);
        }) << QSize() << true;
        QTest::newRow("control-panel")
            << Opener([](SaleTill& t, Trepmodule&, QWidget* over) { return new Tf_control(*t.m, over); })
            << QSize(1024, 768) << true;
        QTest::newRow("label-printing")
            << Opener([](SaleTill& t, Trepmodule&, QWidget* over) { return new Tf_barprn(*t.m, over); })
            << QSize(1024, 768) << true;
        QTest::newRow("sales-cube") << Opener([](SaleTill& t, Trepmodule&, QWidget* over) {
            return new Tf_cube(*t.m, over);
        }) << QSize(1024, 768) << true;
        QTest::newRow("message-box") << Opener([](SaleTill&, Trepmodule&, QWidget* over) {
            return new QMessageBox(QMessageBox::Warning, QStringLiteral("Till"),
                                   QStringLiteral("Are you sure To exit???"),
                                   QMessageBox::Ok | QMessageBox::Cancel, over);
        }) << QSize() << true;
    }
    // Runs once per row: it builds a demo till, optionally the dark screen behind, opens the row's
    // window, and fails listing every text below the contrast limit.
    void textsStandOut() {
        QFETCH(Opener, open);
        QFETCH(QSize, size);
        QFETCH(bool, overScreen);
        // A fresh till per row; t.ready must hold before anything touches t.m.
        SaleTill t;
        QVERIFY(t.ready);
        Trepmodule reports(*t.m);
        // The dark touch screen stands behind every dialog.
        std::unique_ptr<Tf_touchcash2> screen;
        // Only rows flagged overScreen get a screen; otherwise screen.get() hands the factory
        // nullptr.
        if (overScreen) screen = std::make_unique<Tf_touchcash2>(*t.m);
        // Declared after screen, so w is destroyed first; a dialog that took screen as its Qt
        // parent then detaches itself before screen deletes its children.
        std::unique_ptr<QWidget> w(open(t, reports, screen.get()));
        if (size.isValid()) w->resize(size);
        w->show();
        // Waits until the window is really on screen, so the grab and the contrast reading see
        // painted pixels.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Blinking labels are hidden half of the time: hold them shown.
        for (auto* l : w->findChildren<TBUBlinkingLabel*>()) l->setBlinking(false);
        // Gives queued layout and paint events a few rounds to run before the window is read.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // Pictures are written only when TILL_SCREENSHOTS is set, e.g. the "touch-sale" row saves
        // readable-touch-sale.png in that folder.
        const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(w->grab().save(QDir(folder).filePath(
                QStringLiteral("readable-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())))));
        }
        // The failure message joins every offending text with "; ", so one run reports them all.
        const QStringList bad = unreadableTexts(w.get());
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QStringLiteral("; "))));
    }

    // The main window's status bar keys, now readable, still act as keys:
    // "Ver. 2025" opens the table map, "Minimize" minimizes the window.
    void statusBarKeysWork() {
        // Builds its own till, separate from the readability rows.
        SaleTill t;
        QVERIFY(t.ready);
        Tf_pospr w(*t.m);
        w.resize(1024, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        bool mapShown = false;
        // mapShown is checked right after the click, so the map form must be shown before
        // mouseClick returns.
        whenShown<TRestaurantMapForm>([&](TRestaurantMapForm&) { mapShown = true; });
        // RzFieldStatus2 is the key that must open the table map.
        QTest::mouseClick(w.RzFieldStatus2, Qt::LeftButton);
        QVERIFY(mapShown);
        // RzFieldStatus1 is the key that must minimize the window, which is read back from the
        // window state flags.
        QTest::mouseClick(w.RzFieldStatus1, Qt::LeftButton);
        QVERIFY(w.windowState() & Qt::WindowMinimized);
    }
};

// Supplies main(); the .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReadability)
#include "tst_readability.moc"
