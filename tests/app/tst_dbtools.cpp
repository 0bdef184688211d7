// The settings window and the database tools as the main window opens them
// on a real demo till: editing, saving and cancelling settings and halls,
// the database window's backup and restore, the SQL console, the upgrade
// and the Utilities menu.
//
// TILL_SCREENSHOTS=<folder> app_tst_dbtools screenshots
// writes the settings window, the database window and the SQL console as PNG.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "app/p_pospr.h"
#include "data/configedit.h"
#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"
#include "data/p_posmodule.h"
#include "modalwindow.h"
#include "platform/translator.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_config.h"
#include "ui/p_esql.h"
#include "ui/p_validate.h"
#include "ui/settingsgrid.h"

using db::Value;

namespace {

// One test's till. Members are destroyed in reverse order of declaration, so the Tf_pospr goes
// before the Tposmodule it was built from, and both before the folder.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<Tf_pospr> w;

    // The keypad answer is queued before DataModuleCreate, which asks for the log-in password. The
    // asked dialogs are then cleared, so tests count only dialogs that come after log-in. Returns
    // false unless the start reached Ready.
    bool start(const QString& password = QStringLiteral("1234")) {
        dlg.ok(QStringLiteral("keypad"), password);
        m = std::make_unique<Tposmodule>();
        if (m->DataModuleCreate() != Tposmodule::StartResult::Ready) return false;
        dlg.asked.clear();
        w = std::make_unique<Tf_pospr>(*m);
        w->show();
        return true;
    }
    // A value as a second attachment reads it from the database.
    Value stored(const QString& sql) {
        // A new attachment on each call, so it sees only what the till has committed.
        db::FbConnection c(folder.file(QStringLiteral("POSLUMERIA.gdb")));
        c.open();
        return c.scalar(sql);
    }
    // Opens the settings window with the manager's password and runs `fn` in it.
    void settings(std::function<void(Tf_config&)> fn) {
        // The keypad answer and the handler are queued before the click that opens the window.
        dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        whenShown<Tf_config>(std::move(fn));
        w->AdvGlassButton3->click();
    }
};

// setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so it is
// emitted by hand. When the text is missing, QVERIFY fails the test and returns.
void choose(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    QVERIFY(i >= 0);
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

}  // namespace

