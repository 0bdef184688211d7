// Money: exact 4-decimal arithmetic, halves-to-even rounding, overflow refusal,
// parsing and display formats; db::Value conversions and ordering.

#include <QtTest>
#include <cmath>
#include <limits>

#include "data/db/value.h"
#include "data/money.h"

// Data-driven tests fix the behaviour of Money, an amount held as a raw int64 with four decimals
// (raw 120000 is 12), and of db::Value's conversions, dates and ordering. Each _data function
// lists inputs with the exact expected result, and its paired slot fetches one row and checks it,
// often two ways at once: parse and parseOr, a*b and b*a, a.compare(b) and b.compare(a). Parsing,
// arithmetic and rounding expect halves to go to the even neighbour, while format expects halves
// to go away from zero. Parsing, arithmetic, rounding and fromDouble throw MoneyOverflow for any
// result outside the raw int64 range. Both types are registered as metatypes so they can serve as
// table columns.
Q_DECLARE_METATYPE(Money)
Q_DECLARE_METATYPE(db::Value)

namespace {
// kMaxMoney is 922337203685477.5807 and kMinMoney is -922337203685477.5808; kMin has no positive
// counterpart, which overflow() relies on.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
const Money kMaxMoney = Money::fromRaw(kMax);
const Money kMinMoney = Money::fromRaw(kMin);
}  // namespace

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void standardStrings();
    void arithmetic_data();
    void arithmetic();
    void overflow();
    void fromDouble_data();
    void fromDouble();
    void rounding_data();
    void rounding();
    void valueConversions_data();
    void valueConversions();
    void valueDates();
    void valueCompare_data();
    void valueCompare();
};

// result: the raw value, or "bad" / "overflow".
void TestMoney::parse_data() {
    // Blanks around the number are allowed but not between sign and digits; a comma is only a
    // group separator, the first group at most three digits and every later one exactly three,
    // never in the decimals.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("whole") << "12"
                           << "120000";
    QTest::newRow("blanks") << " \t7 "
                            << "70000";
    QTest::newRow("minus") << "-3.5"
                           << "-35000";
    QTest::newRow("plus") << "+3.5"
                          << "35000";
    QTest::newRow("no whole part") << ".5"
                                   << "5000";
    QTest::newRow("no decimals after point") << "5."
                                             << "50000";
    QTest::newRow("grouped") << "1,234.5678"
                             << "12345678";
    QTest::newRow("grouped millions") << "-1,234,567"
                                      << "-12345670000";
    // Digits past the fourth decimal round half to even on the raw value: 0.00005 is raw 0.5 and
    // goes to 0, 0.00015 is raw 1.5 and goes to 2, and any digit past the half decides, as
    // 0.000050001 goes to 1.
    QTest::newRow("tie down to even") << "0.00005"
                                      << "0";
    QTest::newRow("tie up to even") << "0.00015"
                                    << "2";
    QTest::newRow("above tie") << "0.000050001"
                               << "1";
    QTest::newRow("below tie") << "0.00014999"
                               << "1";
    QTest::newRow("negative tie") << "-0.00015"
                                  << "-2";
    // Raw 29999.5 rounds to the even 30000, carrying into the whole part to give 3.
    QTest::newRow("tie carries") << "2.99995"
                                 << "30000";
    QTest::newRow("largest") << "922337203685477.5807" << QString::number(kMax);
    QTest::newRow("smallest") << "-922337203685477.5808" << QString::number(kMin);
    // Raw -...5808.5 rounds to the even ...5808, which is kMin; ...58075 is raw ...807.5 and
    // rounds up to ...808, which overflows, and -...580851 lies past the tie and would need
    // ...809.
    QTest::newRow("smallest by tie to even") << "-922337203685477.58085" << QString::number(kMin);
    QTest::newRow("largest + 1") << "922337203685477.5808"
                                 << "overflow";
    QTest::newRow("largest, tie rounds up") << "922337203685477.58075"
                                            << "overflow";
    QTest::newRow("smallest - 1") << "-922337203685477.580851"
                                  << "overflow";
    // Far past int64, this must still report overflow and not bad text.
    QTest::newRow("huge") << "123456789012345678901234567890"
                          << "overflow";
    QTest::newRow("empty") << ""
                           << "bad";
    QTest::newRow("blank") << "   "
                           << "bad";
    QTest::newRow("letters") << "abc"
                             << "bad";
    QTest::newRow("trailing letter") << "12a"
                                     << "bad";
    QTest::newRow("two points") << "1.2.3"
                                << "bad";
    QTest::newRow("sign only") << "-"
                               << "bad";
    QTest::newRow("point only") << "."
                                << "bad";
    QTest::newRow("two signs") << "+-5"
                               << "bad";
    QTest::newRow("blank after sign") << "- 5"
                                      << "bad";
    QTest::newRow("exponent") << "1e5"
                              << "bad";
    QTest::newRow("decimal comma") << "12,5"
                                   << "bad";
    QTest::newRow("short group") << "1,23"
                                 << "bad";
    QTest::newRow("long first group") << "1234,567"
                                      << "bad";
    QTest::newRow("leading comma") << ",123"
                                   << "bad";
    QTest::newRow("double comma") << "1,,234"
                                  << "bad";
    QTest::newRow("trailing comma") << "1,234,"
                                    << "bad";
    QTest::newRow("comma in decimals") << "1.234,5"
                                       << "bad";
}

