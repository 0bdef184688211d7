// The tender: the keys and the change worked out as the cashier types, what
// "Close Invoice", "Wait" and a text that is not a number leave in the bill,
// and the "Help Desk" window driven by its keys and answering the
// "helpdesk" question.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "sale/dialogs_sale.h"
#include "sale/linecommands.h"
#include "sale/p_helpdesk.h"
#include "sale/p_telep.h"
#include "sale/tender.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/widgetdialogs.h"
#include "xserver.h"

using sale::Tender;

namespace {

// A logged-in demo till whose current bill is a cash bill of `total`.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    Tposmodule m;
    bool ready = false;

    explicit Till(const char* total) {
        dlg.ok("keypad", "1234");
        ready = m.DataModuleCreate() == Tposmodule::StartResult::Ready;
        if (!ready) return;
        m.CURRFAC->setSqlLine(1, " WHERE iactive='C'");
        m.CURRFAC->open();
        m.CURRFAC->append();
        bill("TABLENO").setValue(QStringLiteral("Take Away"));
        bill("IACTIVE").setValue(QStringLiteral("C"));
        bill("TOTAL").setValue(M(total));
        m.CURRFAC->post();
    }
    Field& bill(const char* name) { return (*m.CURRFAC)[QString::fromLatin1(name)]; }
    // The bill as the database holds it.
    Money stored(const char* column) {
        return m.pos()
            .scalar(QStringLiteral("select %1 from CURRFAC where ID = ?").arg(QString::fromLatin1(column)),
                    {bill("ID").value()})
            .toMoney();
    }
};

// Runs `fn` on the help desk once it is up; a window left open is closed so
// that a failing check cannot hang the test.
void whenShown(std::function<void(Tf_helpdesk&)> fn) {
    QTimer::singleShot(0, [fn] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* w = qobject_cast<Tf_helpdesk*>(top)) {
            fn(*w);
            if (w->isVisible()) w->close();
        } else {
            qWarning("the help desk is not showing");
            if (top) top->close();
        }
    });
}

QPushButton* key(Tf_helpdesk& w, const QString& caption) {
    return w.findChild<QPushButton*>(QStringLiteral("key") + caption);
}

}  // namespace