class TestDbTools : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // POSBAR set to "False" hides the launcher bar. The test also checks that saving writes the
    // till name and a new hall, leaves the module's hall count equal to the table's, creates both
    // job triggers, and shows no message.
    void settingsSaveAllWritesAndHidesLaunchers() {
        Till till;
        QVERIFY(till.start());
        QVERIFY(!till.w->btnbar->isHidden());
        till.settings([&](Tf_config& f) {
            auto* posbar = qobject_cast<QComboBox*>(f.VerticalGrid1->editorOf("POSBAR"));
            choose(posbar, "False");
            auto* name = qobject_cast<QLineEdit*>(f.VerticalGrid1->editorOf("CASHNAME"));
            name->setText("Bar 2");
            // setText does not emit editingFinished, and the grid takes the value only on that
            // signal.
            emit name->editingFinished();
            f.HallAdd->click();
            QAbstractItemModel* halls = f.GridZale->model();
            // Column 1 is the hall name, and the last row is the hall just added.
            QVERIFY(halls->setData(halls->index(halls->rowCount() - 1, 1), "Garden"));
            f.RzBitBtn1->click();
            QVERIFY(!f.isVisible());
        });
        QCOMPARE(till.stored("SELECT NAME FROM MYZALE WHERE ID = (SELECT MAX(ID) FROM MYZALE)").toString(),
                 QStringLiteral("Garden"));
        QVERIFY(till.w->btnbar->isHidden());
        QCOMPARE(till.stored("SELECT POSBAR FROM CONFIGS").toString(), QStringLiteral("False"));
        QCOMPARE(till.stored("SELECT CASHNAME FROM CONFIGS").toString(), QStringLiteral("Bar 2"));
        // The main window shows the new till name at once.
        QCOMPARE(till.w->DBTextCashName->text(), QStringLiteral("Bar 2"));
        QCOMPARE(till.stored("SELECT COUNT(*) FROM MYZALE").toInt(), till.m->ZALE->recordCount());
        QCOMPARE(till.stored("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN ('INVOICE2JOB', "
                             "'ITEMS2JOB')")
                     .toInt(),
                 2);
        QVERIFY(till.dlg.messages().isEmpty());
    }

    // "Add Hall" opens the editor on the new hall's row; what is typed there
    // names the new hall, and the row stays current after the editor saves.
    void addHallEditsTheNewRow() {
        Till till;
        QVERIFY(till.start());
        QString first;
        till.settings([&](Tf_config& f) {
            for (int i = 0; i < f.Pages->count(); ++i)
                if (f.Pages->tabText(i) == QLatin1String("Printers And Halls")) f.Pages->setCurrentIndex(i);
            // Makes the window active so focus and typed keys reach the editor.
            QApplication::setActiveWindow(&f);
            QAbstractItemModel* halls = f.GridZale->model();
            const int added = halls->rowCount();
            QVERIFY(added > 0);
            first = halls->index(0, 1).data().toString();
            f.HallAdd->click();
            QCOMPARE(halls->rowCount(), added + 1);
            QCOMPARE(f.GridZale->currentIndex().row(), added);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            QVERIFY(f.GridZale->isAncestorOf(editor));
            editor->selectAll();
            QTest::keyClicks(editor, "Garden");
            QTest::keyClick(editor, Qt::Key_Return);
            // Waits, since the typed name may reach the model only after the editor commits.
            QTRY_COMPARE(halls->index(added, 1).data().toString(), QStringLiteral("Garden"));
            QCOMPARE(halls->index(0, 1).data().toString(), first);
            QCOMPARE(f.GridZale->currentIndex().row(), added);
            f.RzBitBtn1->click();
        });
        QCOMPARE(till.stored("SELECT NAME FROM MYZALE WHERE ID = (SELECT MAX(ID) FROM MYZALE)").toString(),
                 QStringLiteral("Garden"));
        QCOMPARE(till.stored("SELECT NAME FROM MYZALE WHERE ID = (SELECT MIN(ID) FROM MYZALE)").toString(),
                 first);
    }

    // "Reset Printers" clears the kitchen printer but keeps the receipt printer. A cancel must
    // then leave the database, the module's copy of the setting and the hall table as they were,
    // with no pending hall updates.
    void settingsCancelDropsPrintersAndHalls() {
        Till till;
        QVERIFY(till.start());
        const QString kitchen = till.stored("SELECT KITCHEN FROM CONFIGS").toString();
        const QString receipts = till.stored("SELECT PINVOICE FROM CONFIGS").toString();
        QVERIFY(!kitchen.isEmpty());
        const int halls = till.stored("SELECT COUNT(*) FROM MYZALE").toInt();
        till.settings([&](Tf_config& f) {
            f.RzBitBtn3->click();  // "Reset Printers"
            QCOMPARE(f.printerEdits.value("KITCHEN")->text(), QString());
            QCOMPARE(f.printerEdits.value("PINVOICE")->text(), receipts);  // kept
            f.HallAdd->click();
            QTest::keyClick(&f, Qt::Key_Escape);  // "Cancel"
            QVERIFY(!f.isVisible());
        });
        QCOMPARE(till.stored("SELECT KITCHEN FROM CONFIGS").toString(), kitchen);
        QCOMPARE(till.m->setting("KITCHEN"), kitchen);
        QCOMPARE(till.stored("SELECT COUNT(*) FROM MYZALE").toInt(), halls);
        QCOMPARE(till.m->ZALE->recordCount(), halls);
        QVERIFY(!till.m->ZALE->updatesPending());
    }

    void printerPickersListTheInstalledPrinters() {
        Till till;
        QVERIFY(till.start());
        const QStringList installed = QPrinterInfo::availablePrinterNames();
        // With no printer there would be nothing to pick, so the test is skipped.
        if (installed.isEmpty()) QSKIP("no printer installed (start a CUPS server to run this)");
        till.settings([&](Tf_config& f) {
            QComboBox* fast = f.pickers.value("cbfast");
            QCOMPARE(fast->count(), int(installed.size()));
            choose(fast, installed.last());
            QCOMPARE(f.printerEdits.value("FASTFOOD")->text(), installed.last());
            f.RzBitBtn1->click();
        });
        QCOMPARE(till.stored("SELECT FASTFOOD FROM CONFIGS").toString(), installed.last());
    }

    void settingsSaveThatFailsStaysOpen() {
        Till till;
        QVERIFY(till.start());
        // Another till holds the settings row.
        db::FbConnection other(till.folder.file("POSLUMERIA.gdb"));
        other.open();
        // The update is left uncommitted, so this transaction holds a lock on the settings row
        // until the rollback.
        other.begin();
        other.exec("UPDATE CONFIGS SET CASHNAME = CASHNAME");
        bool stayed = false;
        till.settings([&](Tf_config& f) {
            auto* name = qobject_cast<QLineEdit*>(f.VerticalGrid1->editorOf("CASHNAME"));
            name->setText("Bar 3");
            emit name->editingFinished();
            // This save meets the lock and fails. The window has to stay open so the edit is not
            // lost.
            f.RzBitBtn1->click();
            stayed = f.isVisible();
            other.rollback();
            f.RzBitBtn1->click();  // the other till let go
            QVERIFY(!f.isVisible());
        });
        QVERIFY(stayed);
        QVERIFY(till.dlg.messages().value(0).startsWith("Error To Save!!!"));
        QCOMPARE(till.stored("SELECT CASHNAME FROM CONFIGS").toString(), QStringLiteral("Bar 3"));
    }

    // A value a field cannot hold, typed into the window, is refused in a
    // message that names the field by the caption the window shows, in the
    // window's language, and the field shows the stored value again.
    void settingsRefusesWhatAFieldCannotHold_data() {
        // The language is the translator's number: 1 is the language the guard below restores, 3
        // is French.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("Rounding") << 1 << "ROUNDING"
                                  << "two"
                                  << "Rounding takes a number.";
        QTest::newRow("Category Rows, a fraction") << 1 << "CATCOL"
                                                   << "4.5"
                                                   << "Category Rows takes a number.";
        QTest::newRow("Pos Name") << 1 << "CASHNAME" << QString(31, u'x')
                                  << "Pos Name holds at most 30 characters.";
        QTest::newRow("Point Qty") << 1 << "POINTQTY"
                                   << "a lot"
                                   << "Point Qty takes a number.";
        // SN has no caption, so the message falls back to "This field".
        QTest::newRow("the row without a caption") << 1 << "SN"
                                                   << "ABCD"
                                                   << "This field holds at most 3 characters.";
        // Editors outside the grid are named "DBEdit" plus the field's name.
        QTest::newRow("Free By Qty") << 1 << "DBEditFreeByQty"
                                     << "many"
                                     << "Free By Qty takes a number.";
        QTest::newRow("Invoice Printer")
            << 1 << "DBEditPINVOICE" << QString(251, u'p') << "Invoice Printer holds at most 250 characters.";
        // In French the message is French, naming the French caption.
        QTest::newRow("Category Rows, French")
            << 3 << "CATCOL"
            << "x" << QString::fromUtf8("Lignes catégories n'accepte qu'un nombre.");
        QTest::newRow("Pos Name, French")
            << 3 << "CASHNAME" << QString(31, u'x')
            << QString::fromUtf8("Nom de caisse contient au plus 30 caractères.");
    }
    // Loads the dictionary so captions and messages follow the chosen language.
    void settingsRefusesWhatAFieldCannotHold() {
        QFETCH(int, language);
        QFETCH(QString, editor);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Till till;
        QVERIFY(till.start());
        QVERIFY(platform::translator().setDictionaryFile(
            QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld")));
        platform::translator().setLanguage(language);
        // Restores language 1 when the test ends, even when a QVERIFY returns early.
        const auto english = qScopeGuard([] { platform::translator().setLanguage(1); });
        QString stored, shown;
        till.settings([&](Tf_config& f) {
            auto* edit = f.findChild<QLineEdit*>(editor);
            QVERIFY(edit);
            for (int page = 0; page < f.Pages->count(); ++page)
                if (f.Pages->widget(page)->isAncestorOf(edit)) f.Pages->setCurrentIndex(page);
            QApplication::setActiveWindow(&f);
            edit->setFocus();
            stored = edit->text();
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
            shown = edit->text();
            f.RzBitBtn2->click();
        });
        QCOMPARE(shown, stored);  // the stored value again
        // Exactly one message: the value is refused once, not again when the window closes.
        QCOMPARE(till.dlg.messages().size(), 1);
        const QString said = till.dlg.messages().first();
        QCOMPARE(said, message);
        // Never the column behind the field.
        const QString column = editor.startsWith("DBEdit") ? editor.mid(6).toUpper() : editor;
        QVERIFY2(!said.contains(QRegularExpression("\\b" + column + "\\b")), qPrintable(said));
    }

    // Return moves from the CASHNO row to the SALESNO row. Tab lands on the VATTYPE editor or a
    // widget inside it, such as a combo's line edit.
    void settingsGridsByKeyboard() {
        Till till;
        QVERIFY(till.start());
        till.settings([&](Tf_config& f) {
            QApplication::setActiveWindow(&f);
            QWidget* cash = f.VerticalGrid1->editorOf("CASHNO");
            cash->setFocus();
            QTest::keyClick(cash, Qt::Key_Return);
            QCOMPARE(f.focusWidget(), f.VerticalGrid1->editorOf("SALESNO"));
            QTest::keyClick(f.focusWidget(), Qt::Key_Tab);
            QVERIFY(f.VerticalGrid1->editorOf("VATTYPE")->isAncestorOf(f.focusWidget()) ||
                    f.focusWidget() == f.VerticalGrid1->editorOf("VATTYPE"));
            // A fixed list offers only its values.
            auto* mob = qobject_cast<QComboBox*>(f.VerticalGrid2->editorOf("MOB"));
            QVERIFY(!mob->isEditable());
            QCOMPARE(mob->count(), 4);
            f.RzBitBtn2->click();
        });
    }

    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, as the hint says.
    void settingsPagesByKeyboard() {
        Till till;
        QVERIFY(till.start());
        till.settings([&](Tf_config& f) {
            QApplication::setActiveWindow(&f);
            QWidget* cash = f.VerticalGrid1->editorOf("CASHNO");
            cash->setFocus();
            QTest::keyClick(cash, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(f.Pages->currentIndex(), 1);
            // The page change can leave no focus widget, so the key goes to the window then.
            QTest::keyClick(f.focusWidget() ? f.focusWidget() : &f, Qt::Key_Backtab,
                            Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(f.Pages->currentIndex(), 0);
            f.RzBitBtn2->click();
        });
    }

    // Check boxes and page tabs are big enough for a finger on both pages.
    void settingsControlsFitAFinger() {
        // At 1024 x 768, tabs must be at least 44 px high and every check box mark at least 28 px
        // wide.
        Till till;
        QVERIFY(till.start());
        till.settings([&](Tf_config& f) {
            f.resize(1024, 768);
            QCOMPARE(f.Pages->tabBar()->tabRect(0).height() >= 44, true);
            const QList<QCheckBox*> boxes = f.findChildren<QCheckBox*>();
            QVERIFY(!boxes.isEmpty());
            for (QCheckBox* box : boxes) {
                QStyleOptionButton opt;
                opt.initFrom(box);
                const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
                QVERIFY2(mark.width() >= 28, qPrintable(box->objectName()));
            }
            f.RzBitBtn2->click();
        });
    }

    // createJobTriggers returns how many triggers it made. It made 2 here, and after ITEMS2JOB is
    // dropped it makes none and does not bring ITEMS2JOB back, because INVOICE2JOB still exists.
    void jobTriggersOnlyWhenTheFirstIsNew() {
        Till till;
        QVERIFY(till.start());
        QCOMPARE(configedit::createJobTriggers(till.m->pos()), 2);
        till.m->pos().exec("DROP TRIGGER ITEMS2JOB");
        QCOMPARE(configedit::createJobTriggers(till.m->pos()), 0);
        QCOMPARE(till.m->pos()
                     .scalar("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'ITEMS2JOB'")
                     .toInt(),
                 0);
    }

    void databaseWindowBacksUpThenRestores() {
        Till till;
        QVERIFY(till.start());
        QStringList leds;
        bool restoreAtFirst = true;
        // Registered before the menu item is triggered, because the window runs as soon as it is
        // triggered.
        whenShown<Tf_validate>([&](Tf_validate& v) {
            // Restore starts disabled and is enabled only by a backup. After a restore it is
            // disabled again.
            restoreAtFirst = v.BtnRestore->isEnabled();
            QCOMPARE(v.Edit1->text(), till.folder.file("POSLUMERIA.gdb"));
            v.BtnBackup->click();
            leds << v.ledText();
            QVERIFY(v.BtnRestore->isEnabled());
            QVERIFY(!v.Memo1->toPlainText().isEmpty());
            v.BtnRestore->click();
            leds << v.ledText();
            QVERIFY(!v.BtnRestore->isEnabled());
            v.BtnValidation->click();
            leds << v.ledText();
            v.BtnExit->click();
        });
        till.w->action("Database Maintenance")->trigger();
        QVERIFY(!restoreAtFirst);
        QCOMPARE(leds, QStringList({"Backup Complete", "Restore Complete", "Validation Complete"}));
        QCOMPARE(till.dlg.messages(), QStringList{"Press ok To Exit The Program..."});
        QVERIFY(!till.w->isVisible());  // the program ends
        // Ending the program also disconnects the POS database.
        QVERIFY(!till.m->posConnected());
    }

    void sqlConsoleBehindItsPin() {
        Till till;
        QVERIFY(till.start());
        till.w->installHotKeys(nullptr);
        // The console asks for the database password before it opens.
        till.dlg.ok("password", QString::fromLatin1(kDatabasePassword));
        whenShown<Tf_esql>([&](Tf_esql& c) {
            QCOMPARE(c.Memo1->toPlainText(), QStringLiteral("select * from configs "));
            c.RzBitBtn2->click();
            QCOMPARE(c.Query1->rowCount(), 1);
            // Running a statement moves it to Memo2 without its trailing space and empties Memo1.
            QCOMPARE(c.Memo2->toPlainText(), QStringLiteral("select * from configs"));
            QVERIFY(c.Memo1->toPlainText().isEmpty());
            c.Memo1->setPlainText("update configs set cashname = 'Console'");
            QApplication::setActiveWindow(&c);
            QTest::keyClick(c.Memo1, Qt::Key_F5);
            QCOMPARE(c.Query1->rowCount(), 0);
            c.RzBitBtn2->click();  // an empty statement
            c.BtnExit->click();
        });
        // The hot key that opens the SQL console.
        QTest::keyClick(till.w.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        // The empty statement is the only thing that raises a message.
        QCOMPARE(till.dlg.messages(), QStringList{"Error"});
        // A fresh attachment reads the new name, so the console committed the update.
        QCOMPARE(till.stored("SELECT CASHNAME FROM CONFIGS").toString(), QStringLiteral("Console"));
        QCOMPARE(
            till.stored("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'ERESTORE'").toInt(),
            1);
    }

    void upgradeEndsInDatabaseMaintenance() {
        Till till;
        QVERIFY(till.start());
        // The value must survive the upgrade unchanged.
        till.m->pos().exec("UPDATE CONFIGS SET MMM = '26'");
        bool window = false;
        whenShown<Tf_validate>([&](Tf_validate& v) {
            window = true;
            v.BtnExit->click();
        });
        till.w->action("Upgrade to 2023")->trigger();
        QVERIFY(window);
        QCOMPARE(till.dlg.messages(), QStringList{"Press ok To Exit The Program..."});
        QVERIFY(!till.w->isVisible());
        QCOMPARE(till.stored("SELECT MMM FROM CONFIGS").toString(), QStringLiteral("26"));
        QCOMPARE(
            till.stored("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'ERESTORE'").toInt(),
            1);
    }

    // Each database tool asks its own right of the current user: a user
    // with every right but that one is refused, asked nothing more, and the
    // till goes on as it was. The demo's cashier holds none of them.
    void databaseToolsAskTheirRight_data() {
        QTest::addColumn<QString>("tool");  // the menu item, or the SQL console's hot key
        QTest::addColumn<QString>("right");
        QTest::newRow("Maintenance Of Next Invoice") << "Maintenance Of Next Invoice"
                                                     << "UMAINT";
        QTest::newRow("Maintenance With New SN") << "Maintenance With New SN"
                                                 << "UMAINT";
        QTest::newRow("Upgrade to 2023") << "Upgrade to 2023"
                                         << "UMAINT";
        QTest::newRow("Update Performance") << "Update Performance"
                                            << "UMAINT";
        QTest::newRow("Database Maintenance") << "Database Maintenance"
                                              << "UMAINT";
        QTest::newRow("Empty Pos data") << "Empty Pos data"
                                        << "UDESIGN";
        QTest::newRow("SQL console") << "Ctrl+Alt+Shift+S"
                                     << "USQL";
    }
    // Builds a user "Almost": a copy of Manager with password 5555 and only `right` set to
    // 'False'. The connection is scoped so it ends before the till starts. Then both "Almost" and
    // the cashier (1111) must be refused with one dialog in all after log-in, while the till stays
    // open and connected.
    void databaseToolsAskTheirRight() {
        QFETCH(QString, tool);
        QFETCH(QString, right);
        Till till;
        {
            db::SqliteConnection users(till.folder.file(QStringLiteral("user_.db")));
            users.open();
            users.exec(
                QStringLiteral("create temp table almost as select * from user_ where username = 'Manager'"));
            // The right's column name is pasted into the SQL, so it must be a plain column of
            // user_.
            users.exec(QStringLiteral("update almost set username = 'Almost', pass = '5555', %1 = 'False'")
                           .arg(right));
            users.exec(QStringLiteral("insert into user_ select * from almost"));
        }
        for (const QString& password : {QStringLiteral("5555"), QStringLiteral("1111")}) {
            QVERIFY(till.start(password));
            till.w->installHotKeys(nullptr);
            if (tool.startsWith(QLatin1String("Ctrl+")))
                QTest::keyClick(till.w.get(), Qt::Key_S,
                                Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
            else
                till.w->action(tool)->trigger();
            QCOMPARE(till.dlg.messages(), QStringList{"You dont Have permission!!!"});
            QCOMPARE(till.dlg.asked.size(), 1);
            QVERIFY(till.w->isVisible());
            QVERIFY(till.m->posConnected());
            // The window is destroyed before the module, ready for the next log-in.
            till.w.reset();
            till.m.reset();
        }
    }

    // A start that failed before anybody logged in (ipm.txt missing) sends
    // the user to the database tools: they ask for the password of a user
    // who holds the maintenance right, then run.
    void toolsAfterAFailedStart_data() {
        QTest::addColumn<QString>("password");  // empty: Cancel on the keypad
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("manager") << "1234" << true << QStringList{};  // messages not compared
        QTest::newRow("cashier, without the right")
            << "1111" << false << QStringList{"You dont Have permission!!!"};
        QTest::newRow("unknown password") << "9999" << false << QStringList{"You dont Have permission!!!"};
        QTest::newRow("cancel") << "" << false << QStringList{};
    }
    // Removing ipm.txt makes the start fail with nobody logged in, yet the window is still shown.
    // The tool must ask on the keypad first. It has run exactly when the window is hidden, since
    // that tool ends the program.
    void toolsAfterAFailedStart() {
        QFETCH(QString, password);
        QFETCH(bool, runs);
        QFETCH(QStringList, messages);
        Till till;
        QVERIFY(QFile::remove(till.folder.file(QStringLiteral("ipm.txt"))));
        till.m = std::make_unique<Tposmodule>();
        QCOMPARE(till.m->DataModuleCreate(), Tposmodule::StartResult::Failed);
        QVERIFY(till.m->CurrentUserName.isEmpty());
        till.w = std::make_unique<Tf_pospr>(*till.m);
        till.w->show();
        till.dlg.asked.clear();
        if (password.isEmpty())
            till.dlg.cancel(QStringLiteral("keypad"));
        else
            till.dlg.ok(QStringLiteral("keypad"), password);
        // "Maintenance Of Next Invoice" ends the program once it has run.
        till.w->action(QStringLiteral("Maintenance Of Next Invoice"))->trigger();
        QCOMPARE(till.dlg.asked.first().kind, QStringLiteral("keypad"));
        QCOMPARE(!till.w->isVisible(), runs);
        if (runs)
            QVERIFY(!till.dlg.messages().contains(QStringLiteral("You dont Have permission!!!")));
        else
            QCOMPARE(till.dlg.messages(), messages);
    }

    void utilitiesMenuItems() {
        Till till;
        QVERIFY(till.start());
        // Answers the confirmation that "Maintenance With New SN" asks for.
        till.dlg.ok("confirm");
        till.w->action("Maintenance With New SN")->trigger();
        QCOMPARE(till.dlg.messages(), QStringList{"The Maintenance is Done."});
        // The open day follows the new header id.
        QVERIFY((*till.m->invoice)["ID"].asString().startsWith("SIBm"));

        till.w->action("Maintenance Of Next Invoice")->trigger();
        QVERIFY(!till.w->isVisible());
    }

    void screenshots() {
        Till till;
        QVERIFY(till.start());
        // Defaults to the test folder when TILL_SCREENSHOTS is unset.
        const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS", till.folder.path());
        QDir().mkpath(folder);
        auto save = [&](QWidget& w, QSize size, const QString& name) {
            // A window left maximised would not take the size asked for.
            w.setWindowState(Qt::WindowNoState);
            w.resize(size);
            w.show();
            // Delivers pending layout and resize events, so the grab shows the laid-out window.
            QCoreApplication::sendPostedEvents();
            const QImage shot = w.grab().toImage();
            QVERIFY(shot.save(folder + u'/' + name));
            // Every button shows its whole caption.
            for (QPushButton* b : w.findChildren<QPushButton*>())
                if (b->isVisible() && !b->text().isEmpty())
                    QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()),
                             qPrintable(b->text()));
            w.hide();
        };
        {
            // Built on the module directly, without the password and the main window's button.
            Tf_config f(*till.m);
            save(f, QSize(1024, 768), "config-1024.png");
            f.Pages->setCurrentIndex(1);
            save(f, QSize(1024, 768), "config-printers-1024.png");
            save(f, QSize(1280, 1024), "config-printers-1280.png");
            f.Pages->setCurrentIndex(0);
            f.VerticalGrid2->scrollToBottom();
            save(f, QSize(1280, 1024), "config-1280.png");
            f.RzBitBtn2->click();
        }
        {
            Tf_validate v;
            // Runs a backup first, so the log shows something.
            v.BtnBackup->click();
            save(v, QSize(900, 620), "validate.png");
        }
        {
            Tf_esql c(till.m->pos());
            // Runs the console's starting statement once, so the shot holds a result.
            c.RzBitBtn2->click();
            save(c, QSize(1024, 768), "esql.png");
        }
    }
};

QTEST_MAIN(TestDbTools)
#include "tst_dbtools.moc"
