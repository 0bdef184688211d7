// The shared keypads and small dialogs through the modal-question seam:
// keypad entries, Cancel and the close box, the pack picker's kept choice,
// the amount label, the date and time dialogs and the picture zoom.

#include <QApplication>
#include <QBuffer>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "modalwindow.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "ui/p_companye.h"
#include "ui/p_fromto.h"
#include "ui/p_msgdlg.h"
#include "ui/p_mychef.h"
#include "ui/p_myinput.h"
#include "ui/p_selbar.h"
#include "ui/p_selprice.h"
#include "ui/p_tableno.h"
#include "ui/p_tablenoc.h"
#include "ui/p_time.h"
#include "ui/p_zoom.h"
#include "ui/pickers.h"
#include "ui/touchkeys.h"
#include "ui/widgetdialogs.h"

namespace {

QByteArray encoded(const char* format) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

class TestSharedDialogs : public QObject {
    Q_OBJECT
    ui::WidgetDialogs dialogs;

private slots:
    void initTestCase() { initTestEnvironment(); }
    void init() { ui::setDialogs(&dialogs); }
    void cleanup() { ui::setDialogs(nullptr); }

    // Escape cancels a typed entry (the void's "Enter Password:") over a sale
    // screen, as its Cancel does.
    void escapeCancelsATypedEntry() {
        // The sale screen is shown and made active first so that the password box opens as a modal
        // window over a real active window, as it would at a till.
        QDialog screen;
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        bool closed = false;
        // The 50 ms delay lets the blocking password() call below open its box before keys are
        // sent; the callback then finds that box as the active modal widget.
        QTimer::singleShot(50, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            // Keys go to the focused field when there is one, so "12" lands in the entry line
            // rather than on the dialog frame.
            QWidget* field = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClicks(field, "12");
            QTest::keyClick(field, Qt::Key_Escape);
            // The box's visibility is read straight after Escape, so Escape alone has to close it;
            // the close() after that only keeps password() from blocking forever when it did not.
            closed = !box->isVisible();
            if (!closed) box->close();
        });
        // This call blocks until the box closes, so the timer above must be set before it.
        const std::optional<QString> typed = ui::dialogs().password(QStringLiteral("Enter Password:"));
        QVERIFY(!typed);
        QVERIFY(closed);
    }

