// Every top-level window of the till fits a 1024x768 and a 1280x1024 screen
// and shows every caption whole. The process runs at one screen size
// (TILL_SCREEN, 1024x768 by default; CTest runs it at both): each window is
// built on the demo till in each language of the shipped dictionary, shown
// as the program shows it (the full-screen ones fill the screen), and
// checked on every tab page.

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/p_pospr.h"
#include "backoffice/p_barprn.h"
#include "backoffice/p_control.h"
#include "backoffice/p_cube.h"
#include "backoffice/p_extcomp.h"
#include "exchange/p_ftp.h"
#include "exchange/p_impexp.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/translator.h"
#include "restaurant/p_barcoderoom.h"
#include "restaurant/p_deliv.h"
#include "restaurant/p_merge.h"
#include "restaurant/p_mob.h"
#include "restaurant/p_mytel.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/p_touchinv.h"
#include "restaurant/restaurantmap.h"
#include "restaurant/tabletill.h"
#include "sale/accounts.h"
#include "sale/p_cashinv.h"
#include "sale/p_helpdesk.h"
#include "sale/p_item.h"
#include "sale/p_stocklist.h"
#include "sale/p_stocklist2.h"
#include "sale/p_telep.h"
#include "sale/p_telep2.h"
#include "sale/p_touchcash.h"
#include "sale/p_touchcash2.h"
#include "sale/p_touchcash3.h"
#include "ui/fillscreen.h"
#include "ui/p_barcode.h"
#include "ui/p_barcode2.h"
#include "ui/p_closeing.h"
#include "ui/p_companye.h"
#include "ui/p_config.h"
#include "ui/p_esql.h"
#include "ui/p_formula.h"
#include "ui/p_fromto.h"
#include "ui/p_msgdlg.h"
#include "ui/p_mychef.h"
#include "ui/p_myinput.h"
#include "ui/p_mynotes.h"
#include "ui/p_pasdlg.h"
#include "ui/p_selbar.h"
#include "ui/p_selprice.h"
#include "ui/p_tableno.h"
#include "ui/p_tablenoc.h"
#include "ui/p_time.h"
#include "ui/p_validate.h"
#include "ui/p_zoom.h"
#include "ui/reportdesigner.h"
#include "ui/reportpreview.h"
#include "windowfit.h"

// The demo till with a table's open bill of a few lines and a report for the
// report windows.
struct FitTill : OpenTableTill {
    report::Report report;
    FitTill() {
        // Lines on the bill, so that the grids show rows.
        if (ready)
            for (const char* code : {"1001", "3005", "1002"}) enter(code);
    }
};

