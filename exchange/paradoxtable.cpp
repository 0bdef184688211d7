/*
 * Converts between in-memory db::Result tables and Paradox table files through pxlib. Both
 * directions lay a record out as fields placed one after another at their declared lengths,
 * starting from the document's record size. A field with every byte zero stands for NULL: the
 * writer leaves null values as zeros and the reader checks for them first. Text is encoded in a
 * code page taken from the header when there is one, otherwise from the caller's name. Errors are
 * thrown as std::runtime_error carrying the file path. The Doc wrapper closes and frees the pxlib
 * document on every exit path, including those throws.
 */
#include "exchange/paradoxtable.h"

#include "data/localtable.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

extern "C" {
#include <paradox.h>
}

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "data/db/sqliteconnection.h"
#include "exchange/archivenames.h"

namespace exchange {

namespace {

constexpr long kSdnOfDayZero = 1721425;  // Paradox dates count days from 1 January of year 1
constexpr int kMaxAlpha = 255;

// Every failure here throws instead of returning, so callers never see a half-written result.
[[noreturn]] void fail(const QString& what, const QString& path) {
    throw std::runtime_error(QStringLiteral("%1: %2").arg(what, path).toStdString());
}

// pxlib's warnings are dropped and its errors are only logged. Failures are caught through return
// codes at each call.
void quietErrors(pxdoc_t*, int type, const char* msg, void*) {
    if (type != PX_Warning) qWarning("paradox: %s", msg);
}

// Holds the pxlib document for one read or write. `open` is set only after a successful create or
// open, so PX_close runs only on a document that was actually opened.
struct Doc {
    pxdoc_t* p = PX_new2(quietErrors, nullptr, nullptr, nullptr);
    bool open = false;
    ~Doc() {
        if (open) PX_close(p);
        if (p) PX_delete(p);
    }
};

// Sets `length` to the field's width in bytes. Text widths come from the column and are bounded: a
// length of 0 becomes 50, and 300 becomes 255.
char fieldType(const db::ColumnInfo& c, int& length) {
    switch (c.type) {
        case db::Type::Int:
            length = 4;
            return pxfLong;
        case db::Type::Money:
        case db::Type::Double:
            length = 8;
            return pxfNumber;
        case db::Type::Date:
            length = 4;
            return pxfDate;
        case db::Type::Time:
            length = 4;
            return pxfTime;
        case db::Type::Timestamp:
            length = 8;
            return pxfTimestamp;
        default:
            length = std::clamp(c.length > 0 ? c.length : 50, 1, kMaxAlpha);
            return pxfAlpha;
    }
}

long paradoxDate(const QDate& d) {
    return PX_GregorianToSdn(d.year(), d.month(), d.day()) - kSdnOfDayZero;
}
// An empty field (every byte zero) is NULL in every field kind: a stored value always has a
// byte set, as numbers, dates and times carry a flipped sign bit. pxlib's getters cannot be
// trusted to say so (on 64-bit builds they read 8 bytes of a 4-byte field).
bool isEmptyField(const char* at, int length) {
    for (int i = 0; i < length; ++i)
        if (at[i] != 0) return false;
    return true;
}

// The inverse of paradoxDate. Because both use the same constant, a QDate written out and read
// back comes back unchanged.
QDate dateOf(long days) {
    int y = 0, m = 0, d = 0;
    PX_SdnToGregorian(days + kSdnOfDayZero, &y, &m, &d);
    return QDate(y, m, d);
}

}  // namespace

// Any older file at the path is deleted first, so the table is always created afresh, even when
// the write fails later.
void writeParadoxTable(const QString& path, const db::Result& table, const QString& codePage) {
    QFile::remove(path);
    Doc doc;
    if (!doc.p) fail(QStringLiteral("Cannot create the table"), path);
    const int count = int(table.columns.size());
    // pxlib takes over the field list and its names (freed with the document).
    auto* fields = static_cast<pxfield_t*>(std::calloc(size_t(std::max(count, 1)), sizeof(pxfield_t)));
    // The widths are kept apart from the field list and used later to step through each record.
    std::vector<int> lengths(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        // Names are cut to 25 characters and stored as Latin-1 strings with their closing zero.
        const QByteArray name = table.columns[size_t(i)].name.left(25).toLatin1();
        fields[i].px_fname = static_cast<char*>(std::malloc(size_t(name.size()) + 1));
        std::memcpy(fields[i].px_fname, name.constData(), size_t(name.size()) + 1);
        fields[i].px_ftype = fieldType(table.columns[size_t(i)], lengths[size_t(i)]);
        fields[i].px_flen = lengths[size_t(i)];
        fields[i].px_fdc = 0;
    }
    const QByteArray local = QFile::encodeName(path);
    if (PX_create_file(doc.p, fields, count, local.constData(), pxfFileTypNonIndexDB) < 0)
        fail(QStringLiteral("Cannot create the table"), path);
    doc.open = true;
    const QByteArray tableName = QFileInfo(path).completeBaseName().toLatin1();
    PX_set_parameter(doc.p, "tablename", tableName.constData());
    // Texts go in the code page that the header names.
    const QString digits = QString(codePage).remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // Only the digits of the name count: "CP1252" stores 1252. A name with no digits leaves the
    // header's code page as it is.
    if (const int cp = digits.toInt(); cp > 0) doc.p->px_head->px_doscodepage = cp;

    const int recordSize = PX_get_recordsize(doc.p);
    QByteArray record(recordSize, 0);
    for (const db::Row& row : table.rows) {
        // Cleared for each row: a null value writes nothing, so its field stays all zeros and
        // reads back as NULL.
        record.fill(0);
        char* at = record.data();
        for (int i = 0; i < count; ++i) {
            const db::Value& v = row[size_t(i)];
            const int len = lengths[size_t(i)];
            if (!v.isNull()) {
                switch (fields[i].px_ftype) {
                    case pxfLong:
                        PX_put_data_long(doc.p, at, len, int(v.toInt()));
                        break;
                    case pxfNumber:
                        PX_put_data_double(doc.p, at, len, v.toMoney().toDouble());
                        break;
                    case pxfDate:
                        PX_put_data_long(doc.p, at, len, int(paradoxDate(v.toDate())));
                        break;
                    case pxfTime:
                        PX_put_data_long(doc.p, at, len, v.toTime().msecsSinceStartOfDay());
                        break;
                    case pxfTimestamp: {
                        const QDateTime t = v.toDateTime();
                        const double ms =
                            double(paradoxDate(t.date())) * 86400000.0 + t.time().msecsSinceStartOfDay();
                        PX_put_data_double(doc.p, at, len, ms);
                        break;
                    }
                    default: {
                        // The text is encoded first and then cut to the field's byte width, so a
                        // longer value is truncated rather than rejected.
                        QByteArray text = encodeName(v.toString(), codePage).left(len);
                        PX_put_data_alpha(doc.p, at, len, text.data());
                    }
                }
            }
            // The pointer advances by the full width whether or not the value was null, which
            // keeps every later field at its place.
            at += len;
        }
        if (PX_put_record(doc.p, record.data()) < 0) fail(QStringLiteral("Cannot write the table"), path);
    }
}

bool isParadoxTable(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Checks only the first 0x3A bytes; a shorter file is not treated as a table.
    const QByteArray head = f.read(0x3A);
    if (head.size() < 0x3A) return false;
    // Record size, header size, file type (0 or 2 for a data table), block size code.
    const int headerSize = uchar(head[2]) | uchar(head[3]) << 8;
    const int fileType = uchar(head[4]);
    const int blockCode = uchar(head[5]);
    // A file that begins with the SQLite header is refused even when its other bytes would pass.
    return (fileType == 0 || fileType == 2) && blockCode >= 1 && blockCode <= 32 && headerSize >= 0x58 &&
           headerSize % 0x800 == 0 && !head.startsWith("SQLite format 3");
}

db::Result readParadoxTable(const QString& path, const QString& codePage) {
    Doc doc;
    const QByteArray local = QFile::encodeName(path);
    if (!doc.p || PX_open_file(doc.p, local.constData()) < 0)
        fail(QStringLiteral("Cannot read the table"), path);
    doc.open = true;
    // Texts are in the code page the header names; `codePage` when it names none.
    const int headerCodePage = doc.p->px_head->px_doscodepage;
    // For example, a header naming 850 gives "CP850". A header with 0 falls back to `codePage`.
    const QString textCodePage = headerCodePage > 0 ? QStringLiteral("CP%1").arg(headerCodePage) : codePage;

    db::Result result;
    const int count = PX_get_num_fields(doc.p);
    pxfield_t* fields = PX_get_fields(doc.p);
    for (int i = 0; i < count; ++i) {
        db::ColumnInfo c;
        c.name = QString::fromLatin1(fields[i].px_fname);
        switch (fields[i].px_ftype) {
            case pxfShort:
            case pxfLong:
            case pxfAutoInc:
                c.type = db::Type::Int;
                break;
            case pxfNumber:
            case pxfCurrency:
            case pxfBCD:
                c.type = db::Type::Money;
                break;
            case pxfDate:
                c.type = db::Type::Date;
                break;
            case pxfTime:
                c.type = db::Type::Time;
                break;
            case pxfTimestamp:
                c.type = db::Type::Timestamp;
                break;
            case pxfLogical:
                // True and false become text, and length 5 fits the longer of the two words,
                // "False".
                c.type = db::Type::Text;
                c.length = 5;
                break;
            case pxfAlpha:
                c.type = db::Type::Text;
                c.length = fields[i].px_flen;
                break;
            default:
                // Blob columns keep only null values, because the read below fills in nothing for
                // them.
                c.type = db::Type::Blob;
        }
        result.columns.push_back(c);
    }
    const int records = PX_get_num_records(doc.p);
    QByteArray record(PX_get_recordsize(doc.p), 0);
    for (int r = 0; r < records; ++r) {
        if (!PX_get_record(doc.p, r, record.data())) fail(QStringLiteral("Cannot read the table"), path);
        db::Row row;
        char* at = record.data();
        for (int i = 0; i < count; ++i) {
            const int len = fields[i].px_flen;
            db::Value v;
            // Checked before any getter runs, so an empty field of any kind becomes a null value.
            if (isEmptyField(at, len)) {
                row.push_back(v);
                at += len;
                continue;
            }
            switch (fields[i].px_ftype) {
                case pxfShort: {
                    short s = 0;
                    if (PX_get_data_short(doc.p, at, len, &s) > 0) v = db::Value(int(s));
                    break;
                }
                case pxfLong:
                case pxfAutoInc: {
                    long l = 0;
                    if (PX_get_data_long(doc.p, at, len, &l) > 0) v = db::Value(int64_t(l));
                    break;
                }
                case pxfNumber:
                case pxfCurrency: {
                    double d = 0;
                    if (PX_get_data_double(doc.p, at, len, &d) > 0) v = db::Value(Money::fromDouble(d));
                    break;
                }
                case pxfBCD: {
                    char* s = nullptr;
                    // BCD is read through its decimal-count setting (px_fdc) and parsed from text
                    // as Money. The string is freed with the document's own free function.
                    if (PX_get_data_bcd(doc.p, reinterpret_cast<unsigned char*>(at), fields[i].px_fdc, &s) >
                            0 &&
                        s) {
                        v = db::Value(Money::parse(QString::fromLatin1(s)));
                        doc.p->free(doc.p, s);
                    }
                    break;
                }
                case pxfDate: {
                    long l = 0;
                    if (PX_get_data_long(doc.p, at, len, &l) > 0) v = db::Value(dateOf(l));
                    break;
                }
                case pxfTime: {
                    long l = 0;
                    if (PX_get_data_long(doc.p, at, len, &l) > 0)
                        v = db::Value(QTime::fromMSecsSinceStartOfDay(int(l)));
                    break;
                }
                case pxfTimestamp: {
                    double d = 0;
                    if (PX_get_data_double(doc.p, at, len, &d) > 0) {
                        const qint64 ms = qint64(d);
                        // Splits the milliseconds back into a day and a time: 86401000 gives day 1
                        // and 1000 ms, which is 00:00:01.
                        v = db::Value(QDateTime(dateOf(long(ms / 86400000)),
                                                QTime::fromMSecsSinceStartOfDay(int(ms % 86400000))));
                    }
                    break;
                }
                case pxfLogical: {
                    char b = 0;
                    if (PX_get_data_byte(doc.p, at, len, &b) > 0)
                        v = db::Value(b ? QStringLiteral("True") : QStringLiteral("False"));
                    break;
                }
                case pxfAlpha: {
                    char* s = nullptr;
                    if (PX_get_data_alpha(doc.p, at, len, &s) > 0 && s) {
                        v = db::Value(decodeName(QByteArray(s), textCodePage));
                        doc.p->free(doc.p, s);
                    }
                    break;
                }
                default:
                    break;  // pictures and memos live in a side file that does not travel
            }
            // Exactly one value is pushed per field, null when a getter fails or the kind is
            // unknown, so every row has as many values as there are columns.
            row.push_back(v);
            at += len;
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

void paradoxToLocalTable(const QString& paradoxPath, const QString& sqlitePath, const QString& codePage) {
    // The whole Paradox table is read into memory before data::writeLocalTable writes it. A read
    // failure throws before anything is written.
    data::writeLocalTable(readParadoxTable(paradoxPath, codePage), sqlitePath);
}

}  // namespace exchange
