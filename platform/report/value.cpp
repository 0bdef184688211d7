/*
 * Gives Number its arithmetic, parsing and formatting by way of Money, and gives Value its
 * conversions, display and ordering. Each Number operation copies the raw value into a Money,
 * computes there, and comes back through exact(), which turns Money's overflow and parse
 * exceptions into an empty result and a log warning. Formatting tries a printf-like pattern when a
 * '%' appears and otherwise lets Money format with readSection reading each section. Value's
 * accessors convert between the kinds it holds, and compare() chooses numeric, text, date or time
 * ordering from both kinds.
 */
#include "platform/report/value.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/money.h"

namespace report {

namespace {

// The raw value is carried over unchanged, with no rescaling.
Money money(Number n) {
    return Money::fromRaw(n.raw());
}

// The result of a Money computation; nothing when it does not fit (the
// figure shows empty, and the log says why).
template <class Fn>
std::optional<Number> exact(Fn&& fn) {
    // Only these two exception types are caught; any other passes on to the caller.
    try {
        return Number::fromRaw(fn().raw());
    } catch (const MoneyOverflow& e) {
        qWarning("report figure: %s", e.what());
        return std::nullopt;
    } catch (const MoneyParseError& e) {
        qWarning("report figure: %s", e.what());
        return std::nullopt;
    }
}

// A section as report templates write it. Beside Money's reading: a section
// of literal text only shows no number, placeholders after text that follows
// the digits are literal text too, a comma after the point is no grouping,
// at most four decimals show, and a value left with no digit shows "0".
MoneySection readSection(const QString& s) {
    // Text before the first placeholder is the prefix and text after it the suffix, quoted or not.
    // "#,##0.00 kr" gives grouping, minInt 1, minDec and maxDec 2, and suffix " kr". A '0' after
    // the point raises minDec to the current count, so "0.#0" asks for two decimals.
    MoneySection sec;
    sec.showsNumber = false;
    sec.zeroWhenNoDigits = true;
    bool seenPlaceholder = false;
    bool afterPoint = false;
    bool done = false;
    QChar quote;
    for (const QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenPlaceholder ? sec.suffix : sec.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        const bool placeholder = c == u'#' || c == u'0' || c == u',' || c == u'.';
        if (placeholder && !done) {
            seenPlaceholder = true;
            sec.showsNumber = sec.showsNumber || c == u'#' || c == u'0';
            if (c == u',') {
                if (!afterPoint) sec.grouping = true;
            } else if (c == u'.') {
                afterPoint = true;
            } else if (afterPoint) {
                ++sec.maxDec;
                if (c == u'0') sec.minDec = sec.maxDec;
            } else if (c == u'0') {
                ++sec.minInt;
            }
            continue;
        }
        // Once text has followed the digits, later '#', '0', ',' and '.' are kept as suffix text.
        if (seenPlaceholder) done = true;
        (seenPlaceholder ? sec.suffix : sec.prefix) += c;
    }
    if (sec.maxDec > 4) sec.maxDec = 4;
    if (sec.minDec > 4) sec.minDec = 4;
    return sec;
}

// "%.2f", "%10.2n", "%d": the printf-like patterns that templates of other
// report tools carry.
std::optional<QString> printfLike(const Number& n, const QString& pattern) {
    // Prefix, '%', a width that is read but ignored, an optional precision, the kind letter, and a
    // suffix. "%10.2n" formats with "#,0.00", "%d" with "0", and "Total %.3f EUR" with "0.000"
    // between its two texts. Without a precision there are 2 decimals, at most 4; no match lets
    // format() fall back to Money.
    static const QRegularExpression re(QStringLiteral("^(.*)%(-?\\d*)(?:\\.(\\d+))?([fFnNdDmM])(.*)$"));
    const auto m = re.match(pattern);
    if (!m.hasMatch()) return {};
    const QChar kind = m.captured(4).at(0).toLower();
    int decimals = m.captured(3).isEmpty() ? 2 : m.captured(3).toInt();
    if (kind == u'd') decimals = 0;
    decimals = std::min(decimals, 4);
    QString body = QStringLiteral("0");
    if (kind == u'n' || kind == u'm') body = QStringLiteral("#,0");
    if (decimals > 0) body += u'.' + QString(decimals, u'0');
    return m.captured(1) + n.format(body) + m.captured(5);
}

}  // namespace

std::optional<Number> Number::fromInt(int64_t units) {
    return exact([&] { return Money::fromInt(units); });
}

// Non-finite values and magnitudes of 9e14 or more are refused first. Fixed notation writes the
// shortest text that reads back as the same double, 0.1 as "0.1", and parse() then rounds any
// decimals past the fourth.
std::optional<Number> Number::fromDouble(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 9e14) return {};
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc()) return {};
    return parse(QString::fromLatin1(buf, res.ptr - buf));
}

