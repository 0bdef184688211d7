#include "platform/report/value.h"

#include <QRegularExpression>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace report {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000};

std::optional<Number> checked(i128 v) {
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min()) return {};
    return Number::fromRaw(int64_t(v));
}

// a / b rounded to the nearest integer, halves to even.
i128 divRoundEven(i128 a, i128 b) {
    if (b < 0) a = -a, b = -b;
    i128 q = a / b;
    i128 r = a % b;
    if (r < 0) r = -r;
    const bool negative = a < 0;
    if (r * 2 > b || (r * 2 == b && (q & 1) != 0)) q += negative ? -1 : 1;
    return q;
}

struct Section {
    QString prefix, suffix;
    bool hasDigits = false;  // a section of literal text only shows no number
    bool grouping = false;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
};

Section parseSection(const QString& s) {
    Section sec;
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
            sec.hasDigits = sec.hasDigits || c == u'#' || c == u'0';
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
        if (seenPlaceholder) done = true;
        (seenPlaceholder ? sec.suffix : sec.prefix) += c;
    }
    if (sec.maxDec > 4) sec.maxDec = 4;
    if (sec.minDec > 4) sec.minDec = 4;
    return sec;
}

u128 roundMagnitude(u128 mag, int decimals) {
    if (decimals >= 4) return mag;
    const u128 step = u128(kPow10[4 - decimals]);
    u128 q = mag / step;
    const u128 r = mag % step;
    if (r * 2 > step || (r * 2 == step && (q & 1) != 0)) ++q;
    return q * step;
}

QString digitsOf(u128 mag, const Section& sec) {
    if (!sec.hasDigits) return QString();
    const u128 whole = mag / Number::kScale;
    const uint64_t frac = uint64_t(mag % Number::kScale);
    QString intText = whole == 0 ? QString() : QString::number(quint64(whole));
    if (intText.size() < sec.minInt) intText = QString(sec.minInt - intText.size(), u'0') + intText;
    if (sec.grouping)
        for (qsizetype pos = intText.size() - 3; pos > 0; pos -= 3) intText.insert(pos, u',');
    QString fracText = QStringLiteral("%1").arg(frac, 4, 10, QChar(u'0'));
    fracText.truncate(sec.maxDec);
    qsizetype keep = fracText.size();
    while (keep > sec.minDec && fracText[keep - 1] == u'0') --keep;
    fracText.truncate(keep);
    if (intText.isEmpty() && fracText.isEmpty()) intText = QStringLiteral("0");
    return fracText.isEmpty() ? intText : intText + u'.' + fracText;
}

QStringList splitSections(const QString& pattern) {
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

// "%.2f", "%10.2n", "%d": the printf-like patterns that templates of other
// report tools carry.
std::optional<QString> printfLike(const Number& n, const QString& pattern) {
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
    return checked(i128(units) * kScale);
}

std::optional<Number> Number::fromDouble(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 9e14) return {};
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc()) return {};
    return parse(QString::fromLatin1(buf, res.ptr - buf));
}

std::optional<Number> Number::parse(const QString& input) {
    const QString t = input.trimmed();
    if (t.isEmpty()) return {};
    int i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    i128 whole = 0;
    int digits = 0;
    for (; i < t.size() && (t[i].isDigit() || t[i] == u','); ++i) {
        if (t[i] == u',') continue;
        whole = whole * 10 + t[i].digitValue();
        if (++digits > 18) return {};
    }
    i128 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        int extra = 0;
        for (; i < t.size() && t[i].isDigit(); ++i) {
            if (fracDigits < 4) {
                frac = frac * 10 + t[i].digitValue();
                ++fracDigits;
            } else if (extra++ == 0) {
                roundUp = t[i].digitValue() >= 5;  // half up beyond four places
            }
        }
    }
    if (i != t.size() || (digits == 0 && fracDigits == 0)) return {};
    while (fracDigits < 4) frac *= 10, ++fracDigits;
    i128 raw = whole * kScale + frac + (roundUp ? 1 : 0);
    if (negative) raw = -raw;
    return checked(raw);
}

