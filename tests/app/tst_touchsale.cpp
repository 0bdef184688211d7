// One whole touch sale through the program's own wiring: the main window's
// touch launcher, the touch cash screen, the Help Desk, the closing, the
// receipt and the kitchen ticket as PDF files in the till's printer folders.

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/p_pospr.h"
#include "data/db/sqliteconnection.h"
#include "data/p_posmodule.h"
#include "pdftext.h"
#include "sale/p_touchcash2.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_repmodule.h"

namespace {

QStringList pdfsUnder(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

}  // namespace

class TestTouchSale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    void ringUpTenderAndClose() {
        TillTestFolder till;
        // The shipped templates stand beside the program; here, in the till's folder.
        QVERIFY(till.installTemplates());
        QString account;
        {
            db::SqliteConnection sub(till.file("sub.db"));
            sub.open();
            account = sub.scalar("select sid from sub order by sid").toString();
        }
        QVERIFY(!account.isEmpty());
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        Trepmodule rep;
        Tf_pospr main(m);
        dlg.ok("helpdesk");             // the cash handed over is recorded by the Help Desk
        dlg.ok("closetable", account);  // the account picker, when the till has several

        int shown = 0;
        bool stillOpen = false;
        std::function<void()> drive = [&] {
            auto* screen = qobject_cast<Tf_touchcash2*>(QApplication::activeModalWidget());
            if (!screen) {
                QTimer::singleShot(10, drive);
                return;
            }
            ++shown;
            for (const char* code : {"1001", "3005"}) {  // Espresso (BAR), Burger (KITCHEN)
                screen->e_bar->setText(QString::fromLatin1(code));
                QTest::keyClick(screen->e_bar, Qt::Key_Return);
            }
            QTest::mouseClick(screen->RzBitBtn6, Qt::LeftButton);  // tender and close
            QTest::mouseClick(screen->RzBitBtn6, Qt::LeftButton);  // the new bill is empty: leave
            if (screen->isVisible()) {
                stillOpen = true;
                screen->reject();
            }
        };
        QTimer::singleShot(0, drive);
        QTest::mouseClick(main.findChild<QPushButton*>("btncash"), Qt::LeftButton);
        QCOMPARE(shown, 1);
        QVERIFY(!stillOpen);
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.messages().join(" | ")));

        // The bill is closed on the account with both lines sent; no empty bill is left behind.
        const auto bills = m.pos().query("select id, iactive, prn, sid, total from currfac");
        QCOMPARE(int(bills.rows.size()), 1);
        QCOMPARE(bills.rows[0][1].toString(), QString("False"));
        QCOMPARE(bills.rows[0][2].toString(), QString("True"));
        QCOMPARE(bills.rows[0][3].toString(), account);
        QCOMPARE(bills.rows[0][4].toMoney(), M("17000"));  // 3,000 + 14,000
        QCOMPARE(m.pos().scalar("select count(*) from items where prn = 'True'").toInt(), 2);

        // The receipt and one ticket for each station that got lines.
        const QStringList pdfs = pdfsUnder(till.file("printed"));
        const auto in = [&](const QString& folder) {
            QStringList found;
            for (const auto& p : pdfs)
                if (QFileInfo(p).absolutePath() == QDir(till.file("printed/" + folder)).absolutePath())
                    found << p;
            return found;
        };
        // A bill on an account whose number starts with "41" prints its receipt twice.
        QCOMPARE(in("").size(), account.startsWith("41") ? 2 : 1);
        const QString receipt = pdfText(in("").first());
        QVERIFY2(receipt.contains("Espresso") && receipt.contains("Burger") && receipt.contains("17,000.00"),
                 qPrintable(receipt));
        QCOMPARE(in("BAR").size(), 1);
        QVERIFY(pdfText(in("BAR").first()).contains("Espresso"));
        QCOMPARE(in("KITCHEN").size(), 1);
        QVERIFY(pdfText(in("KITCHEN").first()).contains("Burger"));
        QVERIFY(!pdfText(in("KITCHEN").first()).contains("Espresso"));
    }
};

QTEST_MAIN(TestTouchSale)
#include "tst_touchsale.moc"
