// The dialogs that read the till's and the back office's data on a real demo
// till: the account picker, the card entry, the note editor, the chef
// picker, the add-on chooser and the pack picker.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "data/p_posmodule.h"
#include "modalwindow.h"
#include "platform/paths.h"
#include "sale/accounts.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_barcode.h"
#include "ui/p_barcode2.h"
#include "ui/p_closeing.h"
#include "ui/p_formula.h"
#include "ui/p_mychef.h"
#include "ui/p_mynotes.h"
#include "ui/p_selbar.h"
#include "ui/pickers.h"
#include "ui/touchkeys.h"
#include "ui/widgetdialogs.h"

using db::Value;

namespace {

void tapItem(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    // Scrolling first matters because visualItemRect gives a rectangle inside the viewport only
    // for a row in view, so a click on a row further down a long list would miss.
    list->scrollToItem(found.first());
    // The click goes to the viewport at the row's centre, so the list handles it as a real touch,
    // with its own selection and item-click signals, not as a setCurrentItem call.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// Collects every row's text in list order, so a test can compare a whole list with one
// QStringList.
QStringList texts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// A started till with the Manager logged in.
struct Till {
    // Declared before module, so the folder exists when prepare writes into it and the module
    // starts inside it.
    TillTestFolder folder;
    std::unique_ptr<Tposmodule> module;
    // The prepare callback edits the folder before the module starts. A ScriptedDialogs object
    // answers the log-in keypad with "1234" while DataModuleCreate runs.
    explicit Till(const std::function<void(const TillTestFolder&)>& prepare = {}) {
        if (prepare) prepare(folder);
        ScriptedDialogs login;
        login.ok("keypad", "1234");
        module = std::make_unique<Tposmodule>();
        // A start that does not end in Ready leaves module null, which every caller checks with
        // QVERIFY before using it.
        if (module->DataModuleCreate() != Tposmodule::StartResult::Ready) module.reset();
    }
};

}  // namespace

class TestAccountDialogs : public QObject {
    Q_OBJECT
    ui::WidgetDialogs dialogs;
    // One till made in initTestCase serves every test, so rows a test adds, as notes does, are
    // still there in later tests.
    std::unique_ptr<Till> till;

    // Dereferences without a check; it is valid only once initTestCase has verified the module.
    Tposmodule& m() { return *till->module; }
    // The closing's account search, as it hands it to the picker.
    QVariant search() { return QVariant::fromValue(sale::accountSearch(m())); }

private slots:
    void initTestCase() {
        initTestEnvironment();
        till = std::make_unique<Till>();
        QVERIFY(till->module);
    }
    // The widget answerer is installed per test and removed in cleanup, so no test leaves the
    // global answerer pointing at this object.
    void init() { ui::setDialogs(&dialogs); }
    void cleanup() { ui::setDialogs(nullptr); }
    void cleanupTestCase() { till.reset(); }

    void accountPicker() {
        // The caller's account is preselected; typing narrows the list;
        // "Ok" takes the current account.
        whenShown<Tf_closetable>([](Tf_closetable& w) {
            // The sid passed in the question makes 4111002 the current row; the search returns
            // four accounts.
            QCOMPARE(w.grid->currentItem()->data(Qt::UserRole).toString(), QString("4111002"));
            QCOMPARE(w.grid->count(), 4);
            // Typing narrows the list from four rows to one, the Nassar account, which Ok then
            // returns.
            QTest::keyClicks(w.Edit1, "nassar");
            QCOMPARE(w.grid->count(), 1);
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        });
        ui::Answer a = dialogs.ask(question("closetable", {{"sid", "4111002"}, {"search", search()}}));
        QVERIFY(a.accepted);
        // The answer's text is the chosen account id; extra carries its other columns, such as
        // SNAME.
        QCOMPARE(a.text, QString("4111001"));
        QCOMPARE(a.extra.value("SNAME").toString(), QString("Nassar Trading"));

        // On an empty list "Ok" and Enter do nothing; only Cancel leaves.
        whenShown<Tf_closetable>([](Tf_closetable& w) {
            QTest::keyClicks(w.Edit1, "zz");
            QCOMPARE(w.grid->count(), 0);
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
            // Both Ok and Return are tried on the empty list, and the window must still be open
            // after both.
            QTest::keyClick(w.Edit1, Qt::Key_Return);
            QVERIFY(w.isVisible());
            w.Edit1->clear();  // deleting the text lists them all again
            QCOMPARE(w.grid->count(), 4);
            QTest::keyClick(w.Edit1, Qt::Key_Down);
            // A current row exists after Key_Down, yet leaving by btnexit still gives a rejected
            // answer with empty text.
            QTest::mouseClick(w.btnexit, Qt::LeftButton);
        });
        a = dialogs.ask(question("closetable", {{"search", search()}}));
        QVERIFY(!a.accepted);
        QVERIFY(a.text.isEmpty());

        // A search that fails is shown, and nothing is chosen.
        {
            ScriptedDialogs script;
            // The search throws, so the picker must catch the error and show its message; the
            // scripted dialogs record exactly one message containing that text.
            const ui::AccountSearch broken = [](const QString&) -> QList<ui::AccountRow> {
                throw std::runtime_error("sub.db is locked");
            };
            a = dialogs.ask(question("closetable", {{"search", QVariant::fromValue(broken)}}));
            QVERIFY(!a.accepted);
            QCOMPARE(script.messages().size(), 1);
            QVERIFY(script.messages().first().contains("sub.db is locked"));
        }
    }

