/*
 * Converts one Value to each target type and orders two Values. Text and blob conversions share
 * helpers that read day-first slash formats before ISO ones, and numeric text that a plain reader
 * rejects goes to Money::parseOr. compare() puts null first, then compares Int, Money and Double
 * exactly by scaling them to integers, then dates, times, texts and blobs of the same kind. Any
 * other pair is compared by its string forms. The only catch block is in toMoney(), where an
 * exception from Money becomes zero and a logged warning.
 */
#include "data/db/value.h"

#include <QLocale>
#include <QtGlobal>
#include <cmath>

namespace db {

namespace {

template <class T>
int sign(T v) {
    // Yields -1, 0 or 1 from two comparisons, so nothing is subtracted; for a NaN double both
    // tests fail and the result is 0.
    return (v > T(0)) - (v < T(0));
}

// Texts and text blobs convert alike.
const QString* textOf(const Value& v, QString& scratch) {
    if (v.type() == Type::Text) {
        scratch = v.toString();
        return &scratch;
    }
    if (v.type() == Type::Blob) {
        scratch = QString::fromUtf8(v.toBlob());
        return &scratch;
    }
    return nullptr;
}

// The sign of d - n / scale, computed exactly (scale is 1 or 10,000). NaN sorts first.
int compareDouble(double d, __int128 n, int64_t scale) {
    // Worked case: d = 2.5 against Money 2.5 (n = 25000, scale 10,000) gives whole 2, frac 0.5 and
    // k 5000. frexp then gives m = 2^52 and shift 53, and 2^52*10000 equals 5000*2^53, so the
    // result is 0.
    if (std::isnan(d)) return -1;
    constexpr double kFar = 0x1p100;  // beyond any int64, scaled or not
    if (d >= kFar) return 1;
    if (d <= -kFar) return -1;
    // Below 2^100 in magnitude the truncated value fits in __int128.
    const double whole = std::trunc(d);
    const double frac = d - whole;  // exact
    // d - n/scale has the sign of frac*scale - k.
    const __int128 k = n - __int128(whole) * scale;
    // Since |frac| < 1, |frac*scale| < scale, so once |k| reaches scale the sign of k alone
    // decides.
    if (k >= scale) return -1;
    if (k <= -scale) return 1;
    if (frac == 0) return sign(-k);
    // frac = m * 2^-shift exactly; compare m*scale with k * 2^shift.
    int exp = 0;
    const double fr = std::frexp(frac, &exp);
    // fr lies in [0.5, 1) or (-1, -0.5], so scaling it by 2^53 gives the significand as an exact
    // integer.
    const int64_t m = int64_t(std::ldexp(fr, 53));
    const int shift = 53 - exp;  // at least 53, since |frac| < 1
    if (k == 0) return sign(m);
    if (shift >= 68) return k > 0 ? -1 : 1;  // |m*scale| < 2^67 <= |k| * 2^shift
    // Here shift < 68 and |k| < scale <= 10,000, so k * 2^shift stays well inside __int128.
    return sign(__int128(m) * scale - k * (__int128(1) << shift));
}

// Day-first formats come first, so "03/04/2024" is 3 April. ISO date text comes next, then ISO
// date-time text with a space in place of the T, keeping only its date; anything else gives an
// invalid date.
QDate dateFromText(const QString& t) {
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid()) return d;
    return QDateTime::fromString(QString(t).replace(u' ', u'T'), Qt::ISODate).date();
}

// "hh:mm" is accepted without seconds; ISO with milliseconds handles text such as "13:05:00.250".
QTime timeFromText(const QString& t) {
    for (const char* f : {"hh:mm:ss", "h:mm:ss", "hh:mm"}) {
        const QTime v = QTime::fromString(t, QLatin1String(f));
        if (v.isValid()) return v;
    }
    return QTime::fromString(t, Qt::ISODateWithMs);
}

// Date-only text falls back to the start of that day in local time.
QDateTime dateTimeFromText(const QString& t) {
    for (const char* f : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "d/M/yyyy h:mm:ss"}) {
        const QDateTime v = QDateTime::fromString(t, QLatin1String(f));
        if (v.isValid()) return v;
    }
    const QDateTime iso = QDateTime::fromString(QString(t).replace(u' ', u'T'), Qt::ISODateWithMs);
    if (iso.isValid()) return iso;
    const QDate d = dateFromText(t);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

}  // namespace

