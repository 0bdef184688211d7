/*
 * Tests the external company codes editor. Rows are added, changed and deleted in a grid by touch,
 * mouse and keyboard; "Save All" writes the pending edits, "Exit" drops them, refusals stop a save
 * before anything is written, and a save that fails keeps the edits. The helpers read the table
 * straight from the database (`stored`), drive the grid as a cashier would (`typeInto`, `play`),
 * and hold the window's dataset open for as long as the window lives (`Editor`). The last test
 * opens the window from the main window, with and without the right.
 */
#include "backoffice/extcomp.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "app/p_pospr.h"
#include "backoffice/p_extcomp.h"
#include "backofficetill.h"
#include "data/dataset.h"
#include "modalwindow.h"

namespace {

// Every stored code as "CODE|MYTYPE|COMPANY", in key order.
QStringList stored(BackOfficeTill& t) {
    QStringList out;
    // Ordered by ID, so rows come out in the order they were inserted; every expected list below
    // depends on that order, with new rows after the old ones.
    for (const db::Row& r :
         t.pos().query(QStringLiteral("select CODE, MYTYPE, COMPANY from EXTCOMP order by ID")).rows)
        out << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
    return out;
}

// Types `text` into a cell of the grid as the cashier does: the editor opens,
// takes the text and Enter commits it.
void typeInto(Tf_extcomp& w, int row, int column, const QString& text) {
    const QModelIndex cell = w.DBGrid1->model()->index(row, column);
    // The cell is made current before it is edited, so the edit and the Enter that follows apply
    // to this cell and not to the one that had focus before.
    w.DBGrid1->setCurrentIndex(cell);
    // A cell whose editor is already open is not edited again; a second edit() call here would not
    // give a new editor.
    if (!w.DBGrid1->indexWidget(cell)) w.DBGrid1->edit(cell);
    QWidget* editor = w.DBGrid1->indexWidget(cell);
    QVERIFY(editor);
    // The type column edits through a combo box, so the text is picked from its list. Text that is
    // not in the list makes findText return -1, and the box is left with nothing chosen.
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentIndex(box->findText(text));
    } else {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QVERIFY(line);
        // Selecting everything first makes the typed text replace what the cell held instead of
        // being added to it.
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits and closes on the next turn of the event loop, the
    // window applies the edit on the one after.
    QTRY_VERIFY(!w.DBGrid1->indexWidget(cell));
    QCoreApplication::processEvents();
}

// Plays `script` on the window through the keyboard as the cashier types
// it: "|"-separated steps, each a key ("Enter", "Tab", "Insert", "F2", "F4",
// "Escape", "Down") pressed on the widget that has the focus, or text typed
// there; "[Save All]" and "[Exit]" tap those buttons.
void play(Tf_extcomp& w, const QString& script) {
    // Only these step names are pressed as keys. Any other step, such as "b" or "item", is typed
    // as text, so text equal to a key name cannot be typed by a script.
    static const QMap<QString, Qt::Key> keys = {
        {"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab},       {"Insert", Qt::Key_Insert}, {"F2", Qt::Key_F2},
        {"F4", Qt::Key_F4},        {"Escape", Qt::Key_Escape}, {"Down", Qt::Key_Down}};
    // Each key goes where the focus is when it is pressed (the first key
    // typed into a cell opens its editor, the next ones go to the editor).
    auto focus = [&w] {
        // While a popup is open, such as the type list opened by F4, keys go to the popup or to
        // its focused child instead of to the window.
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* f =
            popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
        // When nothing has focus, the grid gets the key, so a script can start before any cell has
        // been clicked.
        return f ? f : w.DBGrid1;
    };
    // Editors commit and close on later turns of the event loop.
    auto settle = [] {
        // Five turns of the event loop, more than the two that typeInto waits for commit and
        // apply.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    for (const QString& step : script.split(u'|')) {
        // Once "Save All", "Exit", F2 or Escape has closed the window, the remaining steps are
        // skipped so they do not reach some other widget.
        if (!w.isVisible()) break;
        if (step == QLatin1String("[Save All]")) {
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        } else if (step == QLatin1String("[Exit]")) {
            QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
        } else if (keys.contains(step)) {
            QTest::keyClick(focus(), keys.value(step));
        } else {
            // The text goes in one character at a time, with the loop settled after each, because
            // the first character opens the cell's editor and only the later ones land in it.
            for (const QChar c : step) {
                QTest::keyClicks(focus(), QString(c));
                settle();
            }
        }
        settle();
    }
}

// Opens the EXTCOMP dataset before the window is built, since the window works on it, and closes
// the dataset in the destructor only after the window has been destroyed.
struct Editor {
    BackOfficeTill& t;
    std::unique_ptr<Tf_extcomp> w;
    explicit Editor(BackOfficeTill& till) : t(till) {
        t.m->EXTCOMP->open();
        w = std::make_unique<Tf_extcomp>(*t.m);
        w->show();
        // The window is activated so that the key presses sent by play reach it; byKeyboard waits
        // until it really is active.
        w->activateWindow();
        QCoreApplication::processEvents();
    }
    ~Editor() {
        w.reset();
        t.m->EXTCOMP->close();
    }
};

}  // namespace

class tst_extcomp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void saveAllWritesAndExitDrops() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        t.exec(QStringLiteral("delete from EXTCOMP"));
        t.exec(
            QStringLiteral("insert into EXTCOMP (CODE, MYTYPE, COMPANY) values ('77', 'ITEM', 'Old One')"));
        t.exec(
            QStringLiteral("insert into EXTCOMP (CODE, MYTYPE, COMPANY) values ('77', 'ITEM', 'Old Two')"));
        const QStringList before = stored(t);