void TestMoney::parse() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    // -99 matches no expected value in the table, so parseOr returning it shows the text was
    // refused, and returning the parsed value shows it was accepted.
    const Money fallback = M("-99");
    if (result == "bad") {
        // Bad text and overflow throw different exception types, and parseOr turns both into the
        // fallback.
        QVERIFY_THROWS_EXCEPTION(MoneyParseError, Money::parse(text));
        QCOMPARE(Money::parseOr(text, fallback), fallback);
    } else if (result == "overflow") {
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::parse(text));
        QCOMPARE(Money::parseOr(text, fallback), fallback);
    } else {
        QCOMPARE(Money::parse(text).raw(), result.toLongLong());
        QCOMPARE(Money::parseOr(text, fallback).raw(), result.toLongLong());
    }
}

void TestMoney::format_data() {
    QTest::addColumn<Money>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // Sections split by ; give the positive and negative forms; 0 forces a digit, as the padded
    // row shows, and a comma before the digits asks for thousands groups.
    const QString money = "#,0.00;-#,0.00";
    QTest::newRow("grouped") << M("1234567.891") << money << "1,234,567.89";
    QTest::newRow("negative section") << M("-1234.5") << money << "-1,234.50";
    QTest::newRow("small") << M("0.5") << money << "0.50";
    // 999.995 rounds up to 1000.00 and gains a group separator, so grouping must be applied after
    // rounding.
    QTest::newRow("carry into a new group") << M("999.995") << money << "1,000.00";
    // A negative that rounds to zero uses the positive section, so no minus sign shows.
    QTest::newRow("negative rounds to zero") << M("-0.004") << money << "0.00";
    // format rounds halves away from zero, unlike parse and arithmetic: -0.005 gives -0.01, and
    // 0.005, 0.025 and 2.5 below go up though their lower neighbour is even.
    QTest::newRow("negative tie away from zero") << M("-0.005") << money << "-0.01";
    QTest::newRow("lines' VAT summed") << M("545.0450") << money << "545.05";
    // The extremes format without overflow, since .5807 and .5808 both round to .58.
    QTest::newRow("largest") << kMaxMoney << money << "922,337,203,685,477.58";
    QTest::newRow("smallest") << kMinMoney << money << "-922,337,203,685,477.58";
    QTest::newRow("plain") << M("1234.5") << "0.00"
                           << "1234.50";
    QTest::newRow("plain negative") << M("-1234.5") << "0.00"
                                    << "-1234.50";
    QTest::newRow("plain tie up from even") << M("0.005") << "0.00"
                                            << "0.01";
    QTest::newRow("plain tie up") << M("0.015") << "0.00"
                                  << "0.02";
    QTest::newRow("plain tie up from even 2") << M("0.025") << "0.00"
                                              << "0.03";
    QTest::newRow("plain negative to zero") << M("-0.001") << "0.00"
                                            << "0.00";
    QTest::newRow("whole tie up from even") << M("1234.5") << "#,0;-#,0"
                                            << "1,235";
    QTest::newRow("whole tie up") << M("1235.5") << "#,0;-#,0"
                                  << "1,236";
    QTest::newRow("whole negative") << M("-0.6") << "#,0;-#,0"
                                    << "-1";
    QTest::newRow("whole negative to zero") << M("-0.4") << "#,0;-#,0"
                                            << "0";
    // With a single section, a negative value gets the same pattern with a leading minus.
    QTest::newRow("one section negative") << M("-1234.5") << "#,0.00"
                                          << "-1,234.50";
    QTest::newRow("three decimals") << M("12.3456") << "0.000"
                                    << "12.346";
    QTest::newRow("three decimals zero") << Money() << "0.000"
                                         << "0.000";
    QTest::newRow("integer tie up from even") << M("2.5") << "0"
                                              << "3";
    QTest::newRow("integer tie odd") << M("3.5") << "0"
                                     << "4";
    // The comma groups without any #, and the second section's brackets take the place of the
    // minus sign.
    QTest::newRow("bracketed negative") << M("-1500") << ",0;(,0)"
                                        << "(1,500)";
    QTest::newRow("padded") << M("5") << "000"
                            << "005";
}