    void cardEntry() {
        // A wrong number is told in the message box and the window stays.
        {
            ScriptedDialogs script;
            // Built directly rather than through dialogs.ask, so the window can still be inspected
            // after the failed lookup.
            Tf_barcode w(sale::cardLookUp(m()));
            w.show();
            QTest::keyClicks(w.RzButtonEdit1, "12345");
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
            QCOMPARE(script.asked.size(), 1);
            QCOMPARE(script.asked[0].kind, QString("msgdlg"));
            // "12345" matches no card, so the lookup answers with one msgdlg question carrying
            // this text.
            QCOMPARE(script.asked[0].text, QString("wrong account number!!!"));
            QVERIFY(w.isVisible());
        }
        // A member card closes it with the account's columns.
        whenShown<Tf_barcode>([](Tf_barcode& w) {
            QCOMPARE(w.RzButtonEdit1->echoMode(), QLineEdit::Password);
            // Digits come from the on-screen pad buttons named pad_N, which spell 9001, and Return
            // then confirms the entry.
            for (const char* k : {"pad_9", "pad_0", "pad_0", "pad_1"})
                QTest::mouseClick(w.pad->findChild<QPushButton*>(k), Qt::LeftButton);
            QTest::keyClick(w.RzButtonEdit1, Qt::Key_Return);
        });
        const ui::Answer a =
            dialogs.ask(question("barcode", {{"lookUp", QVariant::fromValue(sale::cardLookUp(m()))}}));
        QVERIFY(a.accepted);
        QCOMPARE(a.text, QString("9001"));
        // The typed card number becomes the answer's text, and the account's columns come back in
        // extra.
        QCOMPARE(a.extra.value("SID").toString(), QString("4111001"));
        QCOMPARE(a.extra.value("SNAME").toString(), QString("Nassar Trading"));
        QCOMPARE(a.extra.value("DISCOUNT").toString(), QString("5"));
        QCOMPARE(a.extra.value("SBALANCE").toString(), QString("0"));
    }

