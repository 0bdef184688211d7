/*
 * Checks that the program's fixed day/month/year date format is installed and used for both
 * parsing and formatting. initTestCase first switches the default locale to US English and then
 * calls applyDateFormat, so every later slot sees what applyDateFormat did to a locale with
 * another date order. parseDate runs the table of accepted and refused strings, formatting checks
 * date and 24-hour date-time output and a round trip, and defaultLocale reads the resulting
 * default QLocale.
 */
#include "platform/dateformat.h"

#include <QLocale>
#include <QtTest>

using namespace platform;

class tst_dateformat : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void parseDate_data();
    void parseDate();
    void formatting();
    void defaultLocale();
};

void tst_dateformat::initTestCase() {
    // Start from a locale with another date order, as a machine set to US English would have.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Must follow setDefault: defaultLocale expects the default short format to equal kDateFormat,
    // which can only hold if applyDateFormat replaced the US setting.
    applyDateFormat();
}

void tst_dateformat::parseDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("dd/MM/yyyy") << "07/03/2024" << QDate(2024, 3, 7);
    QTest::newRow("day above 12") << "25/12/2023" << QDate(2023, 12, 25);
    QTest::newRow("short day and month") << "7/3/2024" << QDate(2024, 3, 7);
    QTest::newRow("blanks") << " 01/01/2025 " << QDate(2025, 1, 1);
    QTest::newRow("29 February, leap year") << "29/02/2024" << QDate(2024, 2, 29);
    // 2023 is not a leap year, so 29/02/2023 must be refused rather than rolled over into March.
    QTest::newRow("29 February, common year") << "29/02/2023" << QDate();
    QTest::newRow("month order swapped") << "12/25/2023" << QDate();
    QTest::newRow("ISO") << "2024-03-07" << QDate();
    QTest::newRow("two-digit year") << "07/03/24" << QDate();
    QTest::newRow("trailing text") << "07/03/2024x" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void tst_dateformat::parseDate() {
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const QDate parsed = platform::parseDate(text);
    // Validity is compared first so rows expecting an invalid QDate pass on any invalid result;
    // exact equality is checked only when a date is expected.
    QCOMPARE(parsed.isValid(), expected.isValid());
    if (expected.isValid()) QCOMPARE(parsed, expected);
}

void tst_dateformat::formatting() {
    QCOMPARE(formatDate(QDate(2024, 3, 7)), QString("07/03/2024"));
    QCOMPARE(formatDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3))), QString("07/03/2024 09:05:03"));
    QCOMPARE(formatDateTime(QDateTime(QDate(2024, 3, 7), QTime(21, 0, 0))), QString("07/03/2024 21:00:00"));
    QCOMPARE(platform::parseDate(formatDate(QDate(1999, 12, 31))), QDate(1999, 12, 31));
}

void tst_dateformat::defaultLocale() {
    const QLocale locale;
    QCOMPARE(locale.dateFormat(QLocale::ShortFormat), QString(kDateFormat));
    QCOMPARE(locale.toString(QDate(2024, 3, 7), QLocale::ShortFormat), QString("07/03/2024"));
    QCOMPARE(locale.decimalPoint(), QString("."));
}

QTEST_GUILESS_MAIN(tst_dateformat)
#include "tst_dateformat.moc"
