// The papers a table's bill prints, read back with pdftotext from the
// folder printers of a demo till: the bill ("Print") and, from "Back", the
// station ticket, the chef ticket and the runner's ticket. A delivery's
// bill and runner ticket carry the customer's address and telephone; a
// note of several lines keeps its marker on every line; a table opened
// from its booking has its guests.

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "pdftext.h"
#include "restaurant/delivery.h"
#include "restaurant/tablebill.h"
#include "restaurant/tables.h"
#include "sale/closebill.h"
#include "sale/itementry.h"
#include "sale/saletill.h"
#include "ui/p_repmodule.h"

using db::Value;

namespace {

// The four ways the test opens its bill; DeliveryBooked starts as a delivery and is then given a
// booking time an hour ahead.
enum class Opening { Table, Delivery, Booked, DeliveryBooked };

// Collects every PDF path under the folder and its subfolders, so comparing two calls leaves only
// the papers this test printed.
QSet<QString> printedFiles(const QString& folder) {
    QSet<QString> out;
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out.insert(it.next());
    return out;
}

// The paper a PDF is: "bill", "station", "chef", "runner" or "pass".
QString paperOf(const QString& file, const QString& text, const QString& bills) {
    // A PDF sitting directly in the PINVOICE folder is the bill; one in a subfolder of it is not.
    // Any other file outside a folder named CHEF counts as a station ticket. In CHEF, the first
    // non-blank line names the paper: a file whose text starts "RUNNER" is the runner's ticket.
    if (QDir(QFileInfo(file).absolutePath()) == QDir(bills)) return QStringLiteral("bill");
    if (QFileInfo(file).dir().dirName() != QLatin1String("CHEF")) return QStringLiteral("station");
    const QString title = text.trimmed().section(u'\n', 0, 0).trimmed();
    if (title == QLatin1String("RUNNER")) return QStringLiteral("runner");
    if (title == QLatin1String("CHEF")) return QStringLiteral("chef");
    return QStringLiteral("pass");
}

// Collapses runs of spaces and tabs into one space so that texts written with single spaces match
// pdftotext's column padding; newlines stay, so each note line is matched on its own.
QString squeeze(const QString& s) {
    return QString(s).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

}  // namespace

class TestTablePapers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Each row: how the bill is opened, a note on its line, and texts that
    // a paper must ("paper: text") or must not ("!paper: text") carry.
    void papers_data() {
        QTest::addColumn<int>("opening");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("delivery: address and telephone") << int(Opening::Delivery) << QString()
                                                         << QStringList{"bill: Customer: Omar Saleh",
                                                                        "bill: Address: Verdun, Bloc B",
                                                                        "bill: Tel: 71999000",
                                                                        "runner: Customer: Omar Saleh",
                                                                        "runner: Address: Verdun, Bloc B",
                                                                        "runner: Tel: 71999000",
                                                                        "!runner: Guests:",
                                                                        "!chef: Verdun",
                                                                        "!station: Verdun"};
        QTest::newRow("table: no address")
            << int(Opening::Table) << QString()
            << QStringList{"!bill: Address:", "!bill: Tel:", "!runner: Address:", "runner: Guests: 1"};
        QTest::newRow("note of two lines")
            << int(Opening::Table) << QStringLiteral("No onions\nWell done")
            << QStringList{"station: >> No onions", "station: >> Well done", "chef: >> No onions",
                           "chef: >> Well done",    "runner: >> No onions",  "runner: >> Well done"};
        QTest::newRow("table opened from its booking")
            << int(Opening::Booked) << QString() << QStringList{"runner: Guests: 1"};
        QTest::newRow("delivery booked for a time becomes a table")
            << int(Opening::DeliveryBooked) << QString()
            << QStringList{"runner: Guests: 1", "!runner: Address:"};
    }
    // The bill is opened on the boards first, then the till gets a table-bill session, one line is
    // entered, the order is sent, and the bill is printed; each paper is then read back from the
    // printer folders.
    void papers() {
        QFETCH(int, opening);
        QFETCH(QString, note);
        QFETCH(QStringList, expected);
        SaleTill t;
        QVERIFY(t.ready);
        // Drops the till's own session; a table-bill session is built at the next step once the
        // bill is open.
        t.s.reset();
        restaurant::TablesBoard tables(*t.m);
        restaurant::DeliveryBoard deliveries(*t.m, tables);
        restaurant::TablesBoard::Opened opened;
        switch (Opening(opening)) {
            case Opening::Table:
                opened = tables.openTable(QStringLiteral("12"));
                break;
            case Opening::Delivery:
            case Opening::DeliveryBooked:
                opened =
                    deliveries.newDelivery(sale::ChosenCustomer{3, QStringLiteral("Omar Saleh"), Money()});
                break;
            case Opening::Booked: {
                bool booked = false;
                // Books table 7, reloads the cards and opens the card whose TABLENO is "7"; if
                // several rows match, the last one is used.
                QVERIFY(tables.book(QStringLiteral("7"), &booked));
                QVERIFY(booked);
                QVERIFY(tables.openCards());
                int row = -1;
                const int no = tables.MYREST.fieldByName(QStringLiteral("TABLENO")).index();
                for (int r = 0; r < tables.MYREST.recordCount(); ++r)
                    if (tables.MYREST.valueAt(r, no).toString() == QLatin1String("7")) row = r;
                QVERIFY(row >= 0);
                opened = tables.openCard(row);
                break;
            }
        }
        // On failure the outcome's own text is shown as the message.
        QVERIFY2(opened.outcome, qPrintable(opened.outcome.text()));
        QVERIFY(!opened.billId.isNull());
        t.s = std::make_unique<sale::TouchSession>(*t.m, t.pending, t.balance, sale::BillKind::Table);
        t.s->entry = sale::EntryOptions::tableBill();
        t.s->commands = sale::CommandOptions::tableBill();
        t.s->totalsOptions = sale::TotalsOptions::tableBill();
        // Answers the scripted "time" dialog with a moment one hour ahead; after bookTime the
        // papers must read as a table's (guests, no address).
        if (Opening(opening) == Opening::DeliveryBooked) {
            ui::Answer at;
            at.accepted = true;
            at.extra.insert(QStringLiteral("datetime"), QDateTime::currentDateTime().addSecs(3600));
            t.dlg.answer(QStringLiteral("time"), at);
            QVERIFY(restaurant::bookTime(*t.s));
        }
        Trepmodule rep(*t.m);
        // Code "3005" must become a bill line; a note is then written into that line's MYNOTE
        // field and posted before the order is sent.
        QCOMPARE(int(sale::enterCode(*t.s, QStringLiteral("3005")).outcome), int(sale::EntryOutcome::Line));
        if (!note.isEmpty()) {
            t.lines().edit();
            t.line("MYNOTE").setValue(note);
            t.lines().post();
        }
        const QString folder = t.folder.path();
        // Snapshot of the PDFs already there, so only the papers printed by the send and the print
        // below are read.
        const QSet<QString> before = printedFiles(folder);
        // Sending the order prints the station, chef and runner papers; printing the bill adds the
        // bill itself.
        QCOMPARE(int(sale::sendTableOrder(*t.s, rep).status), int(sale::CloseStatus::Sent));
        QVERIFY(sale::printTableBill(*t.s, rep));

        QMultiHash<QString, QString> papers;
        const QString bills = t.m->setting(QStringLiteral("PINVOICE"));
        for (const QString& file : printedFiles(folder)) {
            if (before.contains(file)) continue;
            const QString text = pdfText(file);
            papers.insert(paperOf(file, text, bills), squeeze(text));
            // TILL_SHOTS=<folder>: each paper as a picture, to look at.
            const QString shots = qEnvironmentVariable("TILL_SHOTS");
            // With TILL_SHOTS set, the folder is created if needed and each paper is saved as a
            // PNG named from the row tag with spaces turned to underscores, e.g.
            // "note_of_two_lines-chef-<pdf name>.png".
            if (!shots.isEmpty() && QDir().mkpath(shots))
                pdfToPng(file,
                         QStringLiteral("%1/%2-%3-%4.png")
                             .arg(shots, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'),
                                  paperOf(file, text, bills), QFileInfo(file).baseName()));
        }
        // Each of the four kinds must appear at least once; a "pass" paper is allowed but not
        // required.
        for (const char* paper : {"bill", "station", "chef", "runner"})
            QVERIFY2(papers.contains(QString::fromLatin1(paper)), paper);
        for (const QString& e : expected) {
            const bool absent = e.startsWith(u'!');
            // "!runner: Guests:" gives absent = true, paper "runner" and text "Guests:". Taking
            // the text from the second field to the end keeps later ": " inside it, so "bill:
            // Customer: Omar Saleh" looks for "Customer: Omar Saleh".
            const QString paper = e.mid(absent ? 1 : 0).section(QStringLiteral(": "), 0, 0);
            const QString text = e.section(QStringLiteral(": "), 1);
            bool found = false;
            // Several papers can share a kind, for example more than one station ticket; the text
            // counts as found if any one of them holds it.
            for (const QString& p : papers.values(paper)) found = found || p.contains(text);
            // Passes when the text's presence is the opposite of the "!" marker; on failure it
            // prints every paper of that kind, separated by "---".
            QVERIFY2(found != absent,
                     qPrintable(e + QStringLiteral(" in\n") + papers.values(paper).join("\n---\n")));
        }
    }
};

QTEST_MAIN(TestTablePapers)
#include "tst_tablepapers.moc"
