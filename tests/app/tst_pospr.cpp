// The main window on a real demo till: launcher visibility, guarded
// launchers, the cash loops, the printer switch, the language, the hot keys.
//
// TILL_SCREENSHOTS=<folder> app_tst_pospr renderMainWindow
// writes the main window at 1024x768 in English and Arabic as PNG files.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QtTest>

#include "app/p_pospr.h"
#include "backoffice/p_barprn.h"
#include "backoffice/p_control.h"
#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "modalwindow.h"
#include "platform/paths.h"
#include "platform/translator.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/touchkeyboard.h"

using db::Value;

namespace {

QString notAvailable(const QString& what) {
    return QStringLiteral("\"%1\" is not available yet.").arg(what);
}

// A demo till with a logged-in user and its main window (not shown yet).
struct Till {
    // Holds the demo databases that posExec, start and the tests open by file name.
    TillTestFolder folder;
    // Declared before m and w, so it is destroyed after them and still exists while they are torn
    // down.
    ScriptedDialogs dlg;
    std::unique_ptr<Tposmodule> m;
    // Declared after m, so it is destroyed first, before the module it was built on.
    std::unique_ptr<Tf_pospr> w;

    // Opens a separate connection on the till database, runs one statement and closes it again.
    // Tests call it before start() so the module reads the changed CONFIGS row when it opens.
    void posExec(const QString& sql, const QList<Value>& params = {}) {
        db::FbConnection c(folder.file(QStringLiteral("POSLUMERIA.gdb")));
        c.open();
        c.exec(sql, params);
        c.close();
    }
    // The keypad answer is queued before DataModuleCreate because creating the module asks for the
    // log-in password. Returns false without a window unless the module reports Ready. The asked
    // list is cleared so later checks see only the test's own questions. "1234" logs in the
    // manager, "1111" the cashier and, once set, "2222" the waiter.
    bool start(const QString& password = QStringLiteral("1234")) {
        dlg.ok(QStringLiteral("keypad"), password);
        m = std::make_unique<Tposmodule>();
        if (m->DataModuleCreate() != Tposmodule::StartResult::Ready) return false;
        dlg.asked.clear();
        w = std::make_unique<Tf_pospr>(*m);
        return true;
    }
    // Bills of the day as "ID:IACTIVE:TABLENO:lines".
    QStringList bills() {
        QStringList out;
        // The sub-select counts the ITEMS rows of each bill. An empty table number leaves nothing
        // between the colons, as in ":False::1" expected below.
        for (const auto& r :
             m->pos()
                 .query(QStringLiteral("select c.ID, c.IACTIVE, c.TABLENO, (select count(*) from "
                                       "ITEMS i where i.CURRFAC = c.ID) from CURRFAC c order by c.ID"))
                 .rows)
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
        return out;
    }
    // Appends and posts one line with the given item code. Tests call it while a bill is current
    // to make that bill non-empty.
    void addLine(const char* item = "1001") {
        Dataset& lines = *m->items;
        lines.append();
        lines[QStringLiteral("ITEM")].setValue(QString::fromLatin1(item));
        lines.post();
    }
};

}  // namespace

