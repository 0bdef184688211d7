// The item entry of the touch sale screens: scale labels, the pending
// quantity and the price levels as rules; then codes, barcodes, extra
// barcodes, scale labels, external companies, minus quantities and card
// taps on a demo till, with the message label and the sounds.

#include <QtTest>

#include "platform/paths.h"
#include "sale/itementry.h"
#include "saletill.h"

using db::Value;
using sale::EntryOutcome;

namespace {

// Returns an empty limit. At 678 it makes applyPendingQuantity multiply the two amounts in full, 2
// x 1001 = 2002, where a limit of 1000 leaves the result at 2.
std::optional<Money> none() {
    return std::nullopt;
}

// An item query standing on `item`, as the card view's query stands on the
// tapped card.
struct Card {
    // The query that addCardLine reads as the tapped card. It runs on the POS connection and is
    // filtered to one item code.
    Dataset ds{QStringLiteral("stock")};
    // The connection, the SQL and the :item parameter must all be set before open(). The test
    // hands ds to addCardLine only after the query has opened.
    Card(Tposmodule& m, const QString& item) {
        ds.setConnection(&m.pos());
        ds.setSql({QStringLiteral("select * from stock where item = :item")});
        ds.setParam(QStringLiteral("item"), item);
        ds.open();
    }
};

// A user with NADJUST only in the table named: "pos" (the POS database's
// USER_) or "local" (the till's "USER_.db").
void addAdjuster(SaleTill& t, const QString& where, const QString& password) {
    // The same statement goes to either database. The user always has NADJUST 'True' and no other
    // right is set.
    const QString sql = QStringLiteral("insert into user_ (username, pass, nadjust) values (?, ?, 'True')");
    // The user name ends in the table's label, "Adjuster pos" or "Adjuster local", so the two
    // users inserted by one test differ by name as well as by password.
    const QList<Value> row = {QStringLiteral("Adjuster ") + where, password};
    // Only the exact text "pos" picks the POS database. Any other value writes to the till's
    // USER_.db.
    if (where == QLatin1String("pos"))
        t.m->pos().exec(sql, row);
    else
        t.m->local(QStringLiteral("USER_.db")).exec(sql, row);
}

}  // namespace