namespace {

enum class Shown { AsItIs, FillingTheScreen };

// A window of the till, made on the logged-in demo till with a table's open
// bill (the bill windows of every kind open on it).
struct Case {
    std::function<QWidget*(FitTill&)> make;
    Shown shown = Shown::AsItIs;
};

QMap<QString, Case>& cases() {
    static QMap<QString, Case> all;
    if (!all.isEmpty()) return all;
    const auto add = [](const char* name, Shown shown, std::function<QWidget*(FitTill&)> make) {
        all.insert(QString::fromLatin1(name), Case{std::move(make), shown});
    };
    const Shown plain = Shown::AsItIs, full = Shown::FillingTheScreen;
    // The main window, the log-in and password boxes.
    add("main window", full, [](FitTill& t) { return new Tf_pospr(*t.m); });
    add("log-in keypad", plain, [](FitTill&) { return new Tf_passdlg; });
    add("password box", plain, [](FitTill&) { return new TPasswordDialog; });
    // Selling.
    add("keyboard cash invoice", full, [](FitTill& t) { return new Tf_cashinv(*t.m, *t.rep); });
    add("touch sale", full, [](FitTill& t) { return new Tf_touchcash2(*t.m); });
    add("item menu", full, [](FitTill& t) { return new Tf_touchcash(*t.m); });
    add("multi-price sale", full, [](FitTill& t) { return new Tf_touchcash3(*t.m); });
    add("tender", plain, [](FitTill& t) { return new Tf_helpdesk(*t.m); });
    add("stock list", plain, [](FitTill& t) { return new Tf_stocklist(*t.m); });
    add("stock search", plain, [](FitTill& t) { return new Tf_stocklist2(*t.m); });
    add("item card", plain, [](FitTill& t) { return new Tf_item(*t.m, QStringLiteral("1002")); });
    add("customers", plain, [](FitTill& t) { return new Tf_telep(*t.m); });
    add("local customers", plain, [](FitTill& t) { return new Tf_telep2(*t.m); });
    // Restaurant.
    add("tables board", full, [](FitTill& t) { return new Tf_mytoush(*t.m); });
    add("table bill", full, [](FitTill& t) { return new Tf_touchinv(*t.m); });
    add("delivery bill", full, [](FitTill& t) {
        // As a new delivery opens the bill window.
        auto* w = new Tf_touchinv(*t.m);
        w->btnclose->hide();
        w->rzcedit->hide();
        return w;
    });
    add("restaurant map", full, [](FitTill& t) { return new TRestaurantMapForm(*t.m); });
    add("delivery check", plain, [](FitTill& t) { return new Tf_deliverycheck(*t.m); });
    add("move lines", plain, [](FitTill& t) { return new Tf_merge(*t.m, db::Value()); });
    add("room charge", plain, [](FitTill& t) { return new Tf_barcoderoom(*t.m); });
    add("mobile orders", plain, [](FitTill& t) { return new Tf_mob(*t.m); });
    add("incoming call", plain, [](FitTill&) { return new Tf_mytel; });
    // Back office and exchange.
    add("control panel", plain, [](FitTill& t) { return new Tf_control(*t.m); });
    add("sales cube", plain, [](FitTill& t) { return new Tf_cube(*t.m); });
    add("label printing", plain, [](FitTill& t) { return new Tf_barprn(*t.m); });
    add("external companies", plain, [](FitTill& t) {
        t.m->EXTCOMP->open();
        return new Tf_extcomp(*t.m);
    });
    add("FTP exchange", plain, [](FitTill& t) { return new Tf_ftp(*t.m); });
    add("export and import", plain, [](FitTill& t) { return new Tf_impexp(*t.m); });
    // Settings and database tools.
    add("settings", full, [](FitTill& t) { return new Tf_config(*t.m); });
    add("SQL console", full, [](FitTill& t) { return new Tf_esql(t.m->pos()); });
    add("database check", plain, [](FitTill&) { return new Tf_validate; });
    // Reports.
    add("report preview", full, [](FitTill& t) {
        auto* w = new ui::PreviewWindow(t.report);
        // As the program's previewer shows it.
        w->setStyleSheet(
            QStringLiteral("QPushButton { font-size: 14px; font-weight: bold; padding: 0 6px; }"));
        return w;
    });
    add("report designer", plain, [](FitTill& t) { return new ui::ReportDesigner(t.report); });
    // The shared keypads and pickers.
    add("message", plain, [](FitTill&) { return new Tf_msgdlg; });
    add("input box", plain, [](FitTill&) { return new Tf_myinput; });
    add("number keypad", plain, [](FitTill&) { return new Tf_tableno; });
    add("table keypad", plain, [](FitTill&) { return new Tf_tablenoC; });
    add("pack picker", plain, [](FitTill&) { return new Tf_selbar; });
    add("price choice", plain, [](FitTill&) { return new TF_SELprice; });
    add("date range", plain, [](FitTill&) { return new Tf_fromto; });
    add("time", plain, [](FitTill&) { return new Tf_time; });
    add("picture", plain, [](FitTill&) { return new Tf_zoom; });
    add("company amount", plain, [](FitTill&) { return new Tf_mycompany; });
    add("chefs", plain, [](FitTill& t) { return new Tf_mychef(*t.m); });
    add("add-ons", plain, [](FitTill& t) { return new Tf_formula(*t.m); });
    add("notes", plain, [](FitTill& t) { return new Tf_mynotes(*t.m); });
    add("customer card", plain, [](FitTill& t) { return new Tf_barcode(sale::cardLookUp(*t.m)); });
    add("point card", plain, [](FitTill&) { return new Tf_barcode2; });
    add("accounts", plain, [](FitTill& t) {
        auto* w = new Tf_closetable(sale::accountSearch(*t.m));
        w->openQuery1();
        return w;
    });
    return all;
}

}  // namespace