// Report data is read more leniently than typed money: grouping commas
// anywhere in the whole part, digits of any script, at most 18 whole digits.
// The text is brought to the plain form Money reads, and Money gives the
// value, so decimals past the fourth round as everywhere else: halves to the
// even neighbour.
std::optional<Number> Number::parse(const QString& input) {
    // Examples: "1,234.5" becomes "1234.5", ".5" becomes "0.5", "-.5" becomes "-0.5" and "5."
    // becomes "5". A comma after the point, any other trailing character, no digit at all, or more
    // than 18 whole digits gives nothing.
    const QString t = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    QString plain = negative ? QStringLiteral("-") : QString();
    int digits = 0;
    for (; i < t.size() && (t[i].isDigit() || t[i] == u','); ++i) {
        if (t[i] == u',') continue;
        // digitValue maps digits of other scripts to their plain ASCII form.
        plain += QChar(u'0' + t[i].digitValue());
        if (++digits > 18) return {};
    }
    int decimals = 0;
    if (i < t.size() && t[i] == u'.') {
        plain += u'.';
        for (++i; i < t.size() && t[i].isDigit(); ++i, ++decimals) plain += QChar(u'0' + t[i].digitValue());
    }
    if (i != t.size() || digits + decimals == 0) return {};
    if (digits == 0) plain.insert(negative ? 1 : 0, u'0');
    if (decimals == 0 && plain.endsWith(u'.')) plain.chop(1);
    return exact([&] { return Money::parse(plain); });
}

std::optional<Number> Number::plus(Number o) const {
    return exact([&] { return money(*this) + money(o); });
}
std::optional<Number> Number::minus(Number o) const {
    return exact([&] { return money(*this) - money(o); });
}
std::optional<Number> Number::times(Number o) const {
    return exact([&] { return money(*this) * money(o); });
}
std::optional<Number> Number::dividedBy(Number o) const {
    // Division by zero is refused before Money is asked.
    if (o.raw_ == 0) return {};
    return exact([&] { return money(*this) / money(o); });
}
std::optional<Number> Number::negated() const {
    return exact([&] { return -money(*this); });
}
std::optional<Number> Number::rounded(int decimals) const {
    // A number already has at most four decimals, so 4 or more returns it as it is; a negative
    // count rounds to whole units.
    if (decimals >= 4) return *this;
    return exact([&] { return money(*this).rounded(std::max(decimals, 0)); });
}

QString Number::format(const QString& pattern) const {
    if (pattern.contains(u'%')) {
        if (auto s = printfLike(*this, pattern)) return *s;
    }
    return money(*this).format(pattern, &readSection);
}

// ---------------------------------------------------------------------------

Value Value::integer(int64_t v) {
    // A null Value when the count does not fit.
    if (auto n = Number::fromInt(v)) return Value(*n);
    return Value();
}

// True counts as 1 and false as 0; text that does not parse, and every other kind, give zero.
Number Value::number() const {
    switch (kind()) {
        case Kind::Number:
            return std::get<Number>(v_);
        case Kind::Bool:
            return Number::fromRaw(std::get<bool>(v_) ? Number::kScale : 0);
        case Kind::Text:
            return Number::parse(std::get<QString>(v_)).value_or(Number());
        default:
            return Number();
    }
}

QString Value::text() const {
    switch (kind()) {
        case Kind::Null:
            return QString();
        case Kind::Number:
            return std::get<Number>(v_).toString();
        case Kind::Text:
            return std::get<QString>(v_);
        case Kind::Date:
            return std::get<QDate>(v_).toString(QStringLiteral("dd/MM/yyyy"));
        case Kind::Time:
            return std::get<QTime>(v_).toString(QStringLiteral("HH:mm:ss"));
        case Kind::DateTime:
            return std::get<QDateTime>(v_).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        case Kind::Bool:
            return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
        case Kind::Blob:
            return QString();
    }
    return QString();
}