// The rule slots call the sale functions directly, with no till. Every later slot builds a fresh
// SaleTill and checks t.ready before acting. Each *_data slot feeds rows to the slot of the same
// name, and QFETCH reads the rows' columns by name and type.
class TestItemEntry : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once, before the first slot. The environment is therefore in place for
    // every SaleTill built below.
    void initTestCase() { initTestEnvironment(); }

    // --- rules ----------------------------------------------------------------

    void scaleLabels_data() {
        // Two things are read from these rows. The first codeLength characters are the code. With
        // a check digit, the last character is dropped. A weight is then in thousandths (01250
        // gives 1.25), and a fraction price in hundredths (002500 gives 25, 01234 gives 12.34).
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("codeLength");
        QTest::addColumn<bool>("checkDigit");
        QTest::addColumn<bool>("fraction");
        QTest::addColumn<int>("myMizane");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");  // "" = unreadable
        // Thirteen characters: the code 2712345, then 01250 read as a weight, then the check digit
        // 3, which is dropped.
        QTest::newRow("weight with check digit")
            << "2712345012503" << 7 << true << false << 1 << true << "2712345"
            << "1.25";
        QTest::newRow("price with decimals")
            << "2712345002500" << 7 << false << true << 0 << true << "2712345"
            << "25";
        QTest::newRow("price, check digit, two decimals")
            << "2712345012345" << 7 << true << true << 0 << true << "2712345"
            << "12.34";
        // The label starts with 28 rather than 27, so it is not a scale label at all. Code and
        // value stay empty.
        QTest::newRow("other prefix") << "2812345012503" << 7 << true << false << 1 << false << ""
                                      << "";
        // The label is still recognised by its code, but the letter in the value part leaves no
        // value.
        QTest::newRow("value not a number") << "27123450A2503" << 7 << true << false << 1 << true << "2712345"
                                            << "";
        // A bare code is recognised as a label but carries no value, which is distinct from not
        // recognised.
        QTest::newRow("nothing after the code") << "2712345" << 7 << false << false << 1 << true << "2712345"
                                                << "";
    }
    void scaleLabels() {
        QFETCH(QString, label);
        QFETCH(int, codeLength);
        QFETCH(bool, checkDigit);
        QFETCH(bool, fraction);
        QFETCH(int, myMizane);
        QFETCH(bool, recognised);
        QFETCH(QString, code);
        QFETCH(QString, value);
        sale::ScaleSettings s;
        s.codeLength = codeLength;
        s.checkDigit = checkDigit;
        s.fractionPrice = fraction;
        s.myMizane = myMizane;
        // The code is built from a ScaleSettings alone, without a till, so the label rules are
        // checked apart from any database.
        const auto l = sale::readScaleLabel(label, s);
        // Recognition and value are checked separately. A recognised label's value is itself
        // optional, and an empty expected value means it is missing.
        QCOMPARE(bool(l), recognised);
        if (!l) return;
        QCOMPARE(l->code, code);
        QCOMPARE(l->value ? l->value->toExactString() : QString(), value);
    }

    // With myMizane 1 the label value is the quantity, scaled by 1000 when SUNIT is "1" (1.25
    // gives 1250). With myMizane 0 it is money divided by the price: 25 / 10 = 2.5 and 12.50 / 5 =
    // 2.5.
    void scaleQuantity_data() {
        QTest::addColumn<Money>("value");
        QTest::addColumn<int>("myMizane");
        QTest::addColumn<QString>("sunit");
        QTest::addColumn<Money>("price");
        QTest::addColumn<QString>("qty");
        QTest::newRow("weight") << M("1.25") << 1 << "KG" << M("10") << "1.25";
        QTest::newRow("weight in grams") << M("1.25") << 1 << "1" << M("10") << "1250";
        QTest::newRow("price label") << M("25") << 0 << "KG" << M("10") << "2.5";
        QTest::newRow("price label, 12.50 at 5") << M("12.50") << 0 << "KG" << M("5") << "2.5";
        // At price 0 there is no quantity at all rather than a division by zero. The expected text
        // is empty.
        QTest::newRow("price label at price 0") << M("25") << 0 << "KG" << M("0") << "";
    }
    void scaleQuantity() {
        QFETCH(Money, value);
        QFETCH(int, myMizane);
        QFETCH(QString, sunit);
        QFETCH(Money, price);
        QFETCH(QString, qty);
        const auto q = sale::scaleQuantity(value, myMizane, sunit, price);
        // An absent quantity compares as the empty string, matching the "" rows.
        QCOMPARE(q ? q->toExactString() : QString(), qty);
    }

    // readPendingQuantity is given a cap of 1000. Numbers up to and including the cap are kept,
    // including minus values and fractions. A larger number becomes 1, and text that is not a
    // number gives none.
    void pendingQuantity_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pending");  // "" = no number
        QTest::newRow("3") << "3"
                           << "3";
        QTest::newRow("half") << "0.5"
                              << "0.5";
        QTest::newRow("minus") << "-2"
                               << "-2";
        QTest::newRow("1000 stays") << "1000"
                                    << "1000";
        QTest::newRow("above 1000 is 1") << "12345"
                                         << "1";
        QTest::newRow("not a number") << "AB12"
                                      << "";
    }
    void pendingQuantity() {
        QFETCH(QString, text);
        QFETCH(QString, pending);
        // The cap is passed in by the caller. The item-menu variant at 1068 keeps 12345 as
        // pending, while the touch screen at 895 turns it into 1.
        const auto p = sale::readPendingQuantity(text, Money::fromInt(1000));
        QCOMPARE(p ? p->toExactString() : QString(), pending);
        // The cap applies again when the pending amount meets a quantity. 1001 is above 1000, so 2
        // stays 2; without a cap the product 2002 is used.
        QCOMPARE(sale::applyPendingQuantity(M("2"), M("1001"), Money::fromInt(1000)), M("2"));
        QCOMPARE(sale::applyPendingQuantity(M("2"), M("1001"), none()), M("2002"));
    }

    // The named sounds: short WAV files, installed ones first, played
    // without waiting (silently on a machine without audio).
    void sounds() {
        // Each named sound is synthesised as a WAV. The checks are: RIFF at byte 0, "WAVEfmt " at
        // byte 8, the data length as little-endian 32 bits at byte 40, and a 44-byte header before
        // the data.
        for (const char* name : {"recycle", "ringin", "tada"}) {
            const QByteArray wav = sale::sounds::synthesise(QString::fromLatin1(name));
            QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 8) == "WAVEfmt ");
            const quint32 data = qFromLittleEndian<quint32>(wav.constData() + 40);
            QCOMPARE(int(data) + 44, wav.size());
            // data / 2 counts two-byte samples. Fewer than 22,050 of them last under a second.
            QVERIFY(data / 2 < 22050);  // under a second at 22,050 samples a second
        }
        // The working folder is moved to a fresh temporary directory. soundFile then looks there
        // for installed sounds and finds none yet, so it makes one up.
        QTemporaryDir folder;
        platform::setWorkingFolder(folder.path());
        const QString madeUp = sale::sounds::soundFile(QStringLiteral("tada"));
        QVERIFY(QFileInfo(madeUp).isFile());
        // Made up in a folder of this process only, never a fixed shared one.
        const QString shared = QDir::temp().filePath(QStringLiteral("till-sounds"));
        // The made-up file must not sit in one fixed folder under the system temp directory. Its
        // folder must be writable by this process.
        QVERIFY2(QFileInfo(madeUp).absolutePath() != shared, qPrintable(madeUp));
        QVERIFY(QFileInfo(QFileInfo(madeUp).absolutePath()).isWritable());
        // A tada.wav placed in the working folder is returned instead of the made-up one. Its
        // content is a different sound, and the paths are compared after resolving links.
        QFile own(folder.filePath(QStringLiteral("tada.wav")));  // a shop's own recording wins
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write(sale::sounds::synthesise(QStringLiteral("recycle")));
        own.close();
        QCOMPARE(QFileInfo(sale::sounds::soundFile(QStringLiteral("tada"))).canonicalFilePath(),
                 QFileInfo(own.fileName()).canonicalFilePath());
        QStringList heard;
        // The observer records each name passed to play(). It is reset at 711, so later slots
        // record nothing.
        sale::sounds::playObserver() = [&](const QString& n) { heard << n; };
        QElapsedTimer clock;
        // Play must return within 500 ms, which shows it does not wait for the sound to finish.
        clock.start();
        sale::sounds::play(QStringLiteral("ringin"));
        QVERIFY(clock.elapsed() < 500);
        sale::sounds::playObserver() = {};
        QCOMPARE(heard, QStringList{"ringin"});
    }

    // --- entry by code --------------------------------------------------------

    void codes_data() {
        // The line column uses lineSummary's form, "ITEM qty x pack @ price - discount". For
        // example, "2002 1x6@11000-0" is one six-pack at 11000 with no discount.
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("special");
        QTest::addColumn<QString>("line");  // ITEM qty x pack @ price - discount
        // Espresso 1001: POSPRICE1 3000, PRICEC 3500, PRICEE 2500.
        QTest::newRow("code, level 1") << "1001" << 1 << false << "1001 1x1@3000-0";
        QTest::newRow("code, level 2") << "1001" << 2 << false << "1001 1x1@3500-0";
        QTest::newRow("code, level 3 takes PRICEE") << "1001" << 3 << false << "1001 1x1@2500-0";
        // Item 1002 has PRICEE 0, so level 3 falls back to its ordinary price, 5000.
        QTest::newRow("level 3, PRICEE 0 falls back") << "1002" << 3 << false << "1002 1x1@5000-0";
        QTest::newRow("level 5 is POSPRICE1 by code") << "1001" << 5 << false << "1001 1x1@3000-0";
        // Cola 2002: BARCODE1 six-pack at 11000, BARCODE2 24-pack at 42000.
        QTest::newRow("BARCODE1") << "5290002000027" << 1 << false << "2002 1x6@11000-0";
        QTest::newRow("BARCODE2") << "5290002000244" << 1 << false << "2002 1x24@42000-0";
        // The item's BARCODE2 row has PRICE2 0 (set at 750). The pack of 12 is kept, but the price
        // falls back to the item's 800.
        QTest::newRow("BARCODE2 at price 0") << "7001002" << 1 << false << "7001 1x12@800-0";
        QTest::newRow("BARCODE4") << "7001004" << 1 << false << "7001 1x48@3000-0";
        // Extra barcodes: 880001 is two of 1001 at PRICE 7000, PRICE1 7100,
        // PRICE2 7200, PRICE3 7300; 880002 one of 1001 at 7200; 880003 at 0.
        QTest::newRow("extra barcode, level 1") << "880001" << 1 << false << "1001 1x2@7100-0";
        QTest::newRow("extra barcode, level 3") << "880001" << 3 << false << "1001 1x2@7300-0";
        // Levels 0 and 5 both take the extra barcode's PRICE (7000). Levels 1 and 3 take PRICE1
        // and PRICE3.
        QTest::newRow("extra barcode, level 0 takes PRICE") << "880001" << 0 << false << "1001 1x2@7000-0";
        QTest::newRow("extra barcode, level 5 takes PRICE") << "880001" << 5 << false << "1001 1x2@7000-0";
        // With the special price, 880001's pack of 2 gives 7200, its PRICE2. 880002's pack of 1
        // takes the item's PRICEE of 2500 instead.
        QTest::newRow("extra barcode, SP, pack 2, no PRICEF") << "880001" << 1 << true << "1001 1x2@7200-0";
        QTest::newRow("extra barcode, SP, pack 1 takes PRICEE") << "880002" << 1 << true << "1001 1x1@2500-0";
        // All of 880003's prices are 0, so the line takes 1001's price of 3000.
        QTest::newRow("extra barcode at price 0") << "880003" << 1 << false << "1001 1x1@3000-0";
    }
    void codes() {
        QFETCH(QString, code);
        QFETCH(int, level);
        QFETCH(bool, special);
        QFETCH(QString, line);
        SaleTill t;
        QVERIFY(t.ready);
        // Item 7001 gets two pack barcodes, one with price 0 and one with a price. These drive the
        // BARCODE2 and BARCODE4 rows.
        t.addItem(QStringLiteral("7001"), M("800"),
                  {{"BARCODE2", "7001002"},
                   {"PACK2", Money::fromInt(12)},
                   {"PRICE2", Money()},
                   {"BARCODE4", "7001004"},
                   {"PACK4", Money::fromInt(48)},
                   {"PRICE4", M("3000")}});
        // Three extra barcodes, all for item 1001. Each tuple is barcode, pack, PRICE, PRICE1,
        // PRICE2 and PRICE3, and M() turns the texts into money.
        for (const auto& [bar, pack, price, p1, p2, p3] :
             {std::tuple{"880001", "2", "7000", "7100", "7200", "7300"},
              std::tuple{"880002", "1", "7200", "7200", "7200", "7200"},
              std::tuple{"880003", "1", "0", "0", "0", "0"}})
            t.exec(QStringLiteral("insert into barcodes (barcode, item, pack, price, price1, price2, price3) "
                                  "values (?, '1001', ?, ?, ?, ?, ?)"),
                   {Value(bar), M(pack), M(price), M(p1), M(p2), M(p3)});
        // The price level and the special-price flag are set before the code is entered. Every row
        // starts from a fresh till, so no row inherits another's level.
        t.set(QStringLiteral("PRICE"), level);
        t.s->specialPrice = special;
        // A found code gives one line, clears the field, shows kItemExist in green without
        // blinking, and plays "recycle" once.
        const sale::EntryResult r = sale::enterCode(*t.s, code);
        QCOMPARE(int(r.outcome), int(EntryOutcome::Line));
        QVERIFY(r.clearField);
        QCOMPARE(t.lineSummary(), QStringList{line});
        QCOMPARE(t.texts(), QStringList{sale::kItemExist});
        QCOMPARE(t.said[0].colour, sale::kGreen);
        QVERIFY(!t.said[0].blinking);
        QCOMPARE(t.played, QStringList{"recycle"});
        // The totals posted the line and the bill.
        QVERIFY(!t.lines().isEditing());
        QCOMPARE(t.billField("TOTAL").asMoney(), t.line("TOTAL").asMoney());
    }

    // The line carries columns copied from the item. Espresso has VOLUME 2 and gives YESNO "YES"
    // with DEBITUS 2, while Water has VOLUME 1 and gives "ALL".
    void lineColumns() {
        SaleTill t;
        QVERIFY(t.ready);
        sale::enterCode(*t.s, QStringLiteral("1001"));  // Espresso: VOLUME 2, BAR, category 1
        QCOMPARE(t.line("YESNO").asString(), QStringLiteral("YES"));
        QCOMPARE(t.line("DEBITUS").asMoney(), M("2"));
        QCOMPARE(t.line("CATREGORYID").asInt(), 1);
        QCOMPARE(t.line("MYPRN").asString(), QStringLiteral("BAR"));
        QCOMPARE(t.line("DESCR").asString(), QStringLiteral("Espresso"));
        QCOMPARE(t.line("BARCODE").asString(), QStringLiteral("1001"));
        QCOMPARE(t.line("VAT").asMoney(), M("11"));
        // MID holds the invoice's ID as text. CURRFAC holds the open bill's ID.
        QCOMPARE(t.line("MID").asString(), (*t.m->invoice)[QStringLiteral("ID")].asString());
        QCOMPARE(t.line("CURRFAC").asInt(), t.billField("ID").asInt());
        sale::enterCode(*t.s, QStringLiteral("2001"));  // Water: VOLUME 1
        QCOMPARE(t.line("YESNO").asString(), QStringLiteral("ALL"));
    }

    // A non-zero SDISC on the bill is used even though the item has its own discounts. Only when
    // SDISC is 0 does DISCOUNTTYPE 2 pick DISC2; any other type takes SALESDISC.
    void discounts_data() {
        QTest::addColumn<Money>("billDiscount");
        QTest::addColumn<int>("discountType");
        QTest::addColumn<Money>("expected");
        // Item 7010: SALESDISC 5, DISC2 7.
        QTest::newRow("the bill's SDISC wins") << M("10") << 2 << M("10");
        QTest::newRow("DISCOUNTTYPE 2 takes DISC2") << M("0") << 2 << M("7");
        QTest::newRow("otherwise SALESDISC") << M("0") << 0 << M("5");
    }
    void discounts() {
        QFETCH(Money, billDiscount);
        QFETCH(int, discountType);
        QFETCH(Money, expected);
        SaleTill t;
        QVERIFY(t.ready);
        t.addItem(QStringLiteral("7010"), M("100"), {{"SALESDISC", M("5")}, {"DISC2", M("7")}});
        // SDISC is written and posted on the bill before the code is entered, so the entry sees
        // the bill's value.
        t.bill().edit();
        t.billField("SDISC").setValue(billDiscount);
        t.bill().post();
        t.set(QStringLiteral("DISCOUNTTYPE"), discountType);
        sale::enterCode(*t.s, QStringLiteral("7010"));
        QCOMPARE(t.line("DISCOUNT").asMoney(), expected);
    }

    // MIZANEDIGIT and FRACTIONPRICE are the till settings for the check-digit and fraction flags
    // of ScaleSettings. For the same weight label, SUNIT "1" turns 1.25 into 1250.
    void scaleEntry_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("sunit");
        QTest::addColumn<int>("myMizane");
        QTest::addColumn<QString>("digit");
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<QString>("line");
        // Item 2712345 at 10 a kilogram.
        QTest::newRow("weight") << "2712345012503"
                                << "KG" << 1 << "YES"
                                << "NO"
                                << "2712345 1.25x1@10-0";
        QTest::newRow("weight, sold by the gram") << "2712345012503"
                                                  << "1" << 1 << "YES"
                                                  << "NO"
                                                  << "2712345 1250x1@10-0";
        // A price label: 002500 is 25, and 25 / 10 a kilogram gives a quantity of 2.5.
        QTest::newRow("price label") << "2712345002500"
                                     << "KG" << 0 << "NO"
                                     << "YES"
                                     << "2712345 2.5x1@10-0";
    }
    void scaleEntry() {
        QFETCH(QString, label);
        QFETCH(QString, sunit);
        QFETCH(int, myMizane);
        QFETCH(QString, digit);
        QFETCH(QString, fraction);
        QFETCH(QString, line);
        SaleTill t;
        QVERIFY(t.ready);
        t.addItem(QStringLiteral("2712345"), M("10"), {{"SUNIT", sunit}});
        t.set(QStringLiteral("MIZANENO"), 7);
        t.set(QStringLiteral("MIZANEDIGIT"), digit);
        t.set(QStringLiteral("FRACTIONPRICE"), fraction);
        t.set(QStringLiteral("MYMIZANE"), myMizane);
        // The line's BARCODE column holds the 7-character item code, not the whole 13-character
        // label.
        QCOMPARE(int(sale::enterCode(*t.s, label).outcome), int(EntryOutcome::Line));
        QCOMPARE(t.lineSummary(), QStringList{line});
        QCOMPARE(t.line("BARCODE").asString(), QStringLiteral("2712345"));
    }

    void scaleFailures() {
        SaleTill t;
        QVERIFY(t.ready);
        // The demo till: prefix 27, MIZANENO 7, check digit, MYMIZANE 1.
        const int before = t.totalsRun;
        // The X makes the value unreadable. The field keeps its text and nothing is said, yet the
        // totals still run once.
        const auto unreadable = sale::enterCode(*t.s, QStringLiteral("27123450X2503"));
        QCOMPARE(int(unreadable.outcome), int(EntryOutcome::ScaleUnreadable));
        QVERIFY(!unreadable.clearField);
        QCOMPARE(t.totalsRun, before + 1);
        QCOMPARE(t.lineCount(), 0);
        QVERIFY(t.said.isEmpty());
        // A label whose item is missing is said aloud; the pending quantity stays.
        t.pending = M("3");
        const auto missing = sale::enterCode(*t.s, QStringLiteral("2799998012503"));
        QCOMPARE(int(missing.outcome), int(EntryOutcome::NotFound));
        QCOMPARE(t.texts(), QStringList{sale::kItemNotExist});
        QCOMPARE(t.played, QStringList{"ringin"});
        QCOMPARE(t.pending, M("3"));
        QCOMPARE(t.lineCount(), 0);
    }

    void pendingThroughEntry() {
        SaleTill t;
        QVERIFY(t.ready);
        int shown = 0;
        // onPending is called each time the pending quantity is shown. It is called once when 3 is
        // set and again when a line uses it up.
        t.s->onPending = [&] { ++shown; };
        QCOMPARE(int(sale::enterCode(*t.s, QStringLiteral("3")).outcome), int(EntryOutcome::PendingQuantity));
        QCOMPARE(t.pending, M("3"));
        QCOMPARE(shown, 1);
        QCOMPARE(t.lineCount(), 0);
        // The pending 3 multiplies the six-pack line to a quantity of 3 and is then cleared.
        sale::enterCode(*t.s, QStringLiteral("5290002000027"));  // a six-pack of Cola
        QCOMPARE(t.lineSummary(), QStringList{"2002 3x6@11000-0"});
        QCOMPARE(t.pending, Money());
        QCOMPARE(shown, 2);
        // Above 1000 counts as 1; a long unknown code clears it loudly.
        sale::enterCode(*t.s, QStringLiteral("12345"));
        QCOMPARE(t.pending, M("1"));
        t.pending = M("4");
        // Nine digits are too long to be a quantity, so the code is looked up and not found. The
        // pending 4 is dropped and the message turns red and blinking, with "ringin".
        const auto r = sale::enterCode(*t.s, QStringLiteral("123456789"));
        QCOMPARE(int(r.outcome), int(EntryOutcome::NotFound));
        QCOMPARE(t.pending, Money());
        QCOMPARE(t.said.last().text, sale::kItemNotExist);
        QCOMPARE(t.said.last().colour, sale::kRed);
        QVERIFY(t.said.last().blinking);
        QCOMPARE(t.played.last(), QStringLiteral("ringin"));
        // A short text that is no number changes nothing and says nothing.
        t.pending = M("2");
        const int said = t.said.size();
        // "AB12" is neither a number nor a known code. It is Ignored, the pending 2 stays, and no
        // message is added.
        QCOMPARE(int(sale::enterCode(*t.s, QStringLiteral("AB12")).outcome), int(EntryOutcome::Ignored));
        QCOMPARE(t.pending, M("2"));
        QCOMPARE(t.said.size(), said);
        // A card tap neither uses nor clears it.
        Card cola(*t.m, QStringLiteral("1001"));
        sale::addCardLine(*t.s, cola.ds);
        QCOMPARE(t.pending, M("2"));
        QCOMPARE(t.line("QTY").asMoney(), M("1"));
    }

    // The password column "-" means the dialog is cancelled and "" means no answer is prepared. An
    // empty expected pending means the minus quantity is refused.
    void minusQuantity_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("password");  // "-" = cancelled
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("pending");  // "" = refused
        QTest::newRow("MINUSQTY NO: no password") << "NO"
                                                  << "" << false << "-1";
        QTest::newRow("Manager has NADJUST") << "YES"
                                             << "1234" << true << "-1";
        QTest::newRow("Cashier lacks NADJUST") << "YES"
                                               << "1111" << true << "";
        QTest::newRow("unknown password") << "YES"
                                          << "9999" << true << "";
        QTest::newRow("cancelled") << "YES"
                                   << "-" << true << "";
    }
    void minusQuantity() {
        QFETCH(QString, setting);
        QFETCH(QString, password);
        QFETCH(bool, asked);
        QFETCH(QString, pending);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("MINUSQTY"), setting);
        // The answer to the "password" question is prepared on t.dlg before entry. The entry then
        // meets it without a real dialog.
        if (password == QLatin1String("-"))
            t.dlg.cancel(QStringLiteral("password"));
        else if (!password.isEmpty())
            t.dlg.ok(QStringLiteral("password"), password);
        // The number of questions is taken before entry, so asked compares only questions raised
        // by this entry.
        const int questions = t.dlg.asked.size();
        const auto r = sale::enterCode(*t.s, QStringLiteral("-1"));
        QCOMPARE(t.dlg.asked.size() > questions, asked);
        if (asked) QCOMPARE(t.dlg.asked.last().text, QStringLiteral("Enter Password:"));
        // On refusal the field is cleared and the pending amount is emptied. When allowed, the -1
        // stays pending and turns the next line's quantity into -1.
        if (pending.isEmpty()) {
            QCOMPARE(int(r.outcome), int(EntryOutcome::Refused));
            QVERIFY(r.clearField);
            QCOMPARE(t.pending, Money());
        } else {
            QCOMPARE(t.pending, Money::parse(pending));
            sale::enterCode(*t.s, QStringLiteral("1001"));
            QCOMPARE(t.line("QTY").asMoney(), M("-1"));
        }
    }

    // The item menu checks a minus quantity's password against the POS
    // database's USER_, the other screens against "USER_.db".
    void minusPasswordFromPosUsers_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("menu, POS user") << "menu"
                                        << "7777" << true;
        QTest::newRow("menu, local user") << "menu"
                                          << "8888" << false;
        QTest::newRow("touch, POS user") << "touch"
                                         << "7777" << false;
        QTest::newRow("touch, local user") << "touch"
                                           << "8888" << true;
        QTest::newRow("multi-price, local user") << "multi"
                                                 << "8888" << true;
    }
    void minusPasswordFromPosUsers() {
        QFETCH(QString, screen);
        QFETCH(QString, password);
        QFETCH(bool, allowed);
        SaleTill t;
        QVERIFY(t.ready);
        // Two adjusters with different passwords, one in each table, so each password is accepted
        // only by the screens that read its table.
        addAdjuster(t, QStringLiteral("pos"), QStringLiteral("7777"));
        addAdjuster(t, QStringLiteral("local"), QStringLiteral("8888"));
        t.set(QStringLiteral("MINUSQTY"), QStringLiteral("YES"));
        // The "touch" row keeps the default entry options. The other two replace them before
        // minusRight is set.
        if (screen == QLatin1String("menu"))
            t.s->entry = sale::EntryOptions::itemMenu();
        else if (screen == QLatin1String("multi"))
            t.s->entry = sale::EntryOptions::multiPrice();
        // Every screen checks the same right, NADJUST. Only the table read differs between the
        // rows.
        t.s->entry.minusRight = QStringLiteral("NADJUST");
        t.dlg.ok(QStringLiteral("password"), password);
        QCOMPARE(sale::minusQuantityAllowed(*t.s, QStringLiteral("-2")), allowed);
        // The last question asked must be the password one, whether or not it was accepted.
        QCOMPARE(t.dlg.asked.last().kind, QStringLiteral("password"));
    }

    void emptyEnterIsPayment() {
        SaleTill t;
        QVERIFY(t.ready);
        // An empty code means payment. The payment runs once and no line is added.
        const auto r = sale::enterCode(*t.s, QString());
        QCOMPARE(int(r.outcome), int(EntryOutcome::Payment));
        QCOMPARE(t.paymentRun, 1);
        QCOMPARE(t.lineCount(), 0);
    }

    void zeroPrice() {
        SaleTill t;
        QVERIFY(t.ready);
        // Item 7002 has a zero price.
        t.addItem(QStringLiteral("7002"), Money());
        // The line is added anyway and flagged zeroPrice. kItemExist is followed by a red,
        // blinking kPriceIsZero, and "recycle" then "ringin" play.
        const auto r = sale::enterCode(*t.s, QStringLiteral("7002"));
        QCOMPARE(int(r.outcome), int(EntryOutcome::Line));
        QVERIFY(r.zeroPrice);
        QCOMPARE(t.texts(), QStringList({sale::kItemExist, sale::kPriceIsZero}));
        QCOMPARE(t.said.last().colour, sale::kRed);
        QVERIFY(t.said.last().blinking);
        QCOMPARE(t.played, QStringList({"recycle", "ringin"}));
        QCOMPARE(t.lineCount(), 1);  // the line stays
    }

    // The "mycompany" dialog answers 12.5 or is cancelled. A cancel leaves no line but still
    // clears the field.
    void externalCompanies_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("answer");   // the amount dialog: OK with 12.5, or cancelled
        QTest::addColumn<QString>("line");  // "" = none
        QTest::newRow("type ITEM asks the amount") << "990001" << true << "990001 1x1@12.5-0";
        QTest::newRow("type ITEM, cancelled") << "990001" << false << "";
        // A BARCODE code read from a price label takes the label's value.
        QTest::newRow("type BARCODE from a scale label") << "2799999012345" << true << "2799999 1x1@12.34-0";
    }
    void externalCompanies() {
        QFETCH(QString, code);
        QFETCH(bool, answer);
        QFETCH(QString, line);
        SaleTill t;
        QVERIFY(t.ready);
        // 2799999 is made an external company of type BARCODE. 990001's company comes from the
        // demo data.
        t.exec(QStringLiteral(
            "insert into extcomp (code, mytype, company) values ('2799999', 'BARCODE', 'Mall Voucher')"));
        t.set(QStringLiteral("MYMIZANE"), 0);
        t.set(QStringLiteral("FRACTIONPRICE"), QStringLiteral("YES"));
        if (answer)
            t.dlg.ok(QStringLiteral("mycompany"), QStringLiteral("12.5"));
        else
            t.dlg.cancel(QStringLiteral("mycompany"));
        // External company entries say nothing. The line is flagged EXTYESNO 1, has zero VAT and
        // takes the company's name as DESCR.
        const auto r = sale::enterCode(*t.s, code);
        QVERIFY(r.clearField);
        QCOMPARE(t.lineSummary(), line.isEmpty() ? QStringList() : QStringList{line});
        QCOMPARE(t.said.size(), 0);
        if (line.isEmpty()) return;
        QCOMPARE(int(r.outcome), int(EntryOutcome::ExternalCompany));
        QCOMPARE(t.line("EXTYESNO").asInt(), 1);
        QCOMPARE(t.line("VAT").asMoney(), Money());
        QCOMPARE(t.line("DESCR").asString(), code == QLatin1String("990001")
                                                 ? QStringLiteral("Gift Card Company")
                                                 : QStringLiteral("Mall Voucher"));
        // The bill total equals the single line's total, so the bill's totals were updated for
        // this line.
        QCOMPARE(t.billField("TOTAL").asMoney(), t.line("TOTAL").asMoney());
    }

    // The item-menu screen's variant: its own scale prefixes, a shorter
    // limit for unknown codes, no limit on the pending quantity, no sounds.
    void itemMenuVariant() {
        SaleTill t;
        QVERIFY(t.ready);
        // The item-menu options replace the touch defaults before any entry. Its scale prefix 26
        // is therefore recognised.
        t.s->entry = sale::EntryOptions::itemMenu();
        t.addItem(QStringLiteral("2612345"), M("10"));
        t.set(QStringLiteral("MYMIZANE"), 1);
        // 002503 drops its check digit to give 250. 250 divided by the price of 10 gives the
        // quantity 25.
        sale::enterCode(*t.s, QStringLiteral("2612345002503"));  // 26: a label here; value 250 / price 10
        QCOMPARE(t.lineSummary(), QStringList{"2612345 25x1@10-0"});
        // A 6-digit unknown code is already looked up and not found here. On the touch screen at
        // 895 a 5-digit number becomes a pending quantity instead.
        QCOMPARE(int(sale::enterCode(*t.s, QStringLiteral("123456")).outcome), int(EntryOutcome::NotFound));
        // No cap applies, so 12345 stays pending in full rather than becoming 1.
        sale::enterCode(*t.s, QStringLiteral("12345"));
        QCOMPARE(t.pending, M("12345"));
        QVERIFY(t.played.isEmpty());
        QCOMPARE(t.line("YESNO").asString(), QStringLiteral("ALL"));  // the item's own
    }

    // --- card taps ----------------------------------------------------------------

    void cardPrices_data() {
        // The picker column gives the index chosen in the "selbar" pack picker: 0 is the single
        // item, 1 is the BARCODE1 pack and 2 is the BARCODE2 pack. Card levels differ from code
        // levels: level 3 gives POSPRICE1 and level 5 gives PRICEE.
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("special");
        QTest::addColumn<int>("picker");  // -1: no picker; -2: closed without a choice
        QTest::addColumn<QString>("line");
        QTest::newRow("level 1") << "1001" << 1 << false << -1 << "1001 1x1@3000-0";
        QTest::newRow("level 2 takes PRICEC") << "1001" << 2 << false << -1 << "1001 1x1@3500-0";
        QTest::newRow("level 3 gives POSPRICE1 on a card") << "1001" << 3 << false << -1 << "1001 1x1@3000-0";
        QTest::newRow("level 5 takes PRICEE") << "1001" << 5 << false << -1 << "1001 1x1@2500-0";
        QTest::newRow("level 5, PRICEE 0") << "1002" << 5 << false << -1 << "1002 1x1@5000-0";
        QTest::newRow("SP takes PRICEE at any level") << "1001" << 2 << true << -1 << "1001 1x1@2500-0";
        QTest::newRow("SP, PRICEE 0") << "1002" << 1 << true << -1 << "1002 1x1@5000-0";
        QTest::newRow("pack 1 from the picker") << "2002" << 2 << false << 0 << "2002 1x1@2000-0";
        QTest::newRow("BARCODE1 pack") << "2002" << 1 << false << 1 << "2002 1x6@11000-0";
        QTest::newRow("BARCODE2 pack") << "2002" << 1 << false << 2 << "2002 1x24@42000-0";
        // With the special price a BARCODE1 pack takes PRICEF when it is set (450 rather than
        // 7003's PRICE1 of 540). With PRICEF 0 the pack price of 11000 is kept.
        QTest::newRow("SP, pack 2, PRICEF set") << "7003" << 1 << true << 1 << "7003 1x6@450-0";
        QTest::newRow("SP, pack 2, PRICEF 0") << "2002" << 1 << true << 1 << "2002 1x6@11000-0";
        QTest::newRow("SP, pack 1, PRICEE set") << "7003" << 1 << true << 0 << "7003 1x1@90-0";
        QTest::newRow("picker closed: the last choice") << "2002" << 1 << false << -2 << "2002 1x24@42000-0";
    }
    void cardPrices() {
        QFETCH(QString, item);
        QFETCH(int, level);
        QFETCH(bool, special);
        QFETCH(int, picker);
        QFETCH(QString, line);
        SaleTill t;
        QVERIFY(t.ready);
        // Item 7003 has PRICEE 90, PRICEF 450 and a six-pack barcode 700301 at 540. These serve
        // the special-price pack rows.
        t.addItem(QStringLiteral("7003"), M("100"),
                  {{"PRICEE", M("90")},
                   {"PRICEF", M("450")},
                   {"BARCODE1", "700301"},
                   {"PACK1", Money::fromInt(6)},
                   {"PRICE1", M("540")}});
        t.set(QStringLiteral("PRICE"), level);
        t.s->specialPrice = special;
        // An earlier tap chooses the 24-pack and its line is removed. The picker is then
        // cancelled, and the next tap falls back to the earlier choice: 1x24 at 42000.
        if (picker == -2) {
            t.dlg.answer(QStringLiteral("selbar"), picked(2));  // an earlier tap chose the 24-pack
            Card earlier(*t.m, QStringLiteral("2002"));
            sale::addCardLine(*t.s, earlier.ds);
            t.lines().remove();
            t.dlg.cancel(QStringLiteral("selbar"));
        } else if (picker >= 0) {
            t.dlg.answer(QStringLiteral("selbar"), picked(picker));
        }
        // The question count is taken before the tap, so only a picker raised by this tap counts.
        const int before = t.dlg.asked.size();
        Card card(*t.m, item);
        QCOMPARE(int(sale::addCardLine(*t.s, card.ds)), int(sale::CardOutcome::Added));
        QCOMPARE(t.lineSummary(), QStringList{line});
        const bool askedPicker =
            t.dlg.asked.size() > before && t.dlg.asked.last().kind == QLatin1String("selbar");
        QCOMPARE(askedPicker, picker != -1);
        // When the picker is shown, it is asked with hideBlank set to true.
        if (askedPicker) QVERIFY(t.dlg.asked.last().extra.value(QStringLiteral("hideBlank")).toBool());
        QCOMPARE(t.played.last(), QStringLiteral("recycle"));
        // Each card line plays "recycle", and the bill total equals the one line's total.
        QCOMPARE(t.billField("TOTAL").asMoney(), t.line("TOTAL").asMoney());
    }

    void cardOnPrintedBill() {
        SaleTill t;
        QVERIFY(t.ready);
        t.bill().edit();
        // PRN "True" marks the bill as printed. A card tap is then refused quietly: no line is
        // added and no message is shown.
        t.billField("PRN").setValue(QStringLiteral("True"));
        t.bill().post();
        Card card(*t.m, QStringLiteral("1001"));
        QCOMPARE(int(sale::addCardLine(*t.s, card.ds)), int(sale::CardOutcome::Refused));
        QCOMPARE(t.lineCount(), 0);
        QVERIFY(t.dlg.messages().isEmpty());
        // Codes are still taken on a printed bill.
        sale::enterCode(*t.s, QStringLiteral("1001"));
        QCOMPARE(t.lineCount(), 1);
    }

    // With FALET False the add-on "formula" question is always asked. With FALET True it is asked
    // only when MOB is 3. Choosing index 0 adds 4901 at a price of 0 after the pizza.
    void addOns_data() {
        QTest::addColumn<QString>("falet");
        QTest::addColumn<int>("mob");
        QTest::addColumn<int>("answer");  // -1: cancelled
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("chosen") << "False" << 0 << 0 << QStringList{"4001 1x1@15000-0", "4901 1x1@0-0"};
        QTest::newRow("cancelled") << "False" << 0 << -1 << QStringList{"4001 1x1@15000-0"};
        QTest::newRow("loose goods: none offered") << "True" << 0 << 0 << QStringList{"4001 1x1@15000-0"};
        QTest::newRow("loose goods with MOB 3")
            << "True" << 3 << 0 << QStringList{"4001 1x1@15000-0", "4901 1x1@0-0"};
    }
    void addOns() {
        QFETCH(QString, falet);
        QFETCH(int, mob);
        QFETCH(int, answer);
        QFETCH(QStringList, lines);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("FALET"), falet);
        t.set(QStringLiteral("MOB"), mob);
        // The "formula" answer is prepared before the tap, since the add-on question is asked
        // during addCardLine.
        if (answer < 0)
            t.dlg.cancel(QStringLiteral("formula"));
        else
            t.dlg.answer(QStringLiteral("formula"), picked(answer));
        Card pizza(*t.m, QStringLiteral("4001"));  // Margherita, with Extra Cheese as its add-on
        sale::addCardLine(*t.s, pizza.ds);
        QCOMPARE(t.lineSummary(), lines);
        bool askedFormula = false;
        // Any "formula" question among all those asked counts, not only the last one.
        for (const auto& q : t.dlg.asked) askedFormula |= q.kind == QLatin1String("formula");
        QCOMPARE(askedFormula, falet == QLatin1String("False") || mob == 3);
        if (lines.size() > 1) {
            // The add-on is the last line. It takes its name from Extra Cheese and its printer,
            // PIZZA, from the stored data.
            t.lines().last();
            QCOMPARE(t.line("DESCR").asString(), QStringLiteral("Extra Cheese"));
            QCOMPARE(t.line("MYPRN").asString(), QStringLiteral("PIZZA"));
        }
        // The formula dataset is closed again after the tap, whether or not the add-on was
        // offered.
        QVERIFY(!t.m->formula->isActive());
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication with no GUI. Every slot here works
// through datasets and prepared dialog answers rather than widgets.
QTEST_GUILESS_MAIN(TestItemEntry)
#include "tst_itementry.moc"