        // Two rows added by touch and keyboard, then "Exit": nothing written.
        {
            Editor e(t);
            Tf_extcomp& w = *e.w;
            QCOMPARE(w.windowTitle(), QStringLiteral("External Company"));
            QCOMPARE(w.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
            // The AddRow button and the Insert key each add a row, at positions 2 and 3 after the
            // two stored rows.
            QTest::mouseClick(w.AddRow, Qt::LeftButton);
            typeInto(w, 2, 0, QStringLiteral("990001"));
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
            typeInto(w, 3, 0, QStringLiteral("2799"));
            QCOMPARE(w.DBGrid1->model()->rowCount(), 4);
            QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
            QVERIFY(!w.isVisible());
            QCOMPARE(stored(t), before);
            // Exit leaves no cached update behind, so nothing left over can be written later.
            QVERIFY(!t.m->EXTCOMP->updatesPending());
        }
        // Added, changed (one of two rows sharing a code) and deleted, then
        // "Save All": exactly those changes, and the window closes.
        {
            Editor e(t);
            Tf_extcomp& w = *e.w;
            QTest::mouseClick(w.AddRow, Qt::LeftButton);
            typeInto(w, 2, 0, QStringLiteral("990001"));
            typeInto(w, 2, 1, QStringLiteral("ITEM"));
            typeInto(w, 2, 2, QStringLiteral("Gift Cards"));
            QTest::mouseClick(w.AddRow, Qt::LeftButton);
            typeInto(w, 3, 0, QStringLiteral("2799"));
            typeInto(w, 3, 1, QStringLiteral("BARCODE"));
            typeInto(w, 3, 2, QStringLiteral("Mall"));
            // Row 1 is "Old Two"; row 0, "Old One", is then deleted, so only one of the two rows
            // with code 77 goes.
            typeInto(w, 1, 2, QStringLiteral("New Two"));
            w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 0));
            QTest::mouseClick(w.DeleteRow, Qt::LeftButton);
            QCOMPARE(stored(t), before);          // all still in the cache
            // The answer is queued before "Save All", which asks for confirmation because it
            // changes a stored row.
            t.dlg.ok(QStringLiteral("confirm"));  // the stored "Old Two" is overwritten on purpose
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
            QVERIFY(!w.isVisible());
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        // "Old One" is gone, "Old Two" is renamed, and the two new rows follow in the order they
        // were added.
        QCOMPARE(stored(t), QStringList({"77|ITEM|New Two", "990001|ITEM|Gift Cards", "2799|BARCODE|Mall"}));
        QVERIFY(t.dlg.messages().isEmpty());
    }

    void refusedBeforeAnythingIsWritten() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        t.exec(QStringLiteral("delete from EXTCOMP"));
        Editor e(t);
        Dataset& codes = *t.m->EXTCOMP;
        // A code longer than its column, or an emptied code, is refused and
        // changes nothing.
        QVERIFY(extcomp::addRow(codes).ok());
        // The limits are checked at their edges: 21 characters and a code of spaces only are
        // refused, a 51-character company is refused, and exactly 20 characters are accepted and
        // stored.
        QVERIFY(extcomp::setCell(codes, 0, "CODE", "12345").ok());
        const Outcome tooLong = extcomp::setCell(codes, 0, "CODE", QString(21, u'9'));
        QVERIFY(tooLong.isRefused());
        QCOMPARE(tooLong.message(), QStringLiteral("Code holds at most 20 characters."));
        QVERIFY(extcomp::setCell(codes, 0, "CODE", "  ").isRefused());
        QVERIFY(extcomp::setCell(codes, 0, "COMPANY", QString(51, u'x')).isRefused());
        QVERIFY(extcomp::setCell(codes, 0, "CODE", QString(20, u'9')).ok());
        QCOMPARE(codes[QStringLiteral("CODE")].asString(), QString(20, u'9'));

        // Typed into the grid: said, and "Save All" stays open.
        Tf_extcomp& w = *e.w;
        // The 25 characters typed into the grid are refused with the same message, and the cell
        // keeps its earlier value of 20 nines.
        typeInto(w, 0, 0, QString(25, u'8'));
        QCOMPARE(t.dlg.messages(), QStringList{"Code holds at most 20 characters."});
        QCOMPARE(codes[QStringLiteral("CODE")].asString(), QString(20, u'9'));

        // A row without a code stops "Save All" for every row.
        QVERIFY(extcomp::setCell(codes, 0, "MYTYPE", "ITEM").ok());
        QVERIFY(extcomp::setCell(codes, 0, "COMPANY", "Gift Cards").ok());
        // The new empty row stops the whole save even though row 1 is complete; the message counts
        // rows from 1, and the grid's current row, index 1, moves to the row that is at fault.
        QTest::mouseClick(w.AddRow, Qt::LeftButton);
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        QCOMPARE(t.dlg.messages().last(),
                 QStringLiteral("Row 2 has no code, no type and no company: a row is saved with its code, "
                                "type and company."));
        QVERIFY(w.isVisible());
        QCOMPARE(w.DBGrid1->currentIndex().row(), 1);
        QVERIFY(stored(t).isEmpty());
        QVERIFY(codes.updatesPending());
    }

    void failedSaveKeepsTheEdits() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        t.exec(QStringLiteral("delete from EXTCOMP"));
        t.exec(QStringLiteral("insert into EXTCOMP (CODE, MYTYPE, COMPANY) values ('1', 'ITEM', 'A')"));
        t.exec(QStringLiteral("insert into EXTCOMP (CODE, MYTYPE, COMPANY) values ('2', 'ITEM', 'B')"));
        Editor e(t);
        Tf_extcomp& w = *e.w;
        typeInto(w, 1, 2, QStringLiteral("B changed"));
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 0));
        QTest::mouseClick(w.DeleteRow, Qt::LeftButton);
        // Another till removes the changed row meanwhile: the delete written
        // first must not stay.
        t.exec(QStringLiteral("delete from EXTCOMP where CODE = '2'"));
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        QCOMPARE(t.dlg.messages().size(), 1);
        QVERIFY(t.dlg.messages().first().startsWith("The external company codes could not be saved."));
        QVERIFY(w.isVisible());
        QCOMPARE(stored(t), QStringList{"1|ITEM|A"});
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        QCOMPARE(w.DBGrid1->model()->index(0, 2).data().toString(), QStringLiteral("B changed"));
        QVERIFY(t.m->EXTCOMP->updatesPending());
        // Escape closes the window as "Exit" does and drops the pending edits, so the table stays
        // as it was.
        QTest::keyClick(w.DBGrid1, Qt::Key_Escape);  // "Exit"
        QVERIFY(!w.isVisible());
        QVERIFY(!t.m->EXTCOMP->updatesPending());
        QCOMPARE(stored(t), QStringList{"1|ITEM|A"});
    }

    // Every cell filled from the keyboard alone; a row reaches the database
    // only whole; a code is held once; a stored code changes only after a
    // yes.
    void byKeyboard_data() {
        QTest::addColumn<QString>("script");
        // "yes" or "no" is queued before the window opens; "" expects that no question is asked at
        // all.
        QTest::addColumn<QString>("answer");  // to the overwrite question: "", "yes" or "no"
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("open");  // the window still open at the end

        const QString stored = QStringLiteral("990001|ITEM|Gift Cards");
        const QString whole = QStringLiteral(": a row is saved with its code, type and company.");
        QTest::newRow("whole row, Enter along it, F2")
            << "Insert|990002|Enter|BARCODE|Enter|Mall Vouchers|Enter|F2"
            << "" << QStringList{stored, "990002|BARCODE|Mall Vouchers"} << QStringList{} << false;
        // Typing "b" alone fills the type cell with BARCODE, completed from its start.
        QTest::newRow("type completed from its start, Tab along the row")
            << "Insert|2799|Tab|b|Tab|Mall|Tab|F2"
            << "" << QStringList{stored, "2799|BARCODE|Mall"} << QStringList{} << false;
        QTest::newRow("type in small letters, Save All tapped")
            << "Insert|4001|Enter|item|Enter|Pizza Co|[Save All]"
            << "" << QStringList{stored, "4001|ITEM|Pizza Co"} << QStringList{} << false;
        // F4 opens the type list, Down moves from ITEM to BARCODE, and the first Enter picks it.
        QTest::newRow("type picked from its opened list by keys")
            << "Insert|5001|Enter|F4|Down|Enter|Enter|Salads Ltd|Enter|F2"
            << "" << QStringList{stored, "5001|BARCODE|Salads Ltd"} << QStringList{} << false;
        // A refused F2 leaves the window open and writes nothing, not even the row's code.
        QTest::newRow("code alone, F2: refused, nothing stored")
            << "Insert|77x|Enter|Escape|F2"
            << "" << QStringList{stored} << QStringList{"Row 2 has no type and no company" + whole} << true;
        // After the refused F2 the focus is on the empty type cell, so "bar" is typed into it and
        // completes to BARCODE.
        QTest::newRow("refused F2 points at the empty cell, filled there, F2")
            << "Insert|77x|Enter|F2|bar|Tab|Mall|Enter|F2"
            << "" << QStringList{stored, "77x|BARCODE|Mall"}
            << QStringList{"Row 2 has no type and no company" + whole} << false;
        QTest::newRow("no company, Save All: refused, nothing stored")
            << "Insert|77x|Enter|ITEM|Enter|Escape|[Save All]"
            << "" << QStringList{stored} << QStringList{"Row 2 has no company" + whole} << true;
        QTest::newRow("an empty added row, F2: refused")
            << "Insert|Escape|F2"
            << "" << QStringList{stored} << QStringList{"Row 2 has no code, no type and no company" + whole}
            << true;
        QTest::newRow("a type that is none: refused as typed")
            << "Insert|6001|Enter|coupon|Enter"
            << "" << QStringList{stored} << QStringList{"Type is ITEM or BARCODE."} << true;
        // The duplicate code is refused as it is typed, so the row is left with no code at all,
        // which is what the second message, from F2, reports.
        QTest::newRow("a new row with a stored code: refused as typed")
            << "Insert|990001|Enter|F2"
            << "" << QStringList{stored}
            << QStringList{"Code 990001 is already in row 1.",
                           "Row 2 has no code, no type and no company" + whole}
            << true;
        QTest::newRow("typing into the opened type list leaves the stored code alone")
            << "Insert|990003|Enter|F4|BARCODE|Enter|Enter|Cards Two|Enter|F2"
            << "" << QStringList{stored, "990003|BARCODE|Cards Two"} << QStringList{} << false;
        QTest::newRow("Escape drops the cell being typed, not the row")
            << "Insert|3001|Enter|BARCODE|Escape|item|Enter|Sandwich Co|Enter|F2"
            << "" << QStringList{stored, "3001|ITEM|Sandwich Co"} << QStringList{} << false;
        QTest::newRow("a cell being typed, Exit tapped: nothing stored")
            << "Insert|3002|Enter|ITEM|Enter|Pasta|[Exit]"
            << "" << QStringList{stored} << QStringList{} << false;
        // Tab, Tab moves to the company cell of stored row 1. Answering no writes nothing and
        // leaves the window open.
        QTest::newRow("a stored company changed, the question answered no")
            << "Tab|Tab|Enter|Vouchers|Enter|F2"
            << "no" << QStringList{stored} << QStringList{} << true;
        QTest::newRow("a stored company changed, the question answered yes")
            << "Tab|Tab|Enter|Vouchers|Enter|F2"
            << "yes" << QStringList{"990001|ITEM|Vouchers"} << QStringList{} << false;
    }

    void byKeyboard() {
        QFETCH(QString, script);
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, messages);
        QFETCH(bool, open);
        BackOfficeTill t;
        QVERIFY(t.ready);
        t.exec(QStringLiteral("delete from EXTCOMP"));
        t.exec(QStringLiteral(
            "insert into EXTCOMP (CODE, MYTYPE, COMPANY) values ('990001', 'ITEM', 'Gift Cards')"));
        if (answer == QLatin1String("yes")) t.dlg.ok(QStringLiteral("confirm"));
        if (answer == QLatin1String("no")) t.dlg.cancel(QStringLiteral("confirm"));
        Editor e(t);
        Tf_extcomp& w = *e.w;
        QTRY_VERIFY(w.isActiveWindow());
        play(w, script);
        // The joined strings show the whole message list when the comparison fails.
        QCOMPARE(t.dlg.messages().join(u'\n'), messages.join(u'\n'));
        QStringList asked;
        // Only confirm questions count; any other kind of question the window asks is not checked
        // here.
        for (const ui::Question& q : t.dlg.asked)
            if (q.kind == QLatin1String("confirm")) asked << q.text;
        if (answer.isEmpty()) {
            QCOMPARE(asked, QStringList{});
        } else {
            QCOMPARE(asked.size(), 1);
            QVERIFY2(
                asked.first().contains(QStringLiteral("990001, ITEM, Gift Cards -> 990001, ITEM, Vouchers")),
                qPrintable(asked.first()));
        }
        QCOMPARE(w.isVisible(), open);
        QCOMPARE(stored(t), expected);
        // The window names its keys.
        auto* hint = w.findChild<QLabel*>(QStringLiteral("KeyHint"));
        QVERIFY(hint && hint->text().contains(QStringLiteral("F2: Save All")));
    }

    void openedFromTheMainWindow() {
        {
            BackOfficeTill t;
            QVERIFY(t.ready);
            // Questions asked while the till was set up are cleared, so the later checks see only
            // what the window asked.
            t.dlg.asked.clear();
            Tf_pospr main(*t.m);
            QString shown;
            // The window runs modally, so trigger() returns only after this callback has closed
            // the window with Escape; the row count is compared while the window is still open.
            whenShown<Tf_extcomp>([&](Tf_extcomp& w) {
                shown = w.objectName() + " " + w.windowTitle();
                QCOMPARE(w.DBGrid1->model()->rowCount(), t.m->EXTCOMP->recordCount());
                const QString shots = qEnvironmentVariable("TILL_SHOTS");
                if (!shots.isEmpty()) {
                    QDir().mkpath(shots);
                    QTest::mouseClick(w.AddRow, Qt::LeftButton);
                    typeInto(w, w.DBGrid1->model()->rowCount() - 1, 0, QStringLiteral("2799"));
                    typeInto(w, w.DBGrid1->model()->rowCount() - 1, 1, QStringLiteral("BARCODE"));
                    typeInto(w, w.DBGrid1->model()->rowCount() - 1, 2, QStringLiteral("Mall Voucher"));
                    QVERIFY(w.grab().save(shots + "/extcomp.png"));
                }
                QTest::keyClick(w.DBGrid1, Qt::Key_Escape);
            });
            main.action(QStringLiteral("External Companies"))->trigger();
            QCOMPARE(shown, QStringLiteral("f_extcomp External Company"));
            // The global window pointer is cleared once the window has closed, and its dataset is
            // closed with it.
            QVERIFY(!f_extcomp);
            QVERIFY(!t.m->EXTCOMP->isActive());
            QVERIFY(t.dlg.messages().isEmpty());
        }
        {
            BackOfficeTill t(QStringLiteral("1111"));  // the cashier: no POSCONFIGS
            QVERIFY(t.ready);
            Tf_pospr main(*t.m);
            main.action(QStringLiteral("External Companies"))->trigger();
            // The message is compared exactly as the window shows it.
            QCOMPARE(t.dlg.messages(), QStringList{"You dont Have permission!!!"});
            QVERIFY(!t.m->EXTCOMP->isActive());
        }
    }
};

QTEST_MAIN(tst_extcomp)
#include "tst_extcomp.moc"
