// Paradox tables written and read back: an empty field is NULL, never a number or a text.

#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <cstring>

extern "C" {
#include <paradox.h>
}

#include "exchange/paradoxtable.h"

namespace {

const QString kCp = QStringLiteral("windows-1256");

// Renders a read-back value for a failure message, so a NULL prints as "NULL" and cannot be
// mistaken for an empty text or a zero.
QString shown(const db::Value& v) {
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

}  // namespace

class tst_paradoxtable : public QObject {
    Q_OBJECT
private slots:
    void everyColumnKeepsNullsAndZeros();
    void emptyFieldsOfOtherSitesReadNull();
};

// Each kind of column the till writes, once NULL, once zero (or the earliest value) and once
// an ordinary value: all three come back as they went.
void tst_paradoxtable::everyColumnKeepsNullsAndZeros() {
    // DESCR carries a third member, 20, which the other columns leave out.
    db::Result t;
    t.columns = {{"QTY", db::Type::Int},       {"PRICE", db::Type::Money}, {"RATE", db::Type::Double},
                 {"EXPDATE", db::Type::Date},  {"FIDATE", db::Type::Time}, {"STAMP", db::Type::Timestamp},
                 {"DESCR", db::Type::Text, 20}};
    // Row 0 is all NULL, row 1 holds the zero or earliest values and row 2 holds ordinary ones, so
    // each column meets all three cases.
    t.rows = {
        {db::Value(), db::Value(), db::Value(), db::Value(), db::Value(), db::Value(), db::Value()},
        {0, Money(), 0.0, QDate(1900, 1, 1), QTime(0, 0), QDateTime(QDate(1900, 1, 1), QTime(0, 0)), "0"},
        {-7, Money::parse("-12.5"), 2.25, QDate(2026, 12, 13), QTime(13, 45, 10),
         QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3)), "abc"},
    };
    // The directory and the table in it are removed when the test returns.
    QTemporaryDir dir;
    const QString path = dir.filePath("nulls.db");
    // Writing and reading pass the same code page.
    exchange::writeParadoxTable(path, t, kCp);
    const db::Result back = exchange::readParadoxTable(path, kCp);
    // QCOMPARE returns from the test on failure, so back.rows[r] below is only indexed once both
    // tables have as many rows.
    QCOMPARE(back.rows.size(), t.rows.size());
    for (size_t r = 0; r < t.rows.size(); ++r)
        for (size_t c = 0; c < t.columns.size(); ++c) {
            const QString where = QStringLiteral("row %1, %2").arg(r).arg(t.columns[c].name);
            const db::Value& want = t.rows[r][c];
            const db::Value& got = back.rows[r][c];
            // NULL-ness is checked before the value, because a NULL read back where a zero went in
            // could still compare equal through toInt() or toMoney().
            QVERIFY2(got.isNull() == want.isNull(), qPrintable(where + ": " + shown(got)));
            if (want.isNull()) continue;
            // Only non-NULL cells get here, and each is compared through the accessor of its
            // column's declared type.
            switch (t.columns[c].type) {
                case db::Type::Int:
                    QCOMPARE(got.toInt(), want.toInt());
                    break;
                case db::Type::Money:
                // Double columns are compared through toMoney(), as Money columns are.
                case db::Type::Double:
                    QCOMPARE(got.toMoney(), want.toMoney());
                    break;
                case db::Type::Date:
                    QCOMPARE(got.toDate(), want.toDate());
                    break;
                case db::Type::Time:
                    QCOMPARE(got.toTime(), want.toTime());
                    break;
                case db::Type::Timestamp:
                    QCOMPARE(got.toDateTime(), want.toDateTime());
                    break;
                // Text columns and any other type are compared as strings.
                default:
                    QCOMPARE(got.toString(), want.toString());
            }
        }
}

// Field kinds that tables from other sites hold and the till never writes: a record left
// empty reads NULL in every field; zeros written into them stay zeros.
void tst_paradoxtable::emptyFieldsOfOtherSitesReadNull() {
    QTemporaryDir dir;
    const QString path = dir.filePath("other.db");
    // A field as given to the Paradox library: its name, its type code and its length in bytes.
    struct Kind {
        const char* name;
        char type;
        int length;
    };
    // The lengths add up to 23 bytes, laid out in this order at offsets 0, 2, 6, 10, 11 and 19,
    // which the writes below use.
    const Kind kinds[] = {{"S", pxfShort, 2},    {"ID", pxfAutoInc, 4}, {"L", pxfLong, 4},
                          {"OK", pxfLogical, 1}, {"C", pxfCurrency, 8}, {"D", pxfDate, 4}};
    const int count = int(std::size(kinds));
    {
        pxdoc_t* doc = PX_new();
        // calloc zeroes every pxfield_t, so members not set in the loop start at zero.
        auto* fields = static_cast<pxfield_t*>(std::calloc(size_t(count), sizeof(pxfield_t)));
        for (int i = 0; i < count; ++i) {
            fields[i].px_fname = strdup(kinds[i].name);
            fields[i].px_ftype = kinds[i].type;
            fields[i].px_flen = kinds[i].length;
        }
        QVERIFY(PX_create_file(doc, fields, count, QFile::encodeName(path).constData(),
                               pxfFileTypNonIndexDB) >= 0);
        // The record buffer is PX_get_recordsize bytes long and starts as all zero bytes.
        QByteArray record(PX_get_recordsize(doc), 0);
        QVERIFY(PX_put_record(doc, record.data()) >= 0);  // every field empty
        // The same buffer is filled again for the second record, at the offsets worked out above;
        // the test expects these zeros to read back non-NULL, so they must be stored differently
        // from the all-zero empty record.
        char* at = record.data();
        PX_put_data_short(doc, at, 2, 0);
        PX_put_data_long(doc, at + 2, 4, 0);
        PX_put_data_long(doc, at + 6, 4, 0);
        PX_put_data_byte(doc, at + 10, 1, 0);
        PX_put_data_double(doc, at + 11, 8, 0.0);
        PX_put_data_long(doc, at + 19, 4, 0);
        // The second record carries the explicit zeros and reads back as row 1.
        QVERIFY(PX_put_record(doc, record.data()) >= 0);
        // The file is closed before it is read back.
        PX_close(doc);
        PX_delete(doc);
    }
    const db::Result back = exchange::readParadoxTable(path, kCp);
    // Exactly two rows: row 0 is the empty record and row 1 is the zeros.
    QCOMPARE(back.rows.size(), size_t(2));
    for (int i = 0; i < count; ++i) {
        // The field's name serves as the failure message.
        QVERIFY2(back.rows[0][size_t(i)].isNull(), kinds[i].name);
        QVERIFY2(!back.rows[1][size_t(i)].isNull(), kinds[i].name);
    }
    // Beyond being non-NULL, the short, auto-increment and currency fields must read back as zero.
    QCOMPARE(back.rows[1][0].toInt(), 0);
    QCOMPARE(back.rows[1][1].toInt(), 0);
    QCOMPARE(back.rows[1][4].toMoney(), Money());
}

QTEST_GUILESS_MAIN(tst_paradoxtable)
#include "tst_paradoxtable.moc"