class TestPospr : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }
    // The translator is process-wide, so each test sets language 1 back afterwards. Tests that
    // switch to Arabic or French must not leak into the next one.
    void cleanup() { platform::translator().setLanguage(1); }

    // Each CONFIGS column drives one launcher: posbar the bar button, postoush the cash button,
    // postouch the rest button. The rows show "True", "Yes", "t", "yes" and "y" showing a
    // launcher, while "No", "", "False" and "NO" hide it.
    void launcherVisibility_data() {
        QTest::addColumn<QString>("posbar");
        QTest::addColumn<QString>("postoush");
        QTest::addColumn<QString>("postouch");
        QTest::addColumn<QString>("shown");  // of btnbar, btncash, btnrest
        QTest::newRow("all yes") << "True"
                                 << "Yes"
                                 << "t"
                                 << "bar cash rest";
        QTest::newRow("No and empty hide") << "No"
                                           << ""
                                           << "yes"
                                           << "rest";
        QTest::newRow("invoice hidden") << "False"
                                        << "y"
                                        << "NO"
                                        << "cash";
    }
    void launcherVisibility() {
        QFETCH(QString, posbar);
        QFETCH(QString, postoush);
        QFETCH(QString, postouch);
        QFETCH(QString, shown);
        Till till;
        till.posExec(QStringLiteral("update configs set posbar = ?, postoush = ?, postouch = ?"),
                     {Value(posbar), Value(postoush), Value(postouch)});
        QVERIFY(till.start());
        Tf_pospr& w = *till.w;
        QString invoked;
        // Both screens are replaced by stubs that only record which one Enter chose. Returning
        // false keeps any loop to a single showing.
        w.showCashInvoice = [&] {
            invoked = QStringLiteral("invoice");
            return false;
        };
        w.showTouchCash = [&](bool) {
            invoked = QStringLiteral("touch");
            return false;
        };
        w.show();
        // The Enter key below goes through the window's shortcuts, so the window must be active
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList visible;
        if (!w.btnbar->isHidden()) visible << QStringLiteral("bar");
        if (!w.btncash->isHidden()) visible << QStringLiteral("cash");
        if (!w.btnrest->isHidden()) visible << QStringLiteral("rest");
        QCOMPARE(visible.join(u' '), shown);

        // Enter ("Bar Cash") opens the invoice, or the touch screen while the invoice is hidden.
        QTest::keyClick(&w, Qt::Key_Return);
        // In the third row the bar launcher is hidden, so Enter must fall back to the touch
        // screen.
        QCOMPARE(invoked,
                 shown.contains(QStringLiteral("bar")) ? QStringLiteral("invoice") : QStringLiteral("touch"));
    }

    // "opens" is "window" for any QDialog, a Tf_ class name for that screen, or empty when the
    // launcher refuses. The "Shifted" row stores users::shiftPassword("4321"), and typing the
    // plain "4321" must still be refused.
    void guardedLaunchers_data() {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("opens");  // the screen's name, empty when refused
        QTest::newRow("Settings, manager") << "AdvGlassButton3"
                                           << "1234"
                                           << "window";
        QTest::newRow("Settings, cashier without possett") << "AdvGlassButton3"
                                                           << "1111"
                                                           << "";
        QTest::newRow("Settings, unknown password") << "AdvGlassButton3"
                                                    << "9999"
                                                    << "";
        QTest::newRow("Settings, shifted password is not plain") << "AdvGlassButton3"
                                                                 << "4321"
                                                                 << "";
        QTest::newRow("control panel, cashier") << "AdvGlassButton5"
                                                << "1111"
                                                << "";
        QTest::newRow("control panel, manager") << "AdvGlassButton5"
                                                << "1234"
                                                << "Tf_control";
        QTest::newRow("Barcode Prn, cashier with POSREPORT") << "RzBitBtn2"
                                                             << "1111"
                                                             << "Tf_barprn";
        QTest::newRow("Barcode Prn, waiter") << "RzBitBtn2"
                                             << "2222"
                                             << "";
    }
    void guardedLaunchers() {
        QFETCH(QString, launcher);
        QFETCH(QString, password);
        QFETCH(QString, opens);
        Till till;
        {
            // The block ends this connection's lifetime before the module opens the same users
            // file in start().
            db::SqliteConnection users(till.folder.file(QStringLiteral("user_.db")));
            users.open();
            users.exec(QStringLiteral("update user_ set pass = ? where username = 'Waiter'"),
                       {Value(QStringLiteral("2222"))});
            users.exec(
                QStringLiteral("insert into user_ (username, pass, possett) values ('Shifted', ?, 'True')"),
                {Value(users::shiftPassword(QStringLiteral("4321")))});
        }
        QVERIFY(till.start());
        // start() has used the log-in answer, so this second keypad answer is the one the launcher
        // asks for.
        till.dlg.ok(QStringLiteral("keypad"), password);
        // A window opens modally; launchers whose window is not there yet say so.
        bool windowShown = false;
        QString shown;
        // The hooks are registered before the click because a modal window keeps click() from
        // returning until it is gone.
        if (opens == QLatin1String("window")) whenShown<QDialog>([&](QDialog&) { windowShown = true; });
        if (opens == QLatin1String("Tf_control")) whenShown<Tf_control>([&](Tf_control&) { shown = opens; });
        if (opens == QLatin1String("Tf_barprn")) whenShown<Tf_barprn>([&](Tf_barprn&) { shown = opens; });
        till.w->findChild<QPushButton*>(launcher)->click();
        QCOMPARE(windowShown, opens == QLatin1String("window"));
        // A row whose window was seen has its expectation cleared. For the current rows the
        // message check below then expects no message at all.
        if (opens == QLatin1String("window")) opens.clear();
        if (opens.startsWith(QLatin1String("Tf_"))) {
            QCOMPARE(shown, opens);
            opens.clear();
        }
        QCOMPARE(till.dlg.messages(), opens.isEmpty() ? QStringList() : QStringList{notAvailable(opens)});
        QVERIFY(!till.w->touser->isActive());  // closed after the check
        // Whatever password the launcher took, the logged-in user stays the manager who started
        // the till.
        QCOMPARE(till.m->CurrentUserName, QStringLiteral("Manager"));
    }

    // Each of the two refused actions is expected to add exactly one permission message.
    void rightsReadOnTheCurrentUser() {
        Till till;
        QVERIFY(till.start(QStringLiteral("1111")));  // the cashier: no UDESIGN, no POSCONFIGS
        till.w->action(QStringLiteral("Design"))->trigger();
        till.w->action(QStringLiteral("External Companies"))->trigger();
        QCOMPARE(till.dlg.messages(),
                 QStringList({"You dont Have permission!!!", "You dont Have permission!!!"}));
    }

    // The first click is cancelled and the window must stay visible. The question's text, icon and
    // choices are then checked before an OK answer lets the second click close the window.
    void exitAsks() {
        Till till;
        QVERIFY(till.start());
        Tf_pospr& w = *till.w;
        w.show();
        till.dlg.cancel(QStringLiteral("confirm"));
        w.AdvGlassButton4->click();
        QVERIFY(w.isVisible());
        const ui::Question& q = till.dlg.asked.last();
        QCOMPARE(q.text, QStringLiteral("Are you sure To exit???"));
        QCOMPARE(q.icon, ui::Icon::Warning);
        QCOMPARE(q.choices, QStringList({"OK", "Cancel"}));
        till.dlg.ok(QStringLiteral("confirm"));
        w.AdvGlassButton4->click();
        QVERIFY(!w.isVisible());
        // Utilities, Exit asks nothing.
        w.show();
        // Cleared so the check below proves the menu's Exit asked nothing at all.
        till.dlg.asked.clear();
        w.action(QStringLiteral("Exit"))->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(till.dlg.asked.isEmpty());
    }

    // F2 toggles MYPRN from the demo's "ON" to "OFF" and back. After each press the stored value,
    // the CONFIGS dataset (open, nothing left unposted), the module's setting and the status label
    // must all agree.
    void printerSwitch() {
        Till till;
        QVERIFY(till.start());
        Tposmodule& m = *till.m;
        auto stored = [&] { return m.pos().scalar(QStringLiteral("select MYPRN from CONFIGS")).toString(); };
        QCOMPARE(stored(), QStringLiteral("ON"));
        till.w->show();
        QVERIFY(QTest::qWaitForWindowActive(till.w.get()));
        for (const char* expected : {"OFF", "ON"}) {
            QTest::keyClick(till.w.get(), Qt::Key_F2);
            QCOMPARE(stored(), QString::fromLatin1(expected));
            QVERIFY(m.CONFIGS->isActive());
            QVERIFY(!m.CONFIGS->updatesPending());
            QCOMPARE(m.setting(QStringLiteral("MYPRN")), QString::fromLatin1(expected));
            QCOMPARE(till.w->RzStatusPrinter->text(), QStringLiteral("Printer: ") + QLatin1String(expected));
        }
        // Any other value switches on.
        till.posExec(QStringLiteral("update configs set myprn = 'x'"));
        m.CONFIGS->close();
        m.CONFIGS->open();
        till.w->F91Click();
        QCOMPARE(stored(), QStringLiteral("ON"));
    }

    // A "C" bill left by a crash comes first; the loop goes on while bills
    // get lines and ends on the first showing whose bill stays empty.
    void cashInvoiceLoop() {
        Till till;
        QVERIFY(till.start());
        Tposmodule& m = *till.m;
        // Builds a bill marked "C" with one line, as a crash would leave it. CURRFAC is closed
        // again so the launcher has to open it itself.
        m.CURRFAC->open();
        m.CURRFAC->append();
        m.CURRFAC->fieldByName(QStringLiteral("IACTIVE")).setValue(QStringLiteral("C"));
        m.CURRFAC->post();
        const QString leftover = m.CURRFAC->fieldByName(QStringLiteral("ID")).asString();
        till.addLine();
        m.CURRFAC->close();

        QStringList shown;
        till.w->show();
        QVERIFY(QTest::qWaitForWindowActive(till.w.get()));
        QList<int> contacts;  // as each showing starts
        // Trace: showing 1 is the leftover bill, which already has a line, so the stub returns
        // true. Showing 2 is a new bill that gets item 1002 and returns true. Showing 3 is a new
        // empty bill that returns false. The stub sets the contact to 7, yet each showing must
        // start at 0, so the launcher resets it before every showing.
        till.w->showCashInvoice = [&] {
            contacts << m.CurrentContactId;
            m.CurrentContactId = 7;
            shown << (*m.CURRFAC)[QStringLiteral("ID")].asString();
            if (shown.size() == 2) till.addLine("1002");
            return shown.size() < 3;  // the screen closed the bills with lines
        };
        QTest::keyClick(till.w.get(), Qt::Key_Return);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(contacts, QList<int>({0, 0, 0}));
        QCOMPARE(shown[0], leftover);
        QVERIFY(shown[1] != leftover && shown[2] != shown[1]);
        // Both bills with lines end as "False", and the third, empty bill has been deleted.
        QCOMPARE(till.bills(),
                 QStringList({leftover + ":False::1", shown[1] + ":False::1"}));  // the empty bill is gone
        QVERIFY(!m.CURRFAC->isActive());
        // After the loop the dataset is closed, and the second line of its SQL text is expected to
        // be a single space again.
        QCOMPARE(m.CURRFAC->sql().value(1), QStringLiteral(" "));
    }

    // A showing that ends without closing its bill (an error, Escape, a
    // signal) parks the bill with its lines and ends the loop; the next
    // launch takes it up again.
    void cashInvoiceShowingNotClosedParksTheBill() {
        Till till;
        // posbar is switched on so the bar launcher is available, although the test calls its
        // click handler directly.
        till.posExec(QStringLiteral("update configs set posbar = 'True'"));
        QVERIFY(till.start());
        QStringList shown;
        // The stub adds a line once and returns false, as a showing that did not close its bill.
        till.w->showCashInvoice = [&] {
            shown << (*till.m->CURRFAC)[QStringLiteral("ID")].asString();
            if (shown.size() == 1) till.addLine();
            return false;
        };
        till.w->btnbarClick();
        QCOMPARE(shown.size(), 1);
        // The bill stays marked "C" with its line and no table number.
        QCOMPARE(till.bills(), QStringList({shown[0] + ":C::1"}));
        till.w->btnbarClick();
        // The second launch shows the parked bill again instead of creating a new one.
        QCOMPARE(shown, QStringList({shown[0], shown[0]}));
    }

    void touchCash_data() {
        QTest::addColumn<int>("multiPrice");
        // "ok" returns true with no line, "line" adds one first, "cancel" returns false, and
        // "unsaved" clears a required column so saving the bill fails.
        QTest::addColumn<QString>("screen");  // what the screen does: "ok", "line", "cancel", "unsaved"
        QTest::addColumn<QString>("bill");    // the bill afterwards, "" when deleted
        QTest::addColumn<bool>("error");
        QTest::newRow("OK without lines deletes the bill") << 0 << "ok"
                                                           << "" << false;
        QTest::newRow("OK with a line keeps it") << 0 << "line"
                                                 << ":C:Take Away:1" << false;
        // Bills made by the cash launcher carry "Take Away" as their table number.
        QTest::newRow("Cancel leaves it") << 0 << "cancel"
                                          << ":C:Take Away:0" << false;
        QTest::newRow("unsaved bill") << 0 << "unsaved"
                                      << ":C:Take Away:0" << true;
        QTest::newRow("multi-price, line") << 1 << "line"
                                           << ":C:Take Away:1" << false;
        QTest::newRow("multi-price, unsaved bill") << 1 << "unsaved"
                                                   << ":C:Take Away:0" << true;
    }
    void touchCash() {
        QFETCH(int, multiPrice);
        QFETCH(QString, screen);
        QFETCH(QString, bill);
        QFETCH(bool, error);
        Till till;
        // The column name is spelled this way in the database. A non-zero value makes the launcher
        // pass true to the touch screen.
        till.posExec(QStringLiteral("update configs set miltiprice = ?"), {Value(multiPrice)});
        QVERIFY(till.start());
        Tposmodule& m = *till.m;
        QString id;
        bool multiPriceShown = false;
        till.w->showTouchCash = [&](bool multi) {
            multiPriceShown = multi;
            // The bill is created by the launcher, so its ID can only be read inside the stub.
            id = (*m.CURRFAC)[QStringLiteral("ID")].asString();
            if (screen == QLatin1String("line")) till.addLine();
            if (screen == QLatin1String("unsaved")) {
                m.CURRFAC->edit();
                (*m.CURRFAC)[QStringLiteral("VAT")].clear();  // a required column
            }
            return screen != QLatin1String("cancel");
        };
        till.w->btncash->click();
        QCOMPARE(multiPriceShown, multiPrice != 0);
        QCOMPARE(till.bills(), bill.isEmpty() ? QStringList() : QStringList{id + bill});
        // A failure names the error below the message.
        const QStringList messages = till.dlg.messages();
        QCOMPARE(messages.size(), error ? 1 : 0);
        // The error text must follow the fixed first line of the message.
        if (error) QVERIFY2(messages[0].startsWith("Error To Save!!!\n"), qPrintable(messages[0]));
        QVERIFY(!m.CURRFAC->isActive());
        // Whatever the outcome, the launcher closes CURRFAC and restores its SQL text as in the
        // invoice loop.
        QCOMPARE(m.CURRFAC->sql().value(1), QStringLiteral(" "));
    }

    void tablesBoard_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("waiter");
        QTest::newRow("manager sees Manage") << "1234" << false;
        QTest::newRow("waiter without Manage") << "2222" << true;
    }
    void tablesBoard() {
        QFETCH(QString, password);
        QFETCH(bool, waiter);
        Till till;
        QVERIFY(till.start(password));
        // A filter and a contact are set beforehand so the stub can check that the launcher clears
        // both before the board opens.
        till.m->CURRFAC->setFilter(QStringLiteral("iactive='D'"));
        till.m->CURRFAC->setFiltered(true);
        till.m->CurrentContactId = 3;
        std::optional<bool> shownAsWaiter;
        till.w->showTablesBoard = [&](bool w) {
            QVERIFY(!till.m->CURRFAC->isFiltered());
            QCOMPARE(till.m->CurrentContactId, 0);
            shownAsWaiter = w;
            // The board's "Log Off" let another user in.
            till.m->CurrentUserName = QStringLiteral("Cashier");
        };
        till.w->btnrest->click();
        // Only the waiter's password, "2222", should open the board in waiter mode.
        QCOMPARE(shownAsWaiter, std::optional<bool>(waiter));
        QVERIFY(till.w->isVisible());
        QCOMPARE(till.w->LabelUser->text(), QStringLiteral("Cashier"));
    }

    // A launcher opened with the manager's password while the cashier is
    // logged in: afterwards the cashier's own rights hold ("External
    // Companies" refused) and the till still works for the cashier.
    void launcherAuthorisesItselfOnly_data() {
        QTest::addColumn<QString>("launcher");
        QTest::newRow("Settings") << "AdvGlassButton3";
        QTest::newRow("control panel") << "AdvGlassButton5";
    }
    // The cashier is logged in and the keypad is answered with the manager's "1234" for the
    // launcher. Afterwards both the module's user name and the touser row must be back on the
    // cashier.
    void launcherAuthorisesItselfOnly() {
        QFETCH(QString, launcher);
        Till till;
        QVERIFY(till.start(QStringLiteral("1111")));
        till.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        bool shown = false;
        whenShown<QDialog>([&](QDialog&) { shown = true; });
        till.w->findChild<QPushButton*>(launcher)->click();
        QVERIFY(shown);
        QCOMPARE(till.m->CurrentUserName, QStringLiteral("Cashier"));
        QCOMPARE((*till.m->touser)[QStringLiteral("USERNAME")].asString(), QStringLiteral("Cashier"));
        till.w->ExternalCompanies1Click();
        // "External Companies" must still be refused with one message, so the manager's rights did
        // not stay behind.
        QCOMPARE(till.dlg.messages(), QStringList{QStringLiteral("You dont Have permission!!!")});
    }

    void changeOfUser() {
        Till till;
        QVERIFY(till.start());
        // Cancel and a wrong password bring the keypad back.
        till.dlg.cancel(QStringLiteral("keypad"))
            .ok(QStringLiteral("keypad"), QStringLiteral("9"))
            .ok(QStringLiteral("keypad"), QStringLiteral("1111"));
        till.w->AdvGlassButton8->click();
        QCOMPARE(till.dlg.asked.size(), 3);
        QCOMPARE(till.m->CurrentUserName, QStringLiteral("Cashier"));
        QCOMPARE(till.w->LabelUser->text(), QStringLiteral("Cashier"));
        QCOMPARE((*till.m->touser)[QStringLiteral("USERNAME")].asString(), QStringLiteral("Cashier"));
    }

    void language() {
        Till till;
        // The dictionary file is copied in so the Arabic and French captions can be looked up.
        QVERIFY(QFile::copy(QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld"),
                            till.folder.file(QStringLiteral("poslumeria.mld"))));
        QFile lang(till.folder.file(QStringLiteral("lang.inf")));
        QVERIFY(lang.open(QIODevice::WriteOnly));
        // lang.inf holding "2" makes the till start in language 2, laid out right to left.
        lang.write("2\r\n");
        lang.close();
        QVERIFY(till.start());
        Tf_pospr& w = *till.w;
        w.show();
        QCOMPARE(w.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(w.btnbar->text(), QStringLiteral("فاتورة"));
        QCOMPARE(w.action(QStringLiteral("Exit"))->text(), QStringLiteral("خروج"));
        QCOMPARE(w.DBTextCashName->text(), QStringLiteral("Demo Till"));  // data stays as it is

        w.action(QStringLiteral("Frensh"))->trigger();
        // Choosing the French menu item writes 3 to lang.inf and switches the captions and the
        // direction at once.
        QCOMPARE(pospr::readLanguageFile(), std::optional<int>(3));
        QCOMPARE(w.btnbar->text(), QStringLiteral("Facture"));
        QCOMPARE(w.layoutDirection(), Qt::LeftToRight);

        // Without lang.inf the language stays as it is; the window opens.
        QVERIFY(QFile::remove(till.folder.file(QStringLiteral("lang.inf"))));
        // Showing the window again without lang.inf keeps French. Choosing English afterwards
        // writes 1.
        w.hide();
        w.show();
        QCOMPARE(w.btnbar->text(), QStringLiteral("Facture"));
        w.action(QStringLiteral("English"))->trigger();
        QCOMPARE(w.btnbar->text(), QStringLiteral("Invoice"));
        QCOMPARE(pospr::readLanguageFile(), std::optional<int>(1));
    }

    void hotKeys() {
        Till till;
        {
            // A cashier who may use the SQL console, not design reports.
            db::SqliteConnection users(till.folder.file(QStringLiteral("user_.db")));
            users.open();
            // usql is switched on for the cashier, while the design right is left as it is.
            users.exec(QStringLiteral("update user_ set usql = 'True' where username = 'Cashier'"));
        }
        QVERIFY(till.start(QStringLiteral("1111")));
        Tf_pospr& w = *till.w;
        QDialog calls;
        w.installHotKeys(&calls);
        w.show();

        // The first Ctrl+Alt+Shift+S is answered with a wrong PIN and gives "Wrong Code ". The
        // second, answered with the database password, opens the dialog named "f_esql".
        till.dlg.ok(QStringLiteral("password"), QStringLiteral("1234"));
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        till.dlg.ok(QStringLiteral("password"), QString::fromLatin1(kDatabasePassword));
        bool console = false;
        whenShown<QDialog>([&](QDialog& d) { console = d.objectName() == QLatin1String("f_esql"); });
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(console);
        QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);  // the cashier may not design
        QCOMPARE(till.dlg.messages(), QStringList({"Wrong Code ", "You dont Have permission!!!"}));
        // Asked in the box itself, masked.
        QCOMPARE(till.dlg.asked.first().kind, QStringLiteral("password"));
        QCOMPARE(till.dlg.asked.first().text, QStringLiteral("Enter Pin Code "));

        // F9 shows the dialog passed to installHotKeys, non-modal, so the till stays usable beside
        // it.
        QTest::keyClick(&w, Qt::Key_F9);
        QVERIFY(calls.isVisible());
        QVERIFY(!calls.isModal());
        QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(w.ttt->isVisible());
    }

    // A key the open screen binds (the touch screen's F9 "Void Current Item",
    // the table bill's F12 "Hardware Cash open") runs the screen's command;
    // elsewhere F9 shows the incoming calls, and F12 is the Zed's key of the
    // main window only.
    void screenKeysComeFirst_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("screenBinds");
        QTest::addColumn<bool>("onMainWindow");
        QTest::addColumn<bool>("callsShown");
        QTest::addColumn<bool>("zedAsked");
        QTest::newRow("F9, screen binds it") << int(Qt::Key_F9) << true << false << false << false;
        QTest::newRow("F9, screen does not") << int(Qt::Key_F9) << false << false << true << false;
        QTest::newRow("F12, screen binds it") << int(Qt::Key_F12) << true << false << false << false;
        QTest::newRow("F12, screen does not") << int(Qt::Key_F12) << false << false << false << false;
        QTest::newRow("F12, main window") << int(Qt::Key_F12) << false << true << false << true;
    }
    void screenKeysComeFirst() {
        QFETCH(int, key);
        QFETCH(bool, screenBinds);
        QFETCH(bool, onMainWindow);
        QFETCH(bool, callsShown);
        QFETCH(bool, zedAsked);
        Till till;
        QVERIFY(till.start());
        Tf_pospr& w = *till.w;
        QDialog calls;
        w.installHotKeys(&calls);
        w.show();
        QDialog screen(&w);
        // The action is parented to the dialog so it is destroyed with it. It is added only in
        // rows where the screen binds the key.
        auto* own = new QAction(&screen);
        own->setShortcut(QKeySequence(key));
        if (screenBinds) screen.addAction(own);
        QSignalSpy ran(own, &QAction::triggered);
        QWidget* target = &w;
        if (!onMainWindow) {
            screen.show();
            target = &screen;
        }
        // Shortcuts go to the active window, and without a window manager nothing becomes active
        // by itself.
        QApplication::setActiveWindow(target);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(ran.count(), screenBinds ? 1 : 0);
        QCOMPARE(calls.isVisible(), callsShown);
        // Any question asked is taken as the Zed's confirmation; the other rows expect none.
        QCOMPARE(!till.dlg.asked.isEmpty(), zedAsked);
    }

    // Without a window manager no window is active after the log-in keypad
    // has gone; a window opened from the main window gives the keyboard
    // back to it when it closes, so F11 and the other menu keys work.
    void menuKeysWorkAfterExternalCompanies() {
        Till till;
        QVERIFY(till.start());
        Tf_pospr& w = *till.w;
        w.show();
        // Mimics the state left after the log-in keypad has gone, with no window active.
        QApplication::setActiveWindow(nullptr);
        // The first hook presses Escape in the External Companies dialog so the trigger returns.
        // QTRY then waits for activation to come back to the main window.
        whenShown<QDialog>([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
        w.action(QStringLiteral("External Companies"))->trigger();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&w));
        QSignalSpy f11(w.action(QStringLiteral("Import/Export To Files")), &QAction::triggered);
        // Replaces the earlier hook so the window F11 opens is closed at once and the key click
        // returns.
        whenShown<QDialog>([](QDialog& d) { d.close(); });
        // The key goes to the focus widget when there is one, as real typing would.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_F11);
        QCOMPARE(f11.count(), 1);
    }

    void restoreDefaultView() {
        Till till;
        QVERIFY(till.start());
        // "TOUSH" in other letters is the same file; the item-menu screen's layout stays.
        const QStringList files = {"TOUSH", "toushview", "toushcash", "MYTOUSH", "MYNOTES", "toushcashm"};
        for (const QString& f : files) {
            QFile file(till.folder.file(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        till.w->action(QStringLiteral("Restor Default View"))->trigger();
        for (const QString& f : files) QCOMPARE(QFile::exists(till.folder.file(f)), f == "toushcashm");
    }

    // The scrolling key help keeps to its own part of the status bar: it
    // never runs under "Printer: ON", the clock or the two fields.
    void statusBarKeyHelpKeepsItsPlace_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("language");
        QTest::newRow("1024x768") << QSize(1024, 768) << 1;
        QTest::newRow("1280x1024") << QSize(1280, 1024) << 1;
        QTest::newRow("1024x768, right to left") << QSize(1024, 768) << 2;
    }
    void statusBarKeyHelpKeepsItsPlace() {
        QFETCH(QSize, size);
        QFETCH(int, language);
        Till till;
        QVERIFY(QFile::copy(QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld"),
                            till.folder.file(QStringLiteral("poslumeria.mld"))));
        QVERIFY(till.start());
        Tf_pospr& w = *till.w;
        // The size is set before show() and the language after exposure. Posted events are then
        // flushed so the status bar's new layout is measured, not the old one.
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        platform::translator().setLanguage(language);
        QCoreApplication::sendPostedEvents();
        QWidget* help = w.findChild<QWidget*>(QStringLiteral("RzMarqueeStatus1"));
        QVERIFY(help);
        // Rectangles are mapped to window coordinates so the help and the fields are compared in
        // one frame.
        const QRect helpRect(help->mapTo(&w, QPoint(0, 0)), help->size());
        QVERIFY(helpRect.width() > 0);
        for (QWidget* field :
             {static_cast<QWidget*>(w.RzStatusPrinter), w.findChild<QWidget*>("RzClockStatus1"),
              static_cast<QWidget*>(w.RzFieldStatus1), static_cast<QWidget*>(w.RzFieldStatus2)}) {
            QVERIFY(field && field->isVisible());
            const QRect r(field->mapTo(&w, QPoint(0, 0)), field->size());
            QVERIFY2(!helpRect.intersects(r), qPrintable(field->objectName()));
            // Each field shows its whole text.
            const QString text = field->property("text").toString();
            QVERIFY2(field->width() >= field->fontMetrics().horizontalAdvance(text), qPrintable(text));
        }
        // The scrolling text stays short of the printer field: the strip of
        // the help next to it shows nothing but the bar. The text fills the
        // help's whole width now and then, so it is looked at for a while.
        const int strip = 12;
        const QRect edge = help->isRightToLeft() ? QRect(0, 0, strip, help->height())
                                                 : QRect(help->width() - strip, 0, strip, help->height());
        // Six grabs 150 ms apart catch the moving text at different positions. Every pixel of a
        // strip must match its top-left pixel, the bar's background.
        for (int shot = 0; shot < 6; ++shot) {
            const QImage bar = help->grab(edge).toImage();
            const QRgb background = bar.pixel(0, 0);
            for (int y = 0; y < bar.height(); ++y)
                for (int x = 0; x < bar.width(); ++x)
                    QVERIFY2(bar.pixel(x, y) == background,
                             qPrintable(QStringLiteral("shot %1, pixel %2,%3").arg(shot).arg(x).arg(y)));
            QTest::qWait(150);
        }
    }

    // The transfer's message over the main window is in the window's
    // language, as its buttons are.
    void transferMessageInTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("Arabic") << 2;
        QTest::newRow("French") << 3;
    }
    void transferMessageInTheLanguage() {
        QFETCH(int, language);
        Till till;
        QVERIFY(QFile::copy(QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld"),
                            till.folder.file(QStringLiteral("poslumeria.mld"))));
        QVERIFY(till.start());
        Tf_pospr& w = *till.w;
        w.resize(1024, 768);
        w.show();
        // The window is made active so the transfer button's click and the keypad that follows
        // reach it.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        platform::translator().setLanguage(language);
        till.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        QTest::mouseClick(w.RzBitBtn4, Qt::LeftButton);
        const QString done = platform::translator().dictionary().translate(
            QStringLiteral("The Transfer Is Complete"), language);
        // The translation must differ from the English text, or the check below could pass without
        // any translation.
        QVERIFY(done != QLatin1String("The Transfer Is Complete"));
        QVERIFY2(till.dlg.messages().contains(done),
                 qPrintable(till.dlg.messages().join(QLatin1String(" | "))));
    }

    void renderMainWindow() {
        Till till;
        QVERIFY(QFile::copy(QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld"),
                            till.folder.file(QStringLiteral("poslumeria.mld"))));
        QVERIFY(till.start());
        Tf_pospr& w = *till.w;
        w.resize(1024, 768);
        w.show();
        // Without TILL_SCREENSHOTS the images go to the test folder and are removed with it.
        const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS", till.folder.path());
        QDir().mkpath(folder);
        for (const auto& [language, name] : {std::pair{1, "main-en.png"}, std::pair{2, "main-ar.png"}}) {
            platform::translator().setLanguage(language);
            QCoreApplication::sendPostedEvents();  // lay the window out again
            const QImage shot = w.grab().toImage();
            // The grab must keep the 1024x768 set above in both languages.
            QCOMPARE(shot.size(), QSize(1024, 768));
            QVERIFY(shot.save(folder + u'/' + QString::fromLatin1(name)));
        }
        // Every launcher fits the window and shows its whole caption.
        for (QPushButton* b : w.findChildren<QPushButton*>()) {
            // Hidden buttons, buttons without a caption and buttons belonging to other windows are
            // skipped.
            if (b->isHidden() || b->text().isEmpty() || b->window() != &w) continue;
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()), qPrintable(b->text()));
        }
    }
};

// Unlike the event-guard test, this one runs under the application that QTEST_MAIN creates.
QTEST_MAIN(TestPospr)
#include "tst_pospr.moc"