class TestTender : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Actions, one per token: a key caption on the active field, "@2" / "@L"
    // to make a field active, "#" the clearing key, "=text" typed from a
    // keyboard into the active field.
    void keysAndChange_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("cashLocal");
        QTest::addColumn<QString>("cashSecond");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("change");

        QTest::newRow("12.5 paid with 2, 0") << "12.5"
                                             << "1500" << QStringList{"2", "0"} << "20"
                                             << "0"
                                             << "7.50"
                                             << "7.5";
        QTest::newRow("0 on an untouched field changes nothing") << "12.5"
                                                                 << "1500" << QStringList{"0"} << "0"
                                                                 << "0"
                                                                 << "0"
                                                                 << "0";
        QTest::newRow("one unit of the second currency") << "100"
                                                         << "1500" << QStringList{"@2", "1"} << "0"
                                                         << "1"
                                                         << "1,400.00"
                                                         << "1400";
        QTest::newRow("short payment") << "30"
                                       << "1500" << QStringList{"2", "0"} << "20"
                                       << "0"
                                       << "-10.00 "
                                       << "-10";
        QTest::newRow("amount keys type their digits") << "0"
                                                       << "1500" << QStringList{"1", "50"} << "150"
                                                       << "0"
                                                       << "150.00"
                                                       << "150";
        QTest::newRow("1 then 000") << "0"
                                    << "1500" << QStringList{"1", "000"} << "1000"
                                    << "0"
                                    << "1,000.00"
                                    << "1000";
        QTest::newRow("000 replaces 0") << "0"
                                        << "1500" << QStringList{"000"} << "000"
                                        << "0"
                                        << "0.00"
                                        << "0";
        QTest::newRow("both currencies") << "40000"
                                         << "1500" << QStringList{"20000", "@2", "20"} << "20000"
                                         << "20"
                                         << "10,000.00"
                                         << "10000";
        QTest::newRow("clearing key resets both fields") << "12.5"
                                                         << "1500" << QStringList{"5", "@2", "3", "#"} << "0"
                                                         << "0"
                                                         << "-12.50 "
                                                         << "-12.5";
        QTest::newRow("product rounds half to even") << "0"
                                                     << "0.5" << QStringList{"@2", "=0.0001"} << "0"
                                                     << "0.0001"
                                                     << "0.00"
                                                     << "0";
        QTest::newRow("change handed over to the cent") << "10000"
                                                        << "1507.3333" << QStringList{"@2", "=7"} << "0"
                                                        << "7"
                                                        << "551.33"
                                                        << "551.33";
        QTest::newRow("a typed text that is not a number keeps the shown change")
            << "12.5"
            << "1500" << QStringList{"2", "0", "=20x"} << "20x"
            << "0"
            << "7.50"
            << "0";
    }
    void keysAndChange() {
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QStringList, actions);
        QFETCH(QString, change);
        Tender t;
        t.start(Money::parse(amount), Money::parse(rate));
        QCOMPARE(t.amountText(), amount);
        for (const QString& a : actions) {
            if (a == "@2")
                t.setActive(Tender::Field::CashSecond);
            else if (a == "@L")
                t.setActive(Tender::Field::CashLocal);
            else if (a == "#")
                t.press(QString());
            else if (a.startsWith('='))
                t.setText(t.active(), a.mid(1));
            else
                t.press(a);
        }
        QTEST(t.cashLocal(), "cashLocal");
        QTEST(t.cashSecond(), "cashSecond");
        QTEST(t.changeShown(), "shown");
        QCOMPARE(t.change(), Money::parse(change));
    }

    void amountIsAPlainNumber() {
        QCOMPARE(sale::tenderAmountText(M("12.5")), QString("12.5"));
        QCOMPARE(sale::tenderAmountText(M("1234567")), QString("1234567"));
        QCOMPARE(sale::tenderAmountText(M("-3.25")), QString("-3.25"));
        QVERIFY(!sale::readTenderNumber("12a"));
        QCOMPARE(*sale::readTenderNumber("  "), Money());
    }

    // "Close Invoice" stores the cash and the change; "Wait" leaves what was
    // typed in the bill's unsaved changes; a text that is not a number
    // stores nothing.
    void whatReachesTheBill() {
        Till till("100");
        QVERIFY(till.ready);
        Tender t;
        t.start(M("100"), till.bill("CURRVALLC").asMoney());
        QCOMPARE(t.rate(), M("1500"));
        t.setActive(Tender::Field::CashSecond);
        t.press("1");
        QCOMPARE(sale::closeInvoice(*till.m.CURRFAC, t), QString());
        QCOMPARE(till.stored("CASHOUT"), M("1400"));
        QCOMPARE(till.stored("CASHINUS"), M("1"));
        QCOMPARE(till.stored("CASHIN"), Money());

        // "Wait" after typing 50: in the bill, not in the database.
        Tender wait;
        wait.start(M("100"), M("1500"));
        wait.press("50");
        sale::leaveTender(*till.m.CURRFAC, wait);
        QVERIFY(till.m.CURRFAC->isEditing());
        QCOMPARE(till.bill("CASHIN").asMoney(), M("50"));
        QCOMPARE(till.stored("CASHIN"), Money());
        QCOMPARE(till.bill("IACTIVE").asString(), QString("C"));
        till.m.CURRFAC->cancel();

        Tender bad;
        bad.start(M("100"), M("1500"));
        bad.setText(Tender::Field::CashLocal, "5O");
        QVERIFY(!sale::closeInvoice(*till.m.CURRFAC, bad).isEmpty());
        till.m.CURRFAC->cancel();
        QCOMPARE(till.stored("CASHOUT"), M("1400"));
    }

    // "Point": points the customer cashes in the customer window lower the
    // amount to pay, and the change follows.
    void pointLowersTheAmount() {
        Till till("100");
        QVERIFY(till.ready);
        ui::WidgetDialogs real;
        ui::registerSaleDialogs(real);
        ui::setDialogs(&real);
        auto& window = sale::customerWindow();
        const auto kept = window;
        window = [&](Tposmodule& m) {
            // What cashing 10 off in the customer window leaves on the bill.
            m.CURRFAC->edit();
            (*m.CURRFAC)["TOTAL"].setValue(M("90"));
            m.CURRFAC->post();
            return std::optional<sale::ChosenCustomer>(sale::ChosenCustomer{3, QStringLiteral("Omar"), {}});
        };
        whenShown([](Tf_helpdesk& w) {
            QTest::mouseClick(key(w, "1"), Qt::LeftButton);
            QTest::mouseClick(key(w, "0"), Qt::LeftButton);
            QTest::mouseClick(key(w, "0"), Qt::LeftButton);
            QCOMPARE(w.Edit2->text(), QString("0.00"));
            QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
            QCOMPARE(w.Edit3->text(), QString("90"));
            QCOMPARE(w.Edit1->text(), QString("100"));
            QCOMPARE(w.Edit2->text(), QString("10.00"));
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        });
        ui::Question q;
        q.kind = "helpdesk";
        const ui::Answer a = ui::dialogs().ask(q);
        ui::setDialogs(&till.dlg);
        window = kept;
        QVERIFY(a.accepted);
        QCOMPARE(till.stored("CASHOUT"), M("10"));
    }

    // A cash field that shows its "0" takes what the keyboard types in place
    // of the "0", whichever way the cashier entered it.
    void typingReplacesTheZero_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("entry");
        for (const char* field : {"Edit1", "Edit4"})
            for (const char* entry : {"click", "tab", "touch", "click again"})
                QTest::newRow(qPrintable(QString("%1 by %2").arg(field, entry))) << field << entry;
    }
    void typingReplacesTheZero() {
        QFETCH(QString, field);
        QFETCH(QString, entry);
        Till till("12.5");
        QVERIFY(till.ready);
        ui::WidgetDialogs real;
        ui::registerSaleDialogs(real);
        ui::setDialogs(&real);
        bool checked = false;
        whenShown([&](Tf_helpdesk& w) {
            QLineEdit* target = field == "Edit1" ? w.Edit1 : w.Edit4;
            QLineEdit* other = target == w.Edit1 ? w.Edit4 : w.Edit1;
            const bool forward = target == w.Edit4;
            // Leave the field that has the focus on opening, so that every
            // way below enters the target from outside.
            if (target == w.Edit1 && entry != "click again") QTest::mouseClick(other, Qt::LeftButton);
            if (entry == "click" || entry == "click again") {
                QTest::mouseClick(target, Qt::LeftButton);
            } else if (entry == "tab") {
                QTest::keyClick(other, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            } else if (entry == "touch") {
                static QPointingDevice* screen = QTest::createTouchDevice();
                const QPoint at = target->rect().center();
                QTest::touchEvent(target, screen).press(0, at, target);
                QTest::touchEvent(target, screen).release(0, at, target);
            }
            QCOMPARE(w.focusWidget(), static_cast<QWidget*>(target));
            QTest::keyClicks(target, "30");
            QCOMPARE(target->text(), QString("30"));
            QCOMPARE(other->text(), QString("0"));
            checked = true;
            QTest::keyClick(target, Qt::Key_Escape);
        });
        ui::Question q;
        q.kind = "helpdesk";
        ui::dialogs().ask(q);
        ui::setDialogs(&till.dlg);
        QVERIFY(checked);
    }

    // "Point", then the customer window closed by OK (the customer found by
    // phone) or by Cancel: what the keyboard types next goes on in the cash
    // field the cashier was in. Also run on an X server without a window
    // manager (sale_tst_tender_x), where the keyboard goes only where the
    // program sends it.
    void keysAfterTheCustomerWindow_data() {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("second");
        QTest::newRow("OK, Cash In LC") << true << false;
        QTest::newRow("Cancel, Cash In LC") << false << false;
        QTest::newRow("Cancel, Cash In 2") << false << true;
    }
    void keysAfterTheCustomerWindow() {
        QFETCH(bool, chosen);
        QFETCH(bool, second);
        Till till("50000");
        QVERIFY(till.ready);
        ui::WidgetDialogs real;
        ui::registerSaleDialogs(real);
        ui::setDialogs(&real);
        const auto back = qScopeGuard([&] {
            ui::setDialogs(&till.dlg);
            sale::customerWindow() = {};
        });
        QString typed, other, name;
        whenShown([&](Tf_helpdesk& w) {
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Offscreen, a window opened with nothing active stays inactive.
            if (!onXServer()) QApplication::setActiveWindow(&w);
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&w));
            QLineEdit* field = second ? w.Edit4 : w.Edit1;
            if (second) QTest::mouseClick(w.Edit4, Qt::LeftButton);
            bool customerShown = false;
            QTimer::singleShot(0, [&] {
                auto* c = qobject_cast<Tf_telep*>(QApplication::activeModalWidget());
                if (!c) {
                    qWarning("the customer window is not showing");
                    return;
                }
                customerShown = true;
                if (chosen) {
                    QTest::keyClicks(c->Edit1, QStringLiteral("71999000"));
                    QTest::keyClick(c->Edit1, Qt::Key_Return);
                }
                QPushButton* b = chosen ? c->BitBtn1 : c->BitBtn2;
                QTest::mouseClick(c->windowHandle(), Qt::LeftButton, {}, b->mapTo(c, b->rect().center()));
            });
            // Tapped as a finger taps it: the button takes the keyboard.
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.RzBitBtn2->mapTo(&w, QPoint(20, 20)));
            QVERIFY(customerShown);
            if (!onXServer()) QApplication::setActiveWindow(&w);
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&w));
            for (const char* k : {"3", "0", "0", "0", "0"})
                QTest::keyClick(w.windowHandle(), Qt::Key(Qt::Key_0 + (k[0] - '0')), Qt::NoModifier);
            typed = field->text();
            other = (second ? w.Edit1 : w.Edit4)->text();
            name = till.bill("NAME").asString();
            QTest::mouseClick(w.fcImageBtn1, Qt::LeftButton);
        });
        ui::Question q;
        q.kind = "helpdesk";
        ui::dialogs().ask(q);
        QCOMPARE(typed, QStringLiteral("30000"));
        QCOMPARE(other, QStringLiteral("0"));
        QCOMPARE(name, chosen ? QStringLiteral("Omar Saleh") : QString());
    }

    // The window: keys by touch, the second currency by a tap into its
    // field, "Close Invoice" through the registered question.
    void helpDeskWindow() {
        Till till("12.5");
        QVERIFY(till.ready);
        ui::WidgetDialogs real;
        ui::registerSaleDialogs(real);
        ui::setDialogs(&real);
        whenShown([](Tf_helpdesk& w) {
            QCOMPARE(w.windowTitle(), QString("Help Desk"));
            QCOMPARE(w.size(), QSize(568, 546));
            QCOMPARE(w.Edit3->text(), QString("12.5"));
            QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.Edit1));
            QTest::mouseClick(key(w, "2"), Qt::LeftButton);
            QTest::mouseClick(key(w, "0"), Qt::LeftButton);
            QCOMPARE(w.Edit1->text(), QString("20"));
            QCOMPARE(w.Edit2->text(), QString("7.50"));
            QTest::mouseClick(w.Edit4, Qt::LeftButton);
            QTest::mouseClick(key(w, "1"), Qt::LeftButton);
            QCOMPARE(w.Edit4->text(), QString("1"));
            QCOMPARE(w.Edit1->text(), QString("20"));
            QCOMPARE(w.Edit2->text(), QString("1,507.50"));
            const QString shots = qEnvironmentVariable("TILL_SHOTS");
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                QVERIFY(w.grab().save(shots + "/helpdesk.png"));
                // As it stands on a 1024x768 touch screen.
                QImage screen(1024, 768, QImage::Format_RGB32);
                screen.fill(QColor(70, 78, 92));
                QPainter p(&screen);
                p.drawImage(QPoint((1024 - w.width()) / 2, (768 - w.height()) / 2), w.grab().toImage());
                p.end();
                QVERIFY(screen.save(shots + "/helpdesk-1024x768.png"));
            }
            // The keyboard types into the field that has the focus.
            w.Edit4->setFocus();
            QTest::keyClick(w.Edit4, Qt::Key_Backspace);
            QCOMPARE(w.Edit2->text(), QString("7.50"));

            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        });
        ui::Question q;
        q.kind = "helpdesk";
        const ui::Answer a = ui::dialogs().ask(q);
        ui::setDialogs(&till.dlg);
        QVERIFY(a.accepted);
        QCOMPARE(a.extra.value("CASHIN").toString(), QString("20"));
        QCOMPARE(a.extra.value("CASHOUT").toString(), QString("7.5"));
        QCOMPARE(till.stored("CASHIN"), M("20"));
        QVERIFY(!f_helpdesk);

        // "Wait" (Escape) answers no; the clearing key empties both fields.
        whenShown([](Tf_helpdesk& w) {
            QTest::mouseClick(key(w, "5"), Qt::LeftButton);
            QTest::mouseClick(w.clearKey, Qt::LeftButton);
            QCOMPARE(w.Edit1->text(), QString("0"));
            QTest::keyClick(w.Edit1, Qt::Key_Escape);
        });
        ui::setDialogs(&real);
        QVERIFY(!ui::dialogs().ask(q).accepted);
        ui::setDialogs(&till.dlg);
        QCOMPARE(till.bill("CASHIN").asMoney(), Money());  // unsaved, for the caller's next post
        till.m.CURRFAC->cancel();

        // A bill whose closing already printed its receipt (its kitchen
        // still to be reached) shows the cash it records.
        till.m.CURRFAC->edit();
        till.bill("PRN").setValue(QStringLiteral("True"));
        till.bill("CASHIN").setValue(M("20"));
        till.m.CURRFAC->post();
        whenShown([](Tf_helpdesk& w) {
            QCOMPARE(w.Edit1->text(), QString("20"));
            QCOMPARE(w.Edit2->text(), QString("7.50"));
            QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        });
        ui::setDialogs(&real);
        QVERIFY(ui::dialogs().ask(q).accepted);
        ui::setDialogs(&till.dlg);
        QCOMPARE(till.stored("CASHIN"), M("20"));
    }
};

int main(int argc, char** argv) {
    useOwnXServerWhenAsked();
    QApplication app(argc, argv);
    TestTender test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tender.moc"