    void cardEntryWithoutBackOffice() {
        // ip.txt is written to point at a back-office file in a folder that does not exist, before
        // the module starts.
        Till other([](const TillTestFolder& f) {
            QFile ip(f.file("ip.txt"));
            QVERIFY(ip.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ip.write(f.file("missing/backoffice.fdb").toUtf8());
        });
        // The till still starts without its back office; only the card lookup fails later.
        QVERIFY(other.module);
        // The failure is shown and the window stays for another try.
        ScriptedDialogs script;
        Tf_barcode w(sale::cardLookUp(*other.module));
        w.show();
        QTest::keyClicks(w.RzButtonEdit1, "9001");
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(script.asked.size(), 1);
        QCOMPARE(script.asked[0].icon, ui::Icon::Error);
        QVERIFY(script.asked[0].text.startsWith("The account could not be looked up."));
        // Nothing was found, so the window keeps found false and waits for another try.
        QVERIFY(!w.found);
        platform::setWorkingFolder(till->folder.path());  // back to the shared till
    }

    void pointCard() {
        whenShown<Tf_barcode2>([](Tf_barcode2& w) {
            QTest::keyClicks(w.RzButtonEdit1, "C1001");
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        });
        // No lookup is passed, so the typed code comes back unchanged as the answer's text.
        const ui::Answer a = dialogs.ask(question("barcode2"));
        QVERIFY(a.accepted);
        QCOMPARE(a.text, QString("C1001"));
    }

    void notes_data() {
        QTest::addColumn<QString>("before");  // the line's note; "-" = none
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after");  // the note row; "-" = none
        QTest::newRow("phrases become lines of a new note")
            << "-" << QStringList{"No Salt", "Well Done", "Ok"} << "No Salt\nWell Done";
        QTest::newRow("a phrase goes below an old note")
            << "Old" << QStringList{"No Ice", "Ok"} << "Old\nNo Ice";
        // Clear empties the memo, and Ok then stores a single space rather than nothing, so the
        // row holds " ".
        QTest::newRow("Clear leaves one blank") << "Old" << QStringList{"No Ice", "Clear", "Ok"} << " ";
        QTest::newRow("close box discards") << "-" << QStringList{"No Salt", "close"} << "-";
        QTest::newRow("Cancel discards") << "Old" << QStringList{"Clear", "No Salt", "Cancel"} << "Old";
    }
    void notes() {
        QFETCH(QString, before);
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        Tposmodule& mod = m();
        // Adds a new Take Away invoice and one line of item 3001; that line's ID keys its note in
        // itemsinfo.
        mod.CURRFAC->open();
        mod.CURRFAC->append();
        (*mod.CURRFAC)["TABLENO"].setValue(QStringLiteral("Take Away"));
        (*mod.CURRFAC)["IACTIVE"].setValue(QStringLiteral("C"));
        mod.CURRFAC->post();
        mod.items->append();
        (*mod.items)["ITEM"].setValue(QStringLiteral("3001"));
        mod.items->post();
        const Value line = (*mod.items)["ID"].value();
        // itemsinfo is closed before the direct insert, so the dialog opens it afresh and reads
        // the inserted note.
        mod.itemsinfo->close();
        if (before != "-") mod.pos().exec("insert into itemsinfo (id, descr) values (?, ?)", {line, before});

        // Captures by reference because the steps and before come from this test row.
        whenShown<Tf_mynotes>([&](Tf_mynotes& w) {
            QCOMPARE(w.DBMemo1->toPlainText(), before == "-" ? QString() : before);
            for (const QString& step : steps) {
                if (step == "close")
                    w.close();
                else if (step == "Ok")
                    QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
                else if (step == "Cancel")
                    QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
                else if (step == "Clear")
                    QTest::mouseClick(w.ClearBtn, Qt::LeftButton);
                else
                    tapItem(w.grid, step);
            }
        });
        const ui::Answer a = dialogs.ask(question("mynotes"));
        // Only a final Ok accepts. In the "Cancel discards" row the last step is Cancel, so the
        // answer is rejected and "Old" stays stored.
        QCOMPARE(a.accepted, steps.last() == "Ok");
        // Whatever the outcome, the dialog leaves itemsinfo closed.
        QVERIFY(!mod.itemsinfo->isActive());
        const Value stored = mod.pos().scalar("select descr from itemsinfo where id = ?", {line});
        // A missing note reads as null and maps to "-". In the close-box row nothing was inserted
        // or saved, so "-" is expected.
        QCOMPARE(stored.isNull() ? QString("-") : stored.toString(), after);
        if (a.accepted) {
            QCOMPARE(a.text, after);
            // When accepted, the note is also copied into the line's mynote column.
            QCOMPARE(mod.pos().scalar("select mynote from items where id = ?", {line}).toString(), after);
        }
    }

    void chefPicker() {
        // Starting from "Earlier" shows that Ok without a tap still returns true but keeps the
        // earlier choice.
        SelectedChefName = "Earlier";
        whenShown<Tf_mychef>([](Tf_mychef& w) {
            QCOMPARE(texts(w.cards), (QStringList{"Karim", "Nadia", "Sami (driver)"}));
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        });
        QVERIFY(ui::pickChef(question("mychef")));
        QCOMPARE(SelectedChefName, QString("Earlier"));
        whenShown<Tf_mychef>([](Tf_mychef& w) { tapItem(w.cards, "Nadia"); });
        QVERIFY(ui::pickChef(question("mychef")));
        QCOMPARE(SelectedChefName, QString("Nadia"));
        whenShown<Tf_mychef>([](Tf_mychef& w) {
            QCOMPARE(texts(w.cards), (QStringList{"Cashier", "Manager", "Waiter"}));
            tapItem(w.cards, "Waiter");
        });
        // With users set to true, the picker lists the till's users instead of the chefs.
        QVERIFY(ui::pickChef(question("mychef", {{"users", true}})));
        QCOMPARE(SelectedChefName, QString("Waiter"));
    }

    void addOnChooser() {
        whenShown<Tf_formula>([](Tf_formula& w) {
            QCOMPARE(texts(w.grid), QStringList{"Extra Cheese"});
            tapItem(w.grid, "Extra Cheese");
            QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
        });
        // Item 4001 has one add-on. The RzBitBtn2 click after the tap is the one that confirms it.
        ui::Answer a = dialogs.ask(question("formula", {{"item", "4001"}}));
        QVERIFY(a.accepted);
        QCOMPARE(a.index, 0);
        QCOMPARE(a.text, QString("Extra Cheese"));
        // After choosing, the formula dataset stands on the chosen add-on's row, whose ITEM is
        // 4901.
        QCOMPARE((*m().formula)["ITEM"].asString(), QString("4901"));
        // An item without add-ons shows nothing.
        a = dialogs.ask(question("formula", {{"item", "1001"}}));
        QVERIFY(!a.accepted);
        QVERIFY(a.extra.value("empty").toBool());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void packPickerShowsTheItem() {
        // Reset so a choice left by another test cannot decide this one.
        SelectedButtonIndex = 0;
        whenShown<Tf_selbar>([](Tf_selbar& w) {
            QCOMPARE(w.grid->item(0, 0)->text(), QString("2002"));
            QCOMPARE(w.grid->item(1, 0)->text(), QString("5290002000027"));
            QCOMPARE(w.grid->item(2, 1)->text(), QString("24"));
            // Row 2 holds a pack: its quantity, 24, is in column 1 and its price, with thousands
            // separator, in column 2.
            QCOMPARE(w.grid->item(2, 2)->text(), QString("42,000.00"));
            QVERIFY(!w.btn[2]->isHidden());
            // hideBlank hides buttons 3 and 4, so the 4 key is ignored and the window stays.
            QVERIFY(w.btn[3]->isHidden() && w.btn[4]->isHidden());
            QTest::keyClick(&w, Qt::Key_4);  // a hidden choice
            QVERIFY(w.isVisible());
            QTest::mouseClick(w.btn[2], Qt::LeftButton);
        });
        // pickPack returns the index of the clicked button, here 2.
        QCOMPARE(ui::pickPack(question("selbar", {{"item", "2002"}, {"hideBlank", true}})), 2);
    }

    // Set TILL_SHOTS to a folder to get a picture of every window.
    void screenshots() {
        const QString folder = qEnvironmentVariable("TILL_SHOTS");
        if (folder.isEmpty()) QSKIP("TILL_SHOTS not set");
        QDir().mkpath(folder);
        // Events are processed after show so layout and painting finish before the grab; the
        // window is hidden again so the next one is captured alone.
        auto shot = [&](QWidget& w, const QString& name) {
            w.show();
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(folder + "/" + name + ".png"));
            w.hide();
        };
        Tf_closetable accounts(sale::accountSearch(m()));
        // Shown outside dialogs.ask, so the rows must be loaded and 4111002 located by hand before
        // the picture.
        accounts.openQuery1();
        accounts.locateSid("4111002");
        shot(accounts, "closetable");
        Tf_barcode card(sale::cardLookUp(m()));
        shot(card, "barcode");
        Tf_barcode2 points;
        shot(points, "barcode2");
        Tf_mychef chefs(m());
        shot(chefs, "mychef");
        Tf_formula addOns(m());
        m().formula->close();
        // The formula dataset is reopened on the local formula.db for item 4001, giving the same
        // add-on as addOnChooser.
        m().formula->setConnection(&m().local("formula.db"));
        m().formula->setParam("myitem", QStringLiteral("4001"));
        m().formula->open();
        shot(addOns, "formula");
        Tf_selbar packs;
        packs.showItem(m(), "2002");
        shot(packs, "selbar-item");
        // A fresh invoice and line give the notes window a line to edit.
        m().CURRFAC->open();
        m().CURRFAC->append();
        m().CURRFAC->post();
        m().items->append();
        (*m().items)["ITEM"].setValue(QStringLiteral("3001"));
        m().items->post();
        Tf_mynotes notes(m());
        // A normal state and a 1024x768 size make the picture match a till screen rather than a
        // maximised window.
        notes.setWindowState(Qt::WindowNoState);
        notes.resize(1024, 768);
        notes.show();
        notes.addPhrase("No Salt");
        notes.addPhrase("Well Done");
        shot(notes, "mynotes");
    }
};

QTEST_MAIN(TestAccountDialogs)
#include "tst_accountdialogs.moc"