// Money and numeric text truncate toward zero. For example, text "12.9" fails the integer reader,
// and through Money it becomes raw 129000 / 10000 = 12.
int64_t Value::toInt() const {
    switch (type()) {
        case Type::Int:
            return std::get<int64_t>(v_);
        case Type::Money:
            return std::get<Money>(v_).raw() / Money::kScale;  // truncates toward zero
        case Type::Double: {
            const double d = std::trunc(std::get<double>(v_));
            // Out of range and NaN are unconvertible.
            return d >= -0x1p63 && d < 0x1p63 ? int64_t(d) : 0;
        }
        case Type::Text:
        case Type::Blob: {
            QString scratch;
            const QString t = textOf(*this, scratch)->trimmed();
            bool ok = false;
            const qlonglong n = t.toLongLong(&ok);
            if (ok) return n;
            return Money::parseOr(t).raw() / Money::kScale;
        }
        default:
            return 0;
    }
}

// The conversions run inside try because Money's factories and parser may throw; the catch returns
// zero instead.
Money Value::toMoney() const {
    try {
        switch (type()) {
            case Type::Int:
                return Money::fromInt(std::get<int64_t>(v_));
            case Type::Money:
                return std::get<Money>(v_);
            case Type::Double:
                return Money::fromDouble(std::get<double>(v_));
            case Type::Text:
            case Type::Blob: {
                QString scratch;
                return Money::parseOr(*textOf(*this, scratch));
            }
            default:
                return Money();
        }
    } catch (const std::exception& e) {
        // A number money cannot hold (out of range, not a number) reads as 0,
        // as every unconvertible value does; it is logged, never silent.
        qWarning("a value read as money: %s", e.what());
        return Money();
    }
}

// Text that fails the C-locale reader, such as grouped numbers, is handed to Money and converted
// from there.
double Value::toDouble() const {
    switch (type()) {
        case Type::Int:
            return double(std::get<int64_t>(v_));
        case Type::Money:
            return std::get<Money>(v_).toDouble();
        case Type::Double:
            return std::get<double>(v_);
        case Type::Text:
        case Type::Blob: {
            QString scratch;
            const QString t = textOf(*this, scratch)->trimmed();
            // Plain C notation first; grouped text ("1,234.5") goes through Money's stricter reader.
            QLocale c = QLocale::c();
            c.setNumberOptions(QLocale::RejectGroupSeparator);
            bool ok = false;
            const double d = c.toDouble(t, &ok);
            if (ok) return d;
            return Money::parseOr(t).toDouble();
        }
        default:
            return 0.0;
    }
}