std::optional<Number> Number::plus(Number o) const {
    return checked(i128(raw_) + o.raw_);
}
std::optional<Number> Number::minus(Number o) const {
    return checked(i128(raw_) - o.raw_);
}
std::optional<Number> Number::times(Number o) const {
    return checked(divRoundEven(i128(raw_) * o.raw_, kScale));
}
std::optional<Number> Number::dividedBy(Number o) const {
    if (o.raw_ == 0) return {};
    return checked(divRoundEven(i128(raw_) * kScale, o.raw_));
}
std::optional<Number> Number::negated() const {
    return checked(-i128(raw_));
}
std::optional<Number> Number::rounded(int decimals) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    const i128 step = kPow10[4 - decimals];
    return checked(divRoundEven(raw_, step) * step);
}

QString Number::format(const QString& pattern) const {
    const u128 mag = raw_ < 0 ? u128(-i128(raw_)) : u128(raw_);
    if (pattern.isEmpty()) {
        Section exact;
        exact.hasDigits = true;
        exact.minInt = 1;
        exact.maxDec = 4;
        const QString body = digitsOf(mag, exact);
        return raw_ < 0 ? u'-' + body : body;
    }
    if (pattern.contains(u'%')) {
        if (auto s = printfLike(*this, pattern)) return *s;
    }
    const QStringList sections = splitSections(pattern);
    if (raw_ < 0) {
        const bool own = sections.size() > 1 && !sections[1].isEmpty();
        const Section sec = parseSection(sections[own ? 1 : 0]);
        const u128 shown = roundMagnitude(mag, sec.maxDec);
        if (shown != 0) {
            const QString body = sec.prefix + digitsOf(shown, sec) + sec.suffix;
            return own ? body : u'-' + body;
        }
    }
    const Section sec = parseSection(sections[0]);
    const u128 shown = raw_ < 0 ? 0 : roundMagnitude(mag, sec.maxDec);
    if (shown == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        const Section zero = parseSection(sections[2]);
        return zero.prefix + digitsOf(0, zero) + zero.suffix;
    }
    return sec.prefix + digitsOf(shown, sec) + sec.suffix;
}

// ---------------------------------------------------------------------------

Value Value::integer(int64_t v) {
    if (auto n = Number::fromInt(v)) return Value(*n);
    return Value();
}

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

std::optional<int> Value::compare(const Value& o) const {
    auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    const bool emptyA = isNull() || (isText() && text().isEmpty());
    const bool emptyB = o.isNull() || (o.isText() && o.text().isEmpty());
    if (emptyA && emptyB) return 0;
    if (isNull() || o.isNull()) return isNull() ? -1 : 1;

    auto numeric = [](const Value& v) -> std::optional<Number> {
        if (v.kind() == Kind::Number || v.kind() == Kind::Bool) return v.number();
        if (v.kind() == Kind::Text) return Number::parse(v.text());
        return {};
    };
    if (kind() == Kind::Number || o.kind() == Kind::Number || kind() == Kind::Bool ||
        o.kind() == Kind::Bool) {
        const auto a = numeric(*this), b = numeric(o);
        if (a && b) return sign(a->raw(), b->raw());
        if (kind() == Kind::Text || o.kind() == Kind::Text) return sign(text(), o.text());
        return {};
    }
    if (kind() == Kind::Text && o.kind() == Kind::Text) return sign(text(), o.text());
    if ((kind() == Kind::Date || kind() == Kind::DateTime) &&
        (o.kind() == Kind::Date || o.kind() == Kind::DateTime))
        return sign(dateTime(), o.dateTime());
    if (kind() == Kind::Time && o.kind() == Kind::Time) return sign(time(), o.time());
    if (kind() == Kind::Text || o.kind() == Kind::Text) return sign(text(), o.text());
    return {};
}

}  // namespace report
