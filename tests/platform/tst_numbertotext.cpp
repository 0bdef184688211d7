// Amounts in words: English with the decimals digit by digit, Arabic for
// whole numbers up to 999,999,999.

#include <QtTest>

#include "platform/numbertotext.h"

// Covers the TNumberToText object, whose Number, IgnoreOne, Separator and word properties shape
// Text(), and the free function NumberToArabicWords for whole numbers.
class TestNumberToText : public QObject {
    Q_OBJECT

private slots:
    void english_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("words");
        QTest::newRow("0") << "0"
                           << "zero";
        QTest::newRow("7") << "7"
                           << "seven";
        QTest::newRow("45") << "45"
                            << "forty five";
        QTest::newRow("100") << "100"
                             << "one hundred";
        QTest::newRow("105") << "105"
                             << "one hundred five";
        QTest::newRow("1234") << "1234"
                              << "one thousand two hundred thirty four";
        QTest::newRow("2,000,000") << "2000000"
                                   << "two million";
        QTest::newRow("123,000") << "123000"
                                 << "one hundred twenty three thousand";
        QTest::newRow("1,000,000,000") << "1000000000"
                                       << "one billion";
        QTest::newRow("12.5") << "12.5"
                              << "twelve point five";
        // The fraction is spoken digit by digit, leading zeros included, so 12.05 ends in "zero
        // five" rather than a count of hundredths.
        QTest::newRow("12.05") << "12.05"
                               << "twelve point zero five";
        // 12.1 gives only "point one", so trailing zeros of the fraction are not spoken.
        QTest::newRow("12.1") << "12.1"
                              << "twelve point one";
        QTest::newRow("0.75") << "0.75"
                              << "zero point seven five";
        QTest::newRow("0.0001") << "0.0001"
                                << "zero point zero zero zero one";
        QTest::newRow("-12.5") << "-12.5"
                               << "minus twelve point five";
        QTest::newRow("-0.5") << "-0.5"
                              << "minus zero point five";
        // The digits are those of the largest signed 64-bit integer with four of them after the
        // point, the top of the range this row is named for.
        QTest::newRow("largest")
            << "922337203685477.5807"
            << "nine hundred twenty two trillion three hundred thirty seven billion two "
               "hundred three million six hundred eighty five thousand four hundred seventy "
               "seven point five eight zero seven";
    }
    void english() {
        QFETCH(QString, number);
        QFETCH(QString, words);
        // A fresh default object per row, so no property set in another slot carries over; its
        // default language gives these English words.
        TNumberToText onlyEn;
        onlyEn.Number = Money::parse(number);
        QCOMPARE(onlyEn.Text(), words);
    }

    void englishProperties() {
        TNumberToText t;
        QCOMPARE(t.DecimalSeparator, QString("point"));
        QCOMPARE(t.MinusName, QString("minus"));
        // With IgnoreOne the leading "one" before thousand and hundred is dropped, and Separator
        // replaces every space, so -1100.5 reads minus-thousand-hundred-point-five.
        t.Number = M("-1100.5");
        t.IgnoreOne = true;
        t.Separator = "-";
        QCOMPARE(t.Text(), QString("minus-thousand-hundred-point-five"));
        // Overwritten by hand so the next call can show setLanguage resets it; a custom word set
        // before setLanguage does not survive.
        t.DecimalSeparator = "dot";
        t.setLanguage(TNumberLanguage::nlEnglishUS);  // the language's words come back
        QCOMPARE(t.DecimalSeparator, QString("point"));
    }

    void arabic_data() {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("words");
        // Zero, like the 1,000,000,000 and -5 rows below, yields an empty string instead of words
        // or an error.
        QTest::newRow("0") << qint64(0) << "";
        QTest::newRow("5") << qint64(5) << "خمسة";
        QTest::newRow("10") << qint64(10) << "عشرة";
        QTest::newRow("11") << qint64(11) << "أحد عشر";
        QTest::newRow("12") << qint64(12) << "أثنا عشر";
        QTest::newRow("15") << qint64(15) << "خمسة عشر";
        QTest::newRow("21") << qint64(21) << "واحد و عشرون";
        QTest::newRow("30") << qint64(30) << "ثلاثون";
        QTest::newRow("100") << qint64(100) << "مائه";
        QTest::newRow("105") << qint64(105) << "مائه و خمسة";
        QTest::newRow("200") << qint64(200) << "مائتان";
        QTest::newRow("350") << qint64(350) << "ثلاثة مائه و خمسون";
        // 1,000, 2,000 and 3,000 each expect a different thousands word, so the form is chosen by
        // the count rather than by repeating one word.
        QTest::newRow("1,000") << qint64(1000) << "الف";
        QTest::newRow("1,005") << qint64(1005) << "الف و خمسة";
        QTest::newRow("2,000") << qint64(2000) << "الفان";
        QTest::newRow("3,000") << qint64(3000) << "ثلاثة الاف";
        QTest::newRow("10,000") << qint64(10000) << "عشرة الاف";
        QTest::newRow("11,000") << qint64(11000) << "أحد عشر الف";
        QTest::newRow("2,500,000") << qint64(2500000) << "مليونان و خمسة مائه الف";
        QTest::newRow("3,200,000") << qint64(3200000) << "ثلاثة ملايين و مائتان الف";
        // The thousands group 025 has no hundreds, and the expected text has no hundreds word
        // there, so an empty part adds nothing.
        QTest::newRow("10,025,300") << qint64(10025300) << "عشرة ملايين و خمسة و عشرون الف و ثلاثة مائه";
        QTest::newRow("999,999,999") << qint64(999999999)
                                     << "تسعة مائه و تسعة و تسعون مليون و تسعة مائه و تسعة و تسعون الف و "
                                        "تسعة مائه و تسعة و تسعون";
        QTest::newRow("1,000,000,000") << qint64(1000000000) << "";
        QTest::newRow("-5") << qint64(-5) << "";
    }
    void arabic() {
        QFETCH(qint64, number);
        QFETCH(QString, words);
        QCOMPARE(NumberToArabicWords(number), words);
    }
};

// QTEST_APPLESS_MAIN creates no application object, which these pure string checks do not need.
QTEST_APPLESS_MAIN(TestNumberToText)
#include "tst_numbertotext.moc"