    // A confirmation shows the icon and the buttons its caller names ("Exit"
    // asks with a warning, OK and Cancel); the first button accepts, the
    // others and Escape decline.
    void confirmationShowsWhatTheCallerNames_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<int>("boxIcon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("press");  // a button's text, or "Escape"
        QTest::addColumn<bool>("accepted");
        const QStringList okCancel{"OK", "Cancel"};
        QTest::newRow("warning, OK") << int(ui::Icon::Warning) << okCancel << int(QMessageBox::Warning)
                                     << okCancel << "OK" << true;
        QTest::newRow("warning, Cancel") << int(ui::Icon::Warning) << okCancel << int(QMessageBox::Warning)
                                         << okCancel << "Cancel" << false;
        QTest::newRow("warning, Escape") << int(ui::Icon::Warning) << okCancel << int(QMessageBox::Warning)
                                         << okCancel << "Escape" << false;
        QTest::newRow("information, OK") << int(ui::Icon::Information) << okCancel
                                         << int(QMessageBox::Information) << okCancel << "OK" << true;
        QTest::newRow("question, Yes / No, Yes")
            << int(ui::Icon::Question) << ui::buttonNames(ui::Buttons::YesNo) << int(QMessageBox::Question)
            << QStringList{"Yes", "No"} << "Yes" << true;
        QTest::newRow("question, Yes / No, Escape")
            << int(ui::Icon::Question) << ui::buttonNames(ui::Buttons::YesNo) << int(QMessageBox::Question)
            << QStringList{"Yes", "No"} << "Escape" << false;
        // A confirmation that names no buttons falls back to nothing: it
        // is not shown (and is logged), and answers no.
        QTest::newRow("no buttons named: not asked")
            << int(ui::Icon::Warning) << QStringList{} << -1 << QStringList{} << "OK" << false;
    }
    // Each row sets the question's icon and button names, then checks three things: the answer,
    // the QMessageBox icon, and the set of buttons shown.
    void confirmationShowsWhatTheCallerNames() {
        QFETCH(int, icon);
        QFETCH(QStringList, choices);
        QFETCH(int, boxIcon);
        QFETCH(QStringList, buttons);
        QFETCH(QString, press);
        QFETCH(bool, accepted);
        // The text is the "Exit" prompt; the row with no buttons expects it to appear in the
        // critical log line.
        ui::Question q = question(QStringLiteral("confirm"));
        q.text = QStringLiteral("Are you sure To exit???");
        q.icon = ui::Icon(icon);
        q.choices = choices;
        QStringList shown;
        int shownIcon = -1;
        // With no buttons named, no box appears, so the expected critical log and the watcher's
        // "not showing" warning are declared here; without this they would count as unexpected
        // messages.
        if (choices.isEmpty()) {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("names no buttons.*Are you sure To exit"));
            QTest::ignoreMessage(QtWarningMsg, "the expected window is not showing");
        }
        // Button texts are recorded without '&' mnemonics. The button whose text matches press is
        // clicked; if none matches, as with "Escape", the box gets an Escape key.
        whenShown<QMessageBox>([&](QMessageBox& box) {
            shownIcon = box.icon();
            QAbstractButton* target = nullptr;
            for (QAbstractButton* b : box.buttons()) {
                shown << b->text().remove(u'&');
                if (b->text().remove(u'&') == press) target = b;
            }
            if (target)
                target->click();
            else
                QTest::keyClick(&box, Qt::Key_Escape);
        });
        QCOMPARE(ui::dialogs().ask(q).accepted, accepted);
        // With no box shown, the watcher's callback never runs, so this event pass lets it give up
        // and log its warning before the checks; shownIcon then stays -1.
        QCoreApplication::processEvents();  // the watch above, when no box came
        QCOMPARE(shownIcon, boxIcon);
        // Both lists are sorted before comparing because the order of QMessageBox buttons depends
        // on the platform, while only the set of buttons matters here.
        std::sort(shown.begin(), shown.end());
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(shown, buttons);
    }

    void numberKeypad_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("entry");
        QTest::newRow("1 then 2") << QStringList{"1", "2"} << "12";
        QTest::newRow("5 then 0") << QStringList{"5", "0"} << "50";
        QTest::newRow("Clear then 0") << QStringList{"Clear", "0"} << "0";
        QTest::newRow("Clear, 0, 5") << QStringList{"Clear", "0", "5"} << "5";
        QTest::newRow("point on 0 replaces it") << QStringList{".", "5"} << ".5";
        QTest::newRow("minus") << QStringList{"-", "4"} << "-4";
        QTest::newRow("300 g replaces 7") << QStringList{"7", "300 g"} << "0.3";
        QTest::newRow("digit after a weight") << QStringList{"100 g", "5"} << "0.15";
    }
    // The keypad starts at "0". A digit or point typed on that "0" replaces it, and a weight key
    // such as "300 g" replaces the whole entry with kilograms (7 then "300 g" gives "0.3"). A
    // digit pressed after a weight is appended: "100 g" gives "0.1", then 5 gives "0.15".
    void numberKeypad() {
        QFETCH(QStringList, keys);
        QFETCH(QString, entry);
        QString first;
        whenShown<Tf_tableno>([&](Tf_tableno& w) {
            first = w.Edit1->text();
            for (const QString& k : keys) QTest::mouseClick(w.key(k), Qt::LeftButton);
            // RzBitBtn1 is the keypad's OK; the answer's text is the entry as it stood when OK was
            // pressed.
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        });
        const ui::Answer a = dialogs.ask(question("tableno"));
        QCOMPARE(first, QString("0"));
        QVERIFY(a.accepted);
        QCOMPARE(a.text, entry);
    }

    // Typed keys follow the same rule; letters are not part of a number.
    void numberKeypadByKeyboard() {
        whenShown<Tf_tableno>([](Tf_tableno& w) {
            // The "x" is dropped while the digits and point are kept, so "7x.5" reads as "7.5";
            // Return then accepts just as OK does.
            QTest::keyClicks(w.Edit1, "7x.5");
            QTest::keyClick(w.Edit1, Qt::Key_Return);
        });
        const ui::Answer a = dialogs.ask(question("tableno"));
        QVERIFY(a.accepted);
        QCOMPARE(a.text, QString("7.5"));
    }

    void tableKeypad_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("entry");
        QTest::newRow("12 then A") << "12" << QStringList{"A"} << "12A";
        QTest::newRow("0 then B") << "0" << QStringList{"B"} << "B";
        QTest::newRow("empty, 1 - 2") << "" << QStringList{"1", "-", "2"} << "1-2";
        QTest::newRow("clear then 7") << "45" << QStringList{"Clear", "7"} << "7";
        QTest::newRow("trimmed") << " 9 " << QStringList{} << "9";
    }
    // The preset comes in through the question's "value". A preset "0" is replaced by the first
    // key (giving "B"), any other preset is appended to ("12" then A gives "12A"), and the result
    // is trimmed, so " 9 " gives "9".
    void tableKeypad() {
        QFETCH(QString, preset);
        QFETCH(QStringList, keys);
        QFETCH(QString, entry);
        whenShown<Tf_tablenoC>([&](Tf_tablenoC& w) {
            for (const QString& k : keys) QTest::mouseClick(w.key(k), Qt::LeftButton);
            QTest::mouseClick(w.fcImageBtn1, Qt::LeftButton);
        });
        const ui::Answer a = dialogs.ask(question("tablenoC", {{"value", preset}}));
        QVERIFY(a.accepted);
        QCOMPARE(a.text, entry);
    }

    // Cancel and the close box answer "cancelled" with nothing in it, even
    // when something was typed.
    void closedWithoutOk_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");  // a button's object name, or "close"
        QTest::newRow("input box, Cancel") << "myinput"
                                           << "RzBitBtn2";
        QTest::newRow("input box, close box") << "myinput"
                                              << "close";
        QTest::newRow("number keypad, Cancel") << "tableno"
                                               << "RzBitBtn2";
        QTest::newRow("number keypad, close box") << "tableno"
                                                  << "close";
        QTest::newRow("table keypad, Cancel") << "tablenoC"
                                              << "fcImageBtn3";
        QTest::newRow("company amount, Cancel") << "mycompany"
                                                << "CancelBtn";
        QTest::newRow("company amount, close box") << "mycompany"
                                                   << "close";
        QTest::newRow("price choice, Cancel") << "selprice"
                                              << "RzBitBtn2";
        QTest::newRow("date range, close box") << "fromto"
                                               << "close";
        QTest::newRow("time, Cancel") << "time"
                                      << "RzBitBtn2";
        QTest::newRow("point card, Cancel") << "barcode2"
                                            << "RzBitBtn2";
    }
    void closedWithoutOk() {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        // A zero delay is enough here because the callback only runs once ask() has opened its
        // modal loop. Every visible line edit gets a "5" first, so the test proves that typed text
        // is thrown away on Cancel or on the close box.
        QTimer::singleShot(0, [how] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
                if (!e->isHidden()) QTest::keyClicks(e, "5");
            }
            if (how == "close") {
                w->close();
            } else {
                auto* b = w->findChild<QPushButton*>(how);
                if (b)
                    QTest::mouseClick(b, Qt::LeftButton);
                else
                    w->close();
                QVERIFY2(b, qPrintable(how));
            }
        });
        const ui::Answer a = dialogs.ask(question(kind));
        QVERIFY(!a.accepted);
        QVERIFY(a.text.isEmpty());
        // Dialogs that fill extras on OK (the range's "from", the time) must leave them out when
        // they are cancelled.
        QVERIFY(!a.extra.contains("from") && !a.extra.contains("time"));
    }

    void inputBox() {
        whenShown<Tf_myinput>([](Tf_myinput& w) {
            // The question's text becomes the prompt label, the second label starts empty, and
            // focus starts in RzEdit1, so typed keys go straight into the entry.
            QCOMPARE(w.mytxt->text(), QString("Enter Delivery No : "));
            QVERIFY(w.mttxt->text().isEmpty());
            QCOMPARE(w.focusWidget(), w.RzEdit1);
            // The on-screen pad and the keyboard write to the same edit: pad 4, then a typed 2,
            // gives "42"; Enter accepts.
            QTest::mouseClick(w.pad->findChild<QPushButton*>("pad_4"), Qt::LeftButton);
            QTest::keyClicks(w.RzEdit1, "2");
            QTest::keyClick(w.RzEdit1, Qt::Key_Enter);
        });
        ui::Question q = question("myinput");
        q.text = "Enter Delivery No : ";
        const ui::Answer a = dialogs.ask(q);
        QVERIFY(a.accepted);
        QCOMPARE(a.text, QString("42"));
    }

    void messageBox() {
        whenShown<Tf_msgdlg>([](Tf_msgdlg& w) {
            QCOMPARE(w.mymsg->text(), QString("wrong account number!!!"));
            // The message box has a fixed size of 300 by 117 whatever the text.
            QCOMPARE(w.size(), QSize(300, 117));
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        });
        ui::Question q = question("msgdlg");
        q.text = "wrong account number!!!";
        QVERIFY(dialogs.ask(q).accepted);
    }

    void amountLabel_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::newRow("rounded by the format") << "1234.6"
                                               << "1,235";
        QTest::newRow("negative") << "-1234.4"
                                  << "-1,234";
        QTest::newRow("grouping typed") << "1,000,000"
                                        << "1,000,000";
        QTest::newRow("beyond four decimals") << "0.99996"
                                              << "1";
        QTest::newRow("empty reads as 0") << ""
                                          << "0";
        QTest::newRow("not a number keeps the label") << "-"
                                                      << "77";
        QTest::newRow("two points keep the label") << "1.2.3"
                                                   << "77";
    }
    // companyAmountLabel formats a typed amount with grouping, rounded to a whole number ("1234.6"
    // gives "1,235"; "0.99996" gives "1"). Empty input counts as 0. Input that does not parse,
    // such as "-" or "1.2.3", returns the previous label passed in, here "77".
    void amountLabel() {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QCOMPARE(ui::companyAmountLabel(typed, "77"), label);
    }

    void companyAmount() {
        Tf_mycompany* reused = nullptr;
        whenShown<Tf_mycompany>([&](Tf_mycompany& w) {
            reused = &w;
            // The edit starts as a selected "0", so the first typed character replaces it and does
            // not append to it.
            QCOMPARE(w.RzNumericEdit1->selectedText(), QString("0"));
            QTest::keyClicks(w.RzNumericEdit1, "1234.6");
            // The amount label updates while keys are typed, before OK is pressed.
            QCOMPARE(w.Label2->text(), QString("1,235"));
            QTest::mouseClick(w.okButton, Qt::LeftButton);
        });
        // This instance is made before ask(); the callback records which window was shown, and the
        // comparison below proves that ask() shows this existing window and does not build a new
        // one.
        Tf_mycompany startUp;  // the instance made at start-up is the one shown
        ui::Answer a = dialogs.ask(question("mycompany"));
        QCOMPARE(reused, &startUp);
        QVERIFY(a.accepted);
        QCOMPARE(a.text, QString("1234.6"));
        // Shown again: the edit starts at 0; OK on a text that is no number
        // does not close.
        whenShown<Tf_mycompany>([](Tf_mycompany& w) {
            QCOMPARE(w.RzNumericEdit1->text(), QString("0"));
            // "-" alone is no number, so OK leaves the window open; Clear and then 5 give a valid
            // entry that OK accepts.
            QTest::keyClicks(w.RzNumericEdit1, "-");
            QTest::mouseClick(w.okButton, Qt::LeftButton);
            QVERIFY(w.isVisible());
            QTest::mouseClick(w.pad->findChild<QPushButton*>("pad_Clear"), Qt::LeftButton);
            QTest::mouseClick(w.pad->findChild<QPushButton*>("pad_5"), Qt::LeftButton);
            QTest::mouseClick(w.okButton, Qt::LeftButton);
        });
        a = dialogs.ask(question("mycompany"));
        QVERIFY(a.accepted);
        QCOMPARE(a.text, QString("5"));
    }

    // The chosen button minus one; the close box keeps the earlier choice.
    void packPicker() {
        // The choice is kept in the global SelectedButtonIndex, so it is reset here to make the
        // first pick independent of earlier tests.
        SelectedButtonIndex = 0;
        whenShown<Tf_selbar>([](Tf_selbar& w) { QTest::mouseClick(w.btn[2], Qt::LeftButton); });
        QCOMPARE(ui::pickPack(question("selbar")), 2);
        whenShown<Tf_selbar>([](Tf_selbar& w) { QTest::mouseClick(w.btn[1], Qt::LeftButton); });
        QCOMPARE(ui::pickPack(question("selbar")), 1);
        // Closing the picker gives an unaccepted answer that still carries the last index, 1, and
        // leaves the global unchanged.
        whenShown<Tf_selbar>([](Tf_selbar& w) { w.close(); });
        const ui::Answer a = dialogs.ask(question("selbar"));
        QVERIFY(!a.accepted);
        QCOMPARE(a.index, 1);
        QCOMPARE(SelectedButtonIndex, 1);
        // The digit key 5 picks the fifth button, which gives index 4 by the minus-one rule.
        whenShown<Tf_selbar>([](Tf_selbar& w) { QTest::keyClick(&w, Qt::Key_5); });
        QCOMPARE(ui::pickPack(question("selbar")), 4);

        // Scripted answers keep the same rule.
        ScriptedDialogs script;
        ui::Answer third;
        third.accepted = true;
        third.index = 2;
        script.answer("selbar", third).cancel("selbar");
        // The queued answer picks index 2, and the next pick is a cancel; that second pick still
        // returns 2, because a cancel keeps the earlier choice.
        QCOMPARE(ui::pickPack(question("selbar")), 2);
        QCOMPARE(ui::pickPack(question("selbar")), 2);
    }

    void chefNameKeptWithoutTap() {
        // The chef name lives in a global. An OK carrying no name keeps it, an OK carrying a name
        // replaces it, and a cancel returns false and leaves it as it was.
        SelectedChefName = "Karim";
        ScriptedDialogs script;
        script.ok("mychef").ok("mychef", "Nadia").cancel("mychef");
        QVERIFY(ui::pickChef(question("mychef")));
        QCOMPARE(SelectedChefName, QString("Karim"));
        QVERIFY(ui::pickChef(question("mychef")));
        QCOMPARE(SelectedChefName, QString("Nadia"));
        QVERIFY(!ui::pickChef(question("mychef")));
        QCOMPARE(SelectedChefName, QString("Nadia"));
    }

    void dateRangeStartsAtTodayEachTime() {
        const QDate day(2024, 2, 29);
        Tf_fromto w;
        // The clock is replaced on this instance, so both date fields can be checked against a
        // fixed day.
        w.today = [day] { return day; };
        w.show();
        QCOMPARE(w.fromdate->date(), day);
        // The "to" field shows its date as day/month/year with zero padding.
        QCOMPARE(w.todate->text(), QString("29/02/2024"));
        w.fromdate->setDate(QDate(2024, 1, 1));
        // Hiding and showing again puts "from" back on today, so a date changed on one showing
        // does not carry over to the next.
        w.hide();
        w.show();
        QCOMPARE(w.fromdate->date(), day);
        QCOMPARE(w.todate->date(), day);

        whenShown<Tf_fromto>([](Tf_fromto& d) {
            d.fromdate->setDate(QDate(2024, 3, 1));
            QTest::mouseClick(d.RzBitBtn1, Qt::LeftButton);
        });
        const ui::Answer a = dialogs.ask(question("fromto"));
        QVERIFY(a.accepted);
        QCOMPARE(a.extra.value("from").toDate(), QDate(2024, 3, 1));
        // The instance that ask() shows keeps the real clock, so "to" is compared with the current
        // date, while "from" is the date set in the callback.
        QCOMPARE(a.extra.value("to").toDate(), QDate::currentDate());
    }

    void timeOfDay() {
        Tf_time w;
        w.now = [] { return QDateTime(QDate(2024, 5, 6), QTime(14, 5, 33)); };
        w.show();
        // The edit shows 12-hour time with a lowercase am/pm, so 14:05 reads "02:05 pm".
        QCOMPARE(w.RzDateTimeEdit1->text(), QString("02:05 pm"));
        // step() moves the time by a number of seconds: minus one hour, then plus ten minutes. The
        // expected 13:15 has no seconds, so the 33 seconds of the start time are not kept.
        w.step(-3600);
        w.step(600);
        QCOMPARE(w.RzDateTimeEdit1->dateTime(), QDateTime(QDate(2024, 5, 6), QTime(13, 15)));
    }

    void priceChoice() {
        whenShown<TF_SELprice>([](TF_SELprice& w) { QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton); });
        const ui::Answer a = dialogs.ask(question("selprice"));
        QVERIFY(a.accepted);
        // OK on the price choice reports which radio is checked, through an extra named after it;
        // RDprice1 is checked when nothing else is touched.
        QVERIFY(a.extra.value("RDprice1").toBool());
    }

    void zoomShowsJpegOnly() {
        Tf_zoom w;
        // setPicture accepts JPEG data and shows it; PNG data is refused and also clears the
        // picture shown before.
        QVERIFY(w.setPicture(encoded("JPEG")));
        QVERIFY(!w.DBImage1->pixmap().isNull());
        QVERIFY(!w.setPicture(encoded("PNG")));
        QVERIFY(w.DBImage1->pixmap().isNull());

        whenShown<Tf_zoom>([](Tf_zoom& z) {
            QVERIFY(!z.DBImage1->pixmap().isNull());
            // A click anywhere on the zoom window closes it as accepted; the picture arrives
            // through the question's "picture" extra.
            QTest::mouseClick(&z, Qt::LeftButton, {}, QPoint(300, 200));
        });
        QVERIFY(dialogs.ask(question("zoom", {{"picture", encoded("JPEG")}})).accepted);
    }

    // Set TILL_SHOTS to a folder to get a picture of every window.
    void screenshots() {
        const QString folder = qEnvironmentVariable("TILL_SHOTS");
        // Without the environment variable this test is skipped, so normal runs never write files.
        if (folder.isEmpty()) QSKIP("TILL_SHOTS not set");
        QDir().mkpath(folder);
        auto shot = [&](QWidget& w, const QString& name) {
            w.show();
            // Events are processed before grab() so that the window is laid out and painted when
            // it is captured.
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(folder + "/" + name + ".png"));
            w.hide();
        };
        Tf_msgdlg msg;
        msg.mymsg->setText("Point No > Point balance");
        shot(msg, "msgdlg");
        Tf_myinput input;
        input.mytxt->setText("Enter The Point Out");
        shot(input, "myinput");
        Tf_tableno keypad;
        shot(keypad, "tableno");
        Tf_tablenoC table;
        table.Edit1->setText("12A");
        shot(table, "tablenoC");
        Tf_selbar packs;
        shot(packs, "selbar");
        Tf_mycompany company;
        // The company window is shown before its text is set because showing it resets the edit to
        // 0. The second show() inside shot() finds it already visible, so the "1234.6" stays.
        company.show();
        company.RzNumericEdit1->setText("1234.6");
        shot(company, "mycompany");
        TF_SELprice price;
        shot(price, "selprice");
        Tf_fromto range;
        shot(range, "fromto");
        Tf_time time;
        shot(time, "time");
        Tf_zoom zoom;
        zoom.setPicture(encoded("JPEG"));
        shot(zoom, "zoom");
    }
};

QTEST_MAIN(TestSharedDialogs)
#include "tst_shareddialogs.moc"