QDate Value::date() const {
    if (kind() == Kind::Date) return std::get<QDate>(v_);
    if (kind() == Kind::DateTime) return std::get<QDateTime>(v_).date();
    return QDate();
}

QTime Value::time() const {
    if (kind() == Kind::Time) return std::get<QTime>(v_);
    if (kind() == Kind::DateTime) return std::get<QDateTime>(v_).time();
    return QTime();
}

QDateTime Value::dateTime() const {
    if (kind() == Kind::DateTime) return std::get<QDateTime>(v_);
    if (kind() == Kind::Date) return std::get<QDate>(v_).startOfDay();
    return QDateTime();
}

QByteArray Value::blob() const {
    if (kind() == Kind::Blob) return std::get<QByteArray>(v_);
    if (kind() == Kind::Text) return std::get<QString>(v_).toUtf8();
    return QByteArray();
}

// Blank text and "False" in any case are false; dates, times and blobs are true.
bool Value::truth() const {
    switch (kind()) {
        case Kind::Bool:
            return std::get<bool>(v_);
        case Kind::Number:
            return !std::get<Number>(v_).isZero();
        case Kind::Text: {
            const QString& s = std::get<QString>(v_);
            return !s.trimmed().isEmpty() && s.compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0;
        }
        case Kind::Null:
            return false;
        default:
            return true;
    }
}

// An empty format shows a date or date-time as text() does, while a time always defaults to
// HH:mm:ss.
QString Value::display(const QString& format) const {
    switch (kind()) {
        case Kind::Number:
            return std::get<Number>(v_).format(format);
        case Kind::Date:
            return format.isEmpty() ? text() : std::get<QDate>(v_).toString(format);
        case Kind::Time:
            return std::get<QTime>(v_).toString(format.isEmpty() ? QStringLiteral("HH:mm:ss") : format);
        case Kind::DateTime:
            return format.isEmpty() ? text() : std::get<QDateTime>(v_).toString(format);
        default:
            return text();
    }
}

// Gives nothing when the two cannot be ordered, such as a number against a date or a time against
// a date-time. Null and empty text count as equal to each other.
std::optional<int> Value::compare(const Value& o) const {
    auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    const bool emptyA = isNull() || (isText() && text().isEmpty());
    const bool emptyB = o.isNull() || (o.isText() && o.text().isEmpty());
    if (emptyA && emptyB) return 0;
    // A null sorts before any value that is not empty.
    if (isNull() || o.isNull()) return isNull() ? -1 : 1;

    auto numeric = [](const Value& v) -> std::optional<Number> {
        if (v.kind() == Kind::Number || v.kind() == Kind::Bool) return v.number();
        if (v.kind() == Kind::Text) return Number::parse(v.text());
        return {};
    };
    // When either side is a number or bool, both sides are tried as numbers, so text "10" against
    // the number 9 gives 1. Text that does not parse falls back to comparing texts.
    if (kind() == Kind::Number || o.kind() == Kind::Number || kind() == Kind::Bool ||
        o.kind() == Kind::Bool) {
        const auto a = numeric(*this), b = numeric(o);
        if (a && b) return sign(a->raw(), b->raw());
        if (kind() == Kind::Text || o.kind() == Kind::Text) return sign(text(), o.text());
        return {};
    }
    // Text against text compares by code unit, so "10" sorts before "9".
    if (kind() == Kind::Text && o.kind() == Kind::Text) return sign(text(), o.text());
    // A date is taken at the start of its day, so it equals a date-time at midnight.
    if ((kind() == Kind::Date || kind() == Kind::DateTime) &&
        (o.kind() == Kind::Date || o.kind() == Kind::DateTime))
        return sign(dateTime(), o.dateTime());
    if (kind() == Kind::Time && o.kind() == Kind::Time) return sign(time(), o.time());
    if (kind() == Kind::Text || o.kind() == Kind::Text) return sign(text(), o.text());
    return {};
}

}  // namespace report