void TestMoney::format() {
    QFETCH(Money, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(value.format(pattern), expected);
}

void TestMoney::standardStrings() {
    // toString is the grouped two-decimal form, toPlainString the same without groups, and
    // toExactString keeps every significant decimal but drops trailing zeros and the point, giving
    // 0 for zero; both extremes must round-trip through parse.
    QCOMPARE(M("-1234.5").toString(), QString("-1,234.50"));
    QCOMPARE(M("-1234.5").toPlainString(), QString("-1234.50"));
    QCOMPARE(M("12.50").toExactString(), QString("12.5"));
    QCOMPARE(M("-0.0001").toExactString(), QString("-0.0001"));
    QCOMPARE(M("3").toExactString(), QString("3"));
    QCOMPARE(Money().toExactString(), QString("0"));
    for (const Money m : {kMaxMoney, kMinMoney}) QCOMPARE(Money::parse(m.toExactString()), m);
    QCOMPARE(kMinMoney.toExactString(), QString("-922337203685477.5808"));
}

void TestMoney::arithmetic_data() {
    QTest::addColumn<Money>("a");
    QTest::addColumn<QChar>("op");
    QTest::addColumn<Money>("b");
    QTest::addColumn<Money>("expected");

    // Products are rounded once to four decimals, half to even: 0.0001 × 0.5 is raw 0.5 and gives
    // 0, 0.0003 × 0.5 is raw 1.5 and gives 2, 0.0005 × 0.5 is raw 2.5 and also gives 2, and 0.0003
    // × 0.5001 is raw 1.5003, past the half, so it gives 2.
    QTest::newRow("tie to zero") << M("0.0001") << QChar('*') << M("0.5") << M("0");
    QTest::newRow("tie up to even") << M("0.0003") << QChar('*') << M("0.5") << M("0.0002");
    QTest::newRow("tie down to even") << M("0.0005") << QChar('*') << M("0.5") << M("0.0002");
    QTest::newRow("negative tie") << M("-0.0003") << QChar('*') << M("0.5") << M("-0.0002");
    QTest::newRow("above tie") << M("0.0003") << QChar('*') << M("0.5001") << M("0.0002");
    // Raw 3 × 10^12 times raw 3 × 10^10 is 9 × 10^22, far past int64, yet the result 9 × 10^14
    // fits; the row passes only if that intermediate does not overflow.
    QTest::newRow("wide intermediate")
        << M("300000000") << QChar('*') << M("3000000") << M("900000000000000");
    QTest::newRow("largest times one") << kMaxMoney << QChar('*') << M("1") << kMaxMoney;
    // Division rounds the same way: 1/3 is 0.33333 and gives 0.3333, 2/3 is 0.66666 and gives
    // 0.6667, and 0.0001/2 is raw 0.5 and gives 0.
    QTest::newRow("third") << M("1") << QChar('/') << M("3") << M("0.3333");
    QTest::newRow("two thirds") << M("2") << QChar('/') << M("3") << M("0.6667");
    QTest::newRow("divide tie to zero") << M("0.0001") << QChar('/') << M("2") << M("0");
    QTest::newRow("divide tie to even") << M("-0.0003") << QChar('/') << M("2") << M("-0.0002");
    QTest::newRow("negative divisor") << M("10") << QChar('/') << M("-4") << M("-2.5");
    // Raw 9223372036854775807 halved is ...903.5, which goes to the even ...904.
    QTest::newRow("largest halved, tie to even")
        << kMaxMoney << QChar('/') << M("2") << Money::fromRaw(4611686018427387904);
    QTest::newRow("sum") << M("0.0001") << QChar('+') << M("-0.0003") << M("-0.0002");
    // kMin + kMax is raw -1, and -0.0001 - kMax lands exactly on kMin, so results that reach the
    // edge without passing it must not throw.
    QTest::newRow("to the limit") << kMinMoney << QChar('+') << kMaxMoney << M("-0.0001");
    QTest::newRow("difference at the limit") << M("-0.0001") << QChar('-') << kMaxMoney << kMinMoney;
}

void TestMoney::arithmetic() {
    QFETCH(Money, a);
    QFETCH(QChar, op);
    QFETCH(Money, b);
    QFETCH(Money, expected);
    // Multiplication is checked in both orders; the other operators only as a op b.
    switch (op.unicode()) {
        case '+':
            QCOMPARE(a + b, expected);
            break;
        case '-':
            QCOMPARE(a - b, expected);
            break;
        case '*':
            QCOMPARE(a * b, expected);
            QCOMPARE(b * a, expected);
            break;
        case '/':
            QCOMPARE(a / b, expected);
            break;
    }
}

void TestMoney::overflow() {
    const Money unit = Money::fromRaw(1);
    // Every operation whose exact result leaves the raw range throws; negating kMin or taking its
    // abs does too, since 922337203685477.5808 is one raw unit above kMax.
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, kMaxMoney + unit);
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, kMinMoney - unit);
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, -kMinMoney);
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, kMinMoney.abs());
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, kMaxMoney * M("1.0001"));
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, kMinMoney * M("-1"));
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, kMinMoney / M("-1"));
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, kMaxMoney / M("0.9999"));
    // int64 factors count whole amounts, so kMax × 2 and 1 × kMin, which is kMin whole units, both
    // overflow.
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, kMaxMoney * int64_t(2));
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, M("1") * kMin);
    // kMax / kScale is 922337203685477, the largest whole amount; one more overflows once scaled.
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromInt(kMax / Money::kScale + 1));
    // kMax rounds to the whole 922337203685478, out of range; with step 0.0002, raw ...807 lies
    // midway between ...806 and ...808, and the tie picks ...808 because 808/2 is even, which
    // overflows.
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, kMaxMoney.rounded(0));
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, kMaxMoney.roundedToMultiple(M("0.0002")));
    // fromDouble refuses values beyond about 9.22 × 10^14 and infinities with MoneyOverflow, but
    // NaN with MoneyParseError.
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromDouble(1e15));
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromDouble(-INFINITY));
    QVERIFY_THROWS_EXCEPTION(MoneyParseError, Money::fromDouble(NAN));
    // A zero divisor, or a step that is zero or negative, is a std::domain_error rather than an
    // overflow.
    QVERIFY_THROWS_EXCEPTION(std::domain_error, M("1") / Money());
    QVERIFY_THROWS_EXCEPTION(std::domain_error, M("1").roundedToMultiple(Money()));
    QVERIFY_THROWS_EXCEPTION(std::domain_error, M("1").roundedToMultiple(M("-5")));
    // The edges themselves are reachable.
    QCOMPARE(Money::fromInt(kMax / Money::kScale).raw(), kMax / Money::kScale * Money::kScale);
    // -kMax minus one raw unit is exactly kMin, and kMin.roundToInt() takes its .5808 past the
    // half to -922337203685478 without throwing.
    QCOMPARE(-kMaxMoney - unit, kMinMoney);
    QCOMPARE(kMinMoney / M("1"), kMinMoney);
    QCOMPARE(kMinMoney.roundToInt(), int64_t(-922337203685478));
}