class TestWindowFit : public QObject {
    Q_OBJECT
    std::unique_ptr<FitTill> till;

private slots:
    void initTestCase() {
        initTestEnvironment();
        till = std::make_unique<FitTill>();
        QVERIFY(till->ready);
        // The main window loads the dictionary of the till's folder when it
        // shows: the shipped one, so that it is checked in every language.
        QVERIFY(QFile::copy(QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld"),
                            platform::localFile(QStringLiteral("poslumeria.mld"))));
    }
    // The shipped dictionary for every window (the main window loads the
    // till's own when it shows).
    void init() {
        QVERIFY(platform::translator().setDictionaryFile(
            QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld")));
    }
    void cleanupTestCase() { till.reset(); }
    void cleanup() { platform::translator().setLanguage(1); }

    void fits_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("language");  // of the shipped dictionary
        const QList<std::pair<int, QString>> languages = {{1, QString()},
                                                          {2, QStringLiteral(", Arabic")},
                                                          {3, QStringLiteral(", French")},
                                                          {4, QStringLiteral(", Portuguese")}};
        for (const auto& [language, suffix] : languages)
            for (const QString& name : cases().keys())
                QTest::newRow(qPrintable(name + suffix)) << name << language;
    }
    // Shown as the program shows it, the window fits the screen and every
    // page of it fits the window.
    void fits() {
        QFETCH(QString, window);
        QFETCH(int, language);
        platform::translator().setLanguage(language);
        const Case& c = cases()[window];
        std::unique_ptr<QWidget> w(c.make(*till));
        QVERIFY(w);
        if (c.shown == Shown::FillingTheScreen) ui::fillScreen(*w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();

        const QSize screen = w->screen()->size();
        const QString shot =
            QStringLiteral("%1-%2-%3x%4").arg(window).arg(language).arg(screen.width()).arg(screen.height());
        QStringList problems = windowFitProblems(*w);
        saveFitShot(*w, shot);
        // Every page of a window with tabs, one at a time.
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == was) continue;
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                for (const QString& p : windowFitProblems(*w))
                    if (!problems.contains(p)) problems << tabs->tabText(i) + QStringLiteral(": ") + p;
                saveFitShot(*w, shot + QStringLiteral("-") + tabs->tabText(i));
            }
            tabs->setCurrentIndex(was);
        }
        // Every line in the log: a failure's message is cut short.
        for (const QString& p : problems) qWarning().noquote() << p;
        QVERIFY2(
            problems.isEmpty(),
            qPrintable(
                QStringLiteral("%1 problems, the first: %2").arg(problems.size()).arg(problems.value(0))));
    }

    // The check itself: each small window shows one fault it must find, or
    // none where a widget says that its text moves through it.
    void checkFindsFaults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("found");  // a part of the problem's line; empty: none
        QTest::newRow("cut caption") << "caption"
                                     << "the caption \"Print Current Detail Report\"";
        QTest::newRow("cut label") << "label"
                                   << "the text \"Old Balance 1,234,567.00\"";
        QTest::newRow("cut path") << "field"
                                  << "the field's \"/home/till/printed/KITCHEN\"";
        QTest::newRow("cut choice") << "choice"
                                    << "the choice \"Kitchen receipt printer\"";
        QTest::newRow("cut tab") << "tab"
                                 << "the tab \"Printers And Halls\"";
        QTest::newRow("child outside") << "outside"
                                       << "outside its parent";
        QTest::newRow("crowded layout") << "crowded"
                                        << "overlaps";
        QTest::newRow("window too large") << "large"
                                          << "larger than the screen";
        QTest::newRow("layout larger than the screen") << "needs"
                                                       << "needs at least";
        QTest::newRow("scrolling text") << "scrolling" << QString();
    }
    void checkFindsFaults() {
        QFETCH(QString, fault);
        QFETCH(QString, found);
        QWidget w;
        const QSize screen = w.screen()->availableGeometry().size();
        w.resize(400, 200);
        if (fault == "caption") {
            auto* b = new QPushButton(QStringLiteral("Print Current Detail Report"), &w);
            b->setGeometry(10, 10, 60, 40);
        } else if (fault == "label" || fault == "scrolling") {
            auto* l = new QLabel(QStringLiteral("Old Balance 1,234,567.00"), &w);
            l->setGeometry(10, 10, 50, 30);
            if (fault == "scrolling") l->setProperty("textOverflow", QStringLiteral("scroll"));
        } else if (fault == "field") {
            auto* e = new QLineEdit(QStringLiteral("/home/till/printed/KITCHEN"), &w);
            e->setGeometry(10, 10, 80, 30);
            e->setFocusPolicy(Qt::NoFocus);  // a field being typed in may scroll
        } else if (fault == "choice") {
            auto* c = new QComboBox(&w);
            c->addItem(QStringLiteral("Kitchen receipt printer"));
            c->setGeometry(10, 10, 90, 30);
        } else if (fault == "tab") {
            auto* t = new QTabBar(&w);
            t->setUsesScrollButtons(false);
            t->setElideMode(Qt::ElideRight);
            t->addTab(QStringLiteral("Settings"));
            t->addTab(QStringLiteral("Printers And Halls"));
            t->setGeometry(10, 10, 120, 40);
        } else if (fault == "outside") {
            (new QWidget(&w))->setGeometry(350, 150, 100, 100);
        } else if (fault == "crowded") {
            auto* row = new QHBoxLayout(&w);
            for (int i = 0; i < 3; ++i) {
                auto* b = new QPushButton(QStringLiteral("OK"), &w);
                b->setMinimumWidth(200);
                row->addWidget(b);
            }
            // A window held below what its layout needs, as a fixed screen does.
            w.setFixedSize(400, 200);
        } else if (fault == "large") {
            w.resize(screen + QSize(10, 10));
        } else if (fault == "needs") {
            auto* box = new QVBoxLayout(&w);
            auto* tall = new QWidget(&w);
            tall->setMinimumHeight(screen.height() + 50);
            box->addWidget(tall);
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QStringList problems = windowFitProblems(w);
        if (found.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        } else {
            QVERIFY2(problems.join(u'\n').contains(found), qPrintable(problems.join(u'\n')));
        }
    }

    // The cashier leaves an empty bill with OK, which lies on the screen.
    void cashInvoiceLeavesAnEmptyBill() {
        Tf_cashinv w(*till->m, *till->rep);
        ui::fillScreen(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.bok->isVisible());
        const QRect ok(w.bok->mapToGlobal(QPoint(0, 0)), w.bok->size());
        QVERIFY(w.screen()->availableGeometry().contains(ok));
        QTest::mouseClick(w.bok, Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }
};

int main(int argc, char** argv) {
    useOffscreenScreen(screenSizeFromEnvironment("TILL_SCREEN", QSize(1024, 768)));
    QApplication app(argc, argv);
    TestWindowFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