// A double prints in its shortest round-trip form, for example 0.1 as "0.1". Dates use the same
// day-first formats that the text readers try first, so the text reads back. A timestamp loses its
// milliseconds.
QString Value::toString() const {
    switch (type()) {
        case Type::Null:
            return QString();
        case Type::Int:
            return QString::number(std::get<int64_t>(v_));
        case Type::Money:
            return std::get<Money>(v_).toExactString();
        case Type::Double:
            return QString::number(std::get<double>(v_), 'g', QLocale::FloatingPointShortest);
        case Type::Text:
            return std::get<QString>(v_);
        case Type::Date:
            return std::get<QDate>(v_).toString(QStringLiteral("dd/MM/yyyy"));
        case Type::Time:
            return std::get<QTime>(v_).toString(QStringLiteral("hh:mm:ss"));
        case Type::Timestamp:
            return std::get<QDateTime>(v_).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        case Type::Blob:
            return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return QString();
}

// Only Text is parsed here. A Blob gives an invalid date, whereas the numeric conversions read a
// blob as text.
QDate Value::toDate() const {
    switch (type()) {
        case Type::Date:
            return std::get<QDate>(v_);
        case Type::Timestamp:
            return std::get<QDateTime>(v_).date();
        case Type::Text:
            return dateFromText(std::get<QString>(v_).trimmed());
        default:
            return QDate();
    }
}

QTime Value::toTime() const {
    switch (type()) {
        case Type::Time:
            return std::get<QTime>(v_);
        case Type::Timestamp:
            return std::get<QDateTime>(v_).time();
        case Type::Text:
            return timeFromText(std::get<QString>(v_).trimmed());
        default:
            return QTime();
    }
}

QDateTime Value::toDateTime() const {
    switch (type()) {
        case Type::Timestamp:
            return std::get<QDateTime>(v_);
        case Type::Date:
            return std::get<QDate>(v_).startOfDay();
        case Type::Text:
            return dateTimeFromText(std::get<QString>(v_).trimmed());
        default:
            return QDateTime();
    }
}

QByteArray Value::toBlob() const {
    switch (type()) {
        case Type::Null:
            return QByteArray();
        case Type::Blob:
            return std::get<QByteArray>(v_);
        default:
            return toString().toUtf8();
    }
}

bool Value::toBool() const {
    switch (type()) {
        case Type::Int:
            return std::get<int64_t>(v_) != 0;
        case Type::Money:
            return !std::get<Money>(v_).isZero();
        case Type::Double: {
            const double d = std::get<double>(v_);
            return d != 0 && !std::isnan(d);
        }
        case Type::Text:
        case Type::Blob: {
            QString scratch;
            const QString t = textOf(*this, scratch)->trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
            // Flags kept as "1"/"0" in text columns.
            const double d = toDouble();
            return d != 0 && !std::isnan(d);
        }
        default:
            return false;
    }
}

int Value::compare(const Value& o) const {
    const Type a = type();
    const Type b = o.type();
    // A null is below any non-null, and two nulls are equal: null against 5 gives 0 - 1 = -1.
    if (a == Type::Null || b == Type::Null) return int(b == Type::Null) - int(a == Type::Null);

    auto numeric = [](Type t) { return t == Type::Int || t == Type::Money || t == Type::Double; };
    if (numeric(a) && numeric(b)) {
        // Int and Money as a scaled integer over 1 or 10,000.
        auto scaled = [](const Value& v, __int128& n, int64_t& scale) {
            if (v.type() == Type::Int) {
                n = std::get<int64_t>(v.v_);
                scale = 1;
            } else {
                n = std::get<Money>(v.v_).raw();
                scale = Money::kScale;
            }
        };
        if (a == Type::Double && b == Type::Double) {
            const double x = std::get<double>(v_);
            const double y = std::get<double>(o.v_);
            // Among doubles, NaN sorts first and two NaNs are equal.
            if (std::isnan(x) || std::isnan(y)) return int(!std::isnan(x)) - int(!std::isnan(y));
            return sign(x - y);
        }
        __int128 n = 0;
        int64_t scale = 1;
        // A mixed pair with a double goes to compareDouble; the result is negated when the double
        // is the right operand.
        if (a == Type::Double) {
            scaled(o, n, scale);
            return compareDouble(std::get<double>(v_), n, scale);
        }
        if (b == Type::Double) {
            scaled(*this, n, scale);
            return -compareDouble(std::get<double>(o.v_), n, scale);
        }
        __int128 m = 0;
        int64_t mscale = 1;
        scaled(*this, n, scale);
        scaled(o, m, mscale);
        // Cross-multiplying in __int128 avoids overflow. Int 3 against Money 2.5 gives 3*10000 -
        // 25000*1 = 5000, so the result is 1.
        return sign(n * mscale - m * scale);
    }

    if (a == Type::Text && b == Type::Text)
        return sign(QString::compare(std::get<QString>(v_), std::get<QString>(o.v_)));
    if (a == Type::Date && b == Type::Date) {
        const QDate x = std::get<QDate>(v_), y = std::get<QDate>(o.v_);
        return int(x > y) - int(x < y);
    }
    if (a == Type::Time && b == Type::Time) {
        const QTime x = std::get<QTime>(v_), y = std::get<QTime>(o.v_);
        return int(x > y) - int(x < y);
    }
    // A Date counts as the start of its day, so it sorts before any later timestamp on that same
    // day.
    if ((a == Type::Date || a == Type::Timestamp) && (b == Type::Date || b == Type::Timestamp)) {
        const QDateTime x = toDateTime(), y = o.toDateTime();
        return int(x > y) - int(x < y);
    }
    if (a == Type::Blob && b == Type::Blob)
        return sign(std::get<QByteArray>(v_).compare(std::get<QByteArray>(o.v_)));
    // Mixed kinds compare as text, so Int 10 sorts before Text "9", and a Date compared with text
    // follows dd/MM/yyyy order, not calendar order.
    return sign(QString::compare(toString(), o.toString()));
}

}  // namespace db