void TestMoney::fromDouble_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<Money>("expected");

    QTest::newRow("0.1") << 0.1 << M("0.1");
    // As a double 0.1 + 0.2 is 0.30000000000000004, and four-decimal rounding still gives 0.3.
    QTest::newRow("0.1 + 0.2 as typed") << 0.1 + 0.2 << M("0.3");
    // The tie rows expect the typed decimal's half to go to the even neighbour: 2.00005 to 2,
    // 2.00015 to 2.0002, and -1.23455 to -1.2346.
    QTest::newRow("tie down") << 2.00005 << M("2");
    QTest::newRow("tie up") << 2.00015 << M("2.0002");
    QTest::newRow("negative tie") << -1.23455 << M("-1.2346");
    // Tiny values and negative zero both come out as plain zero.
    QTest::newRow("tiny") << 1e-300 << M("0");
    QTest::newRow("negative zero") << -0.0 << M("0");
    QTest::newRow("large") << 123456789012.3456 << M("123456789012.3456");
    // Between 2^49 and 2^50 doubles are 0.125 apart, so the .5 here is exact and must reach the
    // raw value intact.
    QTest::newRow("near the limit") << 922337203685477.5 << M("922337203685477.5");
}

void TestMoney::fromDouble() {
    QFETCH(double, value);
    QFETCH(Money, expected);
    QCOMPARE(Money::fromDouble(value), expected);
    // Checked on every row: the two separate conversions must sum to exactly 0.3.
    QCOMPARE(Money::fromDouble(0.1) + Money::fromDouble(0.2), M("0.3"));
}

// step "" checks rounded(2), "int" checks roundToInt().
void TestMoney::rounding_data() {
    QTest::addColumn<Money>("value");
    QTest::addColumn<QString>("step");
    QTest::addColumn<Money>("expected");

    // roundedToMultiple counts steps and rounds the count half to even: 12.5/5 is 2.5 steps,
    // giving 2 and so 10; 17.5/5 is 3.5, giving 4 and 20; 1375/250 is 5.5, giving 6 and 1500;
    // 1125/250 is 4.5, giving 4 and 1000; 0.125/0.05 is 2.5, giving 2 and 0.1.
    QTest::newRow("multiple tie down") << M("12.5") << "5" << M("10");
    QTest::newRow("multiple tie up") << M("17.5") << "5" << M("20");
    QTest::newRow("multiple negative tie") << M("-12.5") << "5" << M("-10");
    QTest::newRow("5.5 steps") << M("1375") << "250" << M("1500");
    QTest::newRow("4.5 steps") << M("1125") << "250" << M("1000");
    QTest::newRow("quarter") << M("7.3") << "0.25" << M("7.25");
    QTest::newRow("fractional tie") << M("0.125") << "0.05" << M("0.1");
    // rounded(2) also goes half to even, 2.345 to 2.34 and 2.355 to 2.36, and roundToInt takes
    // 12.5 to 12 and 13.5 to 14.
    QTest::newRow("2 decimals tie down") << M("2.345") << "" << M("2.34");
    QTest::newRow("2 decimals tie up") << M("2.355") << "" << M("2.36");
    QTest::newRow("2 decimals negative") << M("-2.345") << "" << M("-2.34");
    QTest::newRow("int 12.5") << M("12.5") << "int" << M("12");
    QTest::newRow("int 13.5") << M("13.5") << "int" << M("14");
    QTest::newRow("int -2.5") << M("-2.5") << "int" << M("-2");
    QTest::newRow("int -3.5") << M("-3.5") << "int" << M("-4");
    QTest::newRow("int above tie") << M("2.5001") << "int" << M("3");
}

void TestMoney::rounding() {
    QFETCH(Money, value);
    QFETCH(QString, step);
    QFETCH(Money, expected);
    if (step.isEmpty()) {
        QCOMPARE(value.rounded(2), expected);
        // rounded(0) must agree with roundToInt on each two-decimal row.
        QCOMPARE(value.rounded(0), Money::fromInt(value.roundToInt()));
    } else if (step == "int") {
        // The integer result is compared with the expected amount's whole part, its raw value
        // divided by kScale.
        QCOMPARE(value.roundToInt(), expected.raw() / Money::kScale);
    } else {
        // The step column goes through M, so it must be plain number text.
        QCOMPARE(value.roundedToMultiple(M(qPrintable(step))), expected);
    }
}

void TestMoney::valueConversions_data() {
    QTest::addColumn<db::Value>("value");
    QTest::addColumn<qint64>("asInt");
    QTest::addColumn<Money>("asMoney");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<bool>("asBool");

    // A null reads as 0, empty text and false.
    QTest::newRow("null") << db::Value() << qint64(0) << M("0") << "" << false;
    QTest::newRow("int") << db::Value(42) << qint64(42) << M("42") << "42" << true;
    // kMax as an integer is beyond Money's range, and toMoney gives 0 instead of throwing; the big
    // integer text row does the same.
    QTest::newRow("int beyond money")
        << db::Value(kMax) << qint64(kMax) << M("0") << QString::number(kMax) << true;
    // toInt truncates towards zero from money and double: -12.75 gives -12 and -2.7 gives -2.
    QTest::newRow("money truncates") << db::Value(M("-12.75")) << qint64(-12) << M("-12.75") << "-12.75"
                                     << true;
    QTest::newRow("double") << db::Value(0.1) << qint64(0) << M("0.1") << "0.1" << true;
    QTest::newRow("double truncates") << db::Value(-2.7) << qint64(-2) << M("-2.7") << "-2.7" << true;
    // NaN reads as 0 for int and money, prints as nan, and is false.
    QTest::newRow("double NaN") << db::Value(double(NAN)) << qint64(0) << M("0") << "nan" << false;
    // Text is read by Money's parsing rules, grouping included, and toInt takes the whole part of
    // that, 1234 here.
    QTest::newRow("grouped text") << db::Value("1,234.56") << qint64(1234) << M("1234.56") << "1,234.56"
                                  << true;
    QTest::newRow("big integer text") << db::Value("9000000000000000000") << qint64(9000000000000000000)
                                      << M("0") << "9000000000000000000" << true;
    // Blanks around a number are ignored for int, money and bool but kept by toString; TRUE is
    // true as a bool yet 0 as a number, and other text is false.
    QTest::newRow("flag text") << db::Value(" 1 ") << qint64(1) << M("1") << " 1 " << true;
    QTest::newRow("true text") << db::Value("TRUE") << qint64(0) << M("0") << "TRUE" << true;
    QTest::newRow("other text") << db::Value("abc") << qint64(0) << M("0") << "abc" << false;
    // Dates and timestamps print day first; like times and blobs they read as zero and are false.
    QTest::newRow("date") << db::Value(QDate(2024, 2, 9)) << qint64(0) << M("0") << "09/02/2024" << false;
    QTest::newRow("time") << db::Value(QTime(7, 8, 9)) << qint64(0) << M("0") << "07:08:09" << false;
    QTest::newRow("timestamp") << db::Value(QDateTime(QDate(2024, 2, 9), QTime(13, 5, 9))) << qint64(0)
                               << M("0") << "09/02/2024 13:05:09" << false;
    // toString reads the blob's bytes as UTF-8.
    QTest::newRow("blob") << db::Value(QByteArray("caf\xc3\xa9")) << qint64(0) << M("0")
                          << QString::fromUtf8("caf\xc3\xa9") << false;
}

void TestMoney::valueConversions() {
    QFETCH(db::Value, value);
    QFETCH(qint64, asInt);
    QFETCH(Money, asMoney);
    QFETCH(QString, asString);
    QFETCH(bool, asBool);
    QCOMPARE(value.toInt(), asInt);
    QCOMPARE(value.toMoney(), asMoney);
    QCOMPARE(value.toString(), asString);
    QCOMPARE(value.toBool(), asBool);
}

void TestMoney::valueDates() {
    const QDate day(2024, 2, 29);
    const QDateTime moment(day, QTime(13, 5, 9));
    // Day-first and ISO text give the same leap day, while 31/02 gives an invalid date rather than
    // rolling over into March.
    QCOMPARE(db::Value("29/02/2024").toDate(), day);
    QCOMPARE(db::Value("2024-02-29").toDate(), day);
    QCOMPARE(db::Value(moment).toDate(), day);
    QVERIFY(!db::Value("31/02/2024").toDate().isValid());
    QCOMPARE(db::Value(moment).toTime(), QTime(13, 5, 9));
    QCOMPARE(db::Value("13:05:09").toTime(), QTime(13, 5, 9));
    QCOMPARE(db::Value("29/02/2024 13:05:09").toDateTime(), moment);
    QCOMPARE(db::Value("2024-02-29T13:05:09").toDateTime(), moment);
    // A plain date becomes its midnight when read as a timestamp.
    QCOMPARE(db::Value(day).toDateTime(), QDateTime(day, QTime(0, 0)));
}

void TestMoney::valueCompare_data() {
    QTest::addColumn<db::Value>("a");
    QTest::addColumn<db::Value>("b");
    QTest::addColumn<int>("expected");

    // Null sorts before every other value, even kMin and empty text, and equals only another null.
    QTest::newRow("null first") << db::Value() << db::Value(kMin) << -1;
    QTest::newRow("null last") << db::Value("") << db::Value() << 1;
    QTest::newRow("nulls") << db::Value() << db::Value() << 0;
    // Integers, money and doubles compare by exact numeric value across types: 2 equals 2.0000 but
    // is below 2.0001.
    QTest::newRow("int = money") << db::Value(2) << db::Value(M("2")) << 0;
    QTest::newRow("int < money") << db::Value(2) << db::Value(M("2.0001")) << -1;
    // kMax as an integer is about 9.22 × 10^18 whole units, far above kMaxMoney's 9.22 × 10^14.
    QTest::newRow("int beyond money") << db::Value(kMax) << db::Value(kMaxMoney) << 1;
    QTest::newRow("money = double") << db::Value(M("-2.5")) << db::Value(-2.5) << 0;
    // The double 0.1 lies slightly above one tenth, so the exact comparison puts Money 0.1 below
    // it, and the swapped row above it.
    QTest::newRow("money < double 0.1") << db::Value(M("0.1")) << db::Value(0.1) << -1;
    QTest::newRow("double > money") << db::Value(0.1) << db::Value(M("0.1")) << 1;
    // kMax converted to double rounds to 2^63 and would tie, so the expected -1 holds only if the
    // comparison is not made in double.
    QTest::newRow("int < 2^63 as double") << db::Value(kMax) << db::Value(0x1p63) << -1;
    QTest::newRow("double fraction") << db::Value(-0.5) << db::Value(0) << -1;
    // NaN sorts before kMin, below every number.
    QTest::newRow("NaN first") << db::Value(double(NAN)) << db::Value(kMin) << -1;
    // B sorts before a, so text is compared case-sensitively, by character code.
    QTest::newRow("texts") << db::Value("B") << db::Value("a") << -1;
    QTest::newRow("dates") << db::Value(QDate(2024, 3, 1)) << db::Value(QDate(2024, 2, 29)) << 1;
    // A date sorts as its midnight, one second before this timestamp.
    QTest::newRow("date < timestamp")
        << db::Value(QDate(2024, 3, 1)) << db::Value(QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1))) << -1;
    QTest::newRow("times") << db::Value(QTime(9, 0)) << db::Value(QTime(10, 0)) << -1;
}

void TestMoney::valueCompare() {
    QFETCH(db::Value, a);
    QFETCH(db::Value, b);
    QFETCH(int, expected);
    QCOMPARE(a.compare(b), expected);
    // Swapping the operands must flip the sign, so each row also checks antisymmetry.
    QCOMPARE(b.compare(a), -expected);
}

// Runs on a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
