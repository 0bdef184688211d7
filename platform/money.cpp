/*
 * Implements Money as a signed 64-bit count of 1/10,000 units, with arithmetic, rounding, parsing
 * and pattern formatting. Products, quotients and roundings are computed in 128 bits and checked
 * back into 64, throwing MoneyOverflow when they do not fit. Typed text and doubles both go
 * through parseDecimal, which rounds past the fourth decimal. A double is first printed as its
 * shortest fixed text. Formatting splits a pattern into positive, negative and zero sections,
 * reads each into a MoneySection, and renders the rounded magnitude with digitsOf.
 */
#include "platform/money.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

[[noreturn]] void overflow(const char* what) {
    throw MoneyOverflow(std::string("Money overflow in ") + what);
}

// Narrows a 128-bit result, throwing when it lies outside int64.
int64_t checked(i128 v, const char* what) {
    if (v > kMax || v < kMin) overflow(what);
    return int64_t(v);
}

// num / den rounded to the nearest integer, halves to the even neighbour.
i128 divRoundEven(i128 num, i128 den) {
    // C++ division truncates toward zero, so r has the sign of num. Examples: 25/10 gives q=2,
    // r=5, a tie with even q, so the result stays 2; 35/10 gives 4; -35/10 gives q=-3, odd, so -4.
    i128 q = num / den;
    i128 r = num % den;
    if (r == 0) return q;
    // The magnitudes are unsigned 128-bit, so doubling the remainder cannot overflow.
    const u128 twiceRem = u128(r < 0 ? -r : r) * 2;
    const u128 absDen = u128(den < 0 ? -den : den);
    // The step moves away from zero, toward the sign of the true quotient.
    if (twiceRem > absDen || (twiceRem == absDen && (q & 1) != 0)) q += ((num < 0) != (den < 0)) ? -1 : 1;
    return q;
}

// Magnitude of a raw value, safe for INT64_MIN.
uint64_t magnitude(int64_t raw) {
    // Wrapping subtraction gives 2^63 for INT64_MIN, which negating an int64 cannot.
    return raw < 0 ? 0 - uint64_t(raw) : uint64_t(raw);
}

constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000};

enum class ParseStatus { Ok, Bad, Overflow };

// Reads a decimal number: optional sign, digits with optional grouping commas
// (a first group of one to three digits, then groups of exactly three), an
// optional point and decimals. Decimals past the fourth round half to even.
ParseStatus parseDecimal(std::string_view s, int64_t& out) {
    size_t i = 0;
    const size_t n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';

    // Anything above 2^63 units of 1/10,000 overflows; keep reading to tell bad text from big numbers.
    constexpr u128 kCap = u128(1) << 64;
    u128 whole = 0;
    bool big = false;
    int digits = 0;
    int groupLen = 0;
    bool grouped = false;
    for (; i < n && ((s[i] >= '0' && s[i] <= '9') || s[i] == ','); ++i) {
        if (s[i] == ',') {
            // A comma is bad at the start, after a first group longer than three, or after a later
            // group of other than three digits: "1,234,567" passes, "1234,567" and ",12" fail.
            if (groupLen == 0 || (grouped && groupLen != 3) || (!grouped && groupLen > 3))
                return ParseStatus::Bad;
            grouped = true;
            groupLen = 0;
            continue;
        }
        ++digits;
        ++groupLen;
        if (!big) {
            whole = whole * 10 + u128(s[i] - '0');
            if (whole >= kCap) big = true;
        }
    }
    // The last group must have three digits too, so "12,34" fails.
    if (grouped && groupLen != 3) return ParseStatus::Bad;

    uint64_t frac = 0;
    int fracDigits = 0;
    int roundDigit = 0;   // the fifth decimal
    bool sticky = false;  // any non-zero decimal after the fifth
    // Only four decimals are kept in frac; the fifth and the rest only decide the rounding.
    if (i < n && s[i] == '.') {
        for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
            const int d = s[i] - '0';
            if (fracDigits < 4)
                frac = frac * 10 + uint64_t(d);
            else if (fracDigits == 4)
                roundDigit = d;
            else if (d != 0)
                sticky = true;
            ++fracDigits;
        }
    }
    // Trailing text, or no digit at all ("", "-", "."), makes the text bad even when it is too
    // big. Overflow is reported only for well-formed text.
    if (i != n || digits + fracDigits == 0) return ParseStatus::Bad;
    if (big) return ParseStatus::Overflow;

    // Pads the decimals to four: "1.5" gives frac 5, then 5000.
    for (int k = std::min(fracDigits, 4); k < 4; ++k) frac *= 10;
    u128 mag = whole * Money::kScale + frac;
    // Half to even on the last kept digit: 0.12345 gives 0.1234, 0.12355 gives 0.1236, and
    // 0.123451 gives 0.1235.
    if (roundDigit > 5 || (roundDigit == 5 && (sticky || (mag & 1) != 0))) ++mag;

    // A negative value may reach 2^63, the magnitude of INT64_MIN; a positive one stops at
    // INT64_MAX.
    const u128 limit = negative ? u128(1) << 63 : u128(kMax);
    if (mag > limit) return ParseStatus::Overflow;
    out = negative ? int64_t(-i128(mag)) : int64_t(mag);
    return ParseStatus::Ok;
}

ParseStatus parseText(const QString& text, int64_t& out) {
    const QByteArray latin = text.trimmed().toLatin1();  // characters outside Latin-1 become '?' and fail
    return parseDecimal(std::string_view(latin.constData(), size_t(latin.size())), out);
}

// Money's own reading of a section: quoted or plain literal text around
// '0' and '#' placeholders, ',' for grouping and '.' for the point.
MoneySection readSection(const QString& text) {
    MoneySection sec;
    bool seenPlaceholder = false;
    bool afterPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Quoted text is literal up to the matching quote; an unclosed quote takes the rest of the
        // section. A literal before the first placeholder, comma or point goes to the prefix, and
        // after it to the suffix.
        if (c == u'"' || c == u'\'') {
            const qsizetype end = text.indexOf(c, i + 1);
            const QString literal = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            (seenPlaceholder ? sec.suffix : sec.prefix) += literal;
            if (end < 0) break;
            i = end;
        } else if (c == u'0' || c == u'#') {
            seenPlaceholder = true;
            if (afterPoint) {
                ++sec.maxDec;
                // minDec reaches up to the last '0' after the point: "0.0#" gives maxDec 2 and
                // minDec 1, while "0.#0" gives 2 and 2.
                if (c == u'0') sec.minDec = sec.maxDec;
            } else if (c == u'0') {
                // A '#' before the point adds nothing; only '0' raises the minimum count of whole
                // digits.
                ++sec.minInt;
            }
        } else if (c == u',') {
            seenPlaceholder = true;
            sec.grouping = true;
        } else if (c == u'.') {
            seenPlaceholder = true;
            afterPoint = true;
        } else {
            (seenPlaceholder ? sec.suffix : sec.prefix) += c;
        }
    }
    return sec;
}

// Rounds a magnitude to `decimals` (halves to even) and gives it back still scaled by 10,000.
u128 roundMagnitude(uint64_t mag, int decimals) {
    // Four or more decimals keep every stored digit.
    if (decimals >= 4) return mag;
    const u128 step = kPow10[4 - decimals];
    u128 q = mag / step;
    const u128 r = mag % step;
    // With two decimals the step is 100: 12345 gives q 123 and r 45, so 12300, while 12350 gives
    // 12400.
    if (r * 2 >= step) ++q;  // halves away from zero, as a calculator shows them
    return q * step;
}

QString digitsOf(u128 mag, int decimals, const MoneySection& sec) {
    // A section whose showsNumber is false gives no digits, only its prefix and suffix.
    if (!sec.showsNumber) return QString();
    const u128 whole = mag / Money::kScale;
    const uint64_t frac = uint64_t(mag % Money::kScale);

    // A zero whole part gives no digits unless minInt asks for some: 0.5 shows as ".50" with
    // "#.00" and as "0.50" with "0.00".
    QString intText = whole == 0 ? QString() : QString::number(quint64(whole));
    if (intText.size() < sec.minInt) intText = QString(sec.minInt - intText.size(), u'0') + intText;
    if (sec.grouping)
        for (qsizetype pos = intText.size() - 3; pos > 0; pos -= 3) intText.insert(pos, u',');

    // The four stored decimals, zero-padded, are then cut to the shown count or padded with zeros
    // past four.
    QString fracText = QStringLiteral("%1").arg(frac, 4, 10, QChar(u'0'));
    if (decimals < 4)
        fracText.truncate(decimals);
    else
        fracText += QString(decimals - 4, u'0');
    qsizetype keep = fracText.size();
    while (keep > sec.minDec && fracText[keep - 1] == u'0') --keep;
    fracText.truncate(keep);

    // zeroWhenNoDigits shows "0" for a value that would otherwise render no digits at all.
    if (sec.zeroWhenNoDigits && intText.isEmpty() && fracText.isEmpty()) intText = QStringLiteral("0");
    return fracText.isEmpty() ? intText : intText + u'.' + fracText;
}

}  // namespace

Money Money::fromInt(int64_t units) {
    return Money(checked(i128(units) * kScale, "fromInt"));
}

Money Money::fromDouble(double v) {
    if (std::isnan(v)) throw MoneyParseError("Money from a value that is not a number");
    // Magnitudes of 1e15 and up are refused before printing; those between the int64 limit (about
    // 9.22e14 units) and 1e15 come back as Overflow from parseDecimal.
    if (std::isinf(v) || std::fabs(v) >= 1e15) overflow("fromDouble");
    // The shortest decimal text that reads back as `v` (0.1 -> "0.1"), rounded from there.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc()) throw MoneyParseError("Money from an unprintable value");
    int64_t raw = 0;
    // The double's text is rounded like typed text: 0.00005 gives 0, and 0.00015 gives 0.0002.
    switch (parseDecimal(std::string_view(buf, size_t(res.ptr - buf)), raw)) {
        case ParseStatus::Ok:
            return Money(raw);
        case ParseStatus::Overflow:
            // overflow never returns, so this case does not fall into Bad.
            overflow("fromDouble");
        case ParseStatus::Bad:
            break;
    }
    throw MoneyParseError("Money from an unreadable value");
}

Money Money::parse(const QString& text) {
    int64_t raw = 0;
    switch (parseText(text, raw)) {
        case ParseStatus::Ok:
            return Money(raw);
        case ParseStatus::Overflow:
            overflow("parse");
        case ParseStatus::Bad:
            break;
    }
    throw MoneyParseError("Not a number: \"" + text.toStdString() + "\"");
}

// Bad and oversized text both give the fallback here, and nullopt in tryParse; only parse tells
// them apart.
Money Money::parseOr(const QString& text, Money fallback) {
    int64_t raw = 0;
    return parseText(text, raw) == ParseStatus::Ok ? Money(raw) : fallback;
}

std::optional<Money> Money::tryParse(const QString& text) {
    int64_t raw = 0;
    if (parseText(text, raw) != ParseStatus::Ok) return std::nullopt;
    return Money(raw);
}

double Money::toDouble() const {
    // Exact only while raw fits the 53-bit mantissa of a double.
    return double(raw_) / double(kScale);
}

int64_t Money::roundToInt() const {
    // Half to even on whole units: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
    return int64_t(divRoundEven(raw_, kScale));
}

Money Money::rounded(int decimals) const {
    if (decimals < 0) throw std::domain_error("Money::rounded: negative decimals");
    if (decimals >= 4) return *this;
    const i128 step = i128(kPow10[4 - decimals]);
    // Rounding up near the int64 limit can leave the range, so the product is checked.
    return Money(checked(divRoundEven(raw_, step) * step, "rounded"));
}

Money Money::roundedToMultiple(Money step) const {
    if (step.raw_ <= 0) throw std::domain_error("Money::roundedToMultiple: the step must be positive");
    // With a step of 0.05 (raw 500), 1.2375 gives 24.75 steps, rounded to 25, which is 1.25.
    return Money(checked(divRoundEven(raw_, step.raw_) * step.raw_, "roundedToMultiple"));
}

Money Money::abs() const {
    // INT64_MIN throws through operator-.
    return raw_ < 0 ? -*this : *this;
}

QString Money::format(const QString& pattern) const {
    return format(pattern, &readSection);
}

QString Money::format(const QString& pattern, SectionReader read) const {
    // An empty pattern gives the exact text with every stored decimal.
    if (pattern.isEmpty()) return toExactString();

    // Split into sections at ';' outside quoted literals.
    QStringList sections{QString()};
    // A ';' inside quotes stays part of its section.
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

    const uint64_t mag = magnitude(raw_);
    if (raw_ < 0) {
        // The negative section is used only when it is present and not empty; otherwise the first
        // section is used with a '-' in front.
        const bool ownSection = sections.size() > 1 && !sections[1].isEmpty();
        const MoneySection sec = read(sections[ownSection ? 1 : 0]);
        const u128 shown = roundMagnitude(mag, sec.maxDec);
        if (shown != 0) {
            const QString body = sec.prefix + digitsOf(shown, sec.maxDec, sec) + sec.suffix;
            return ownSection ? body : u'-' + body;
        }
        // Rounds to zero: shown as zero, without a sign.
    }
    const MoneySection sec = read(sections[0]);
    // A negative that rounds to zero arrives here and shows as zero in the positive or zero
    // section.
    const u128 shown = raw_ < 0 ? 0 : roundMagnitude(mag, sec.maxDec);
    // A non-empty third section replaces the positive one whenever the shown value is zero.
    if (shown == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        const MoneySection zero = read(sections[2]);
        return zero.prefix + digitsOf(0, zero.maxDec, zero) + zero.suffix;
    }
    return sec.prefix + digitsOf(shown, sec.maxDec, sec) + sec.suffix;
}

QString Money::toString() const {
    // Grouped, with two decimals: -1234.5 gives "-1,234.50".
    return format(QStringLiteral("#,0.00;-#,0.00"));
}

QString Money::toPlainString() const {
    return format(QStringLiteral("0.00"));
}

QString Money::toExactString() const {
    const uint64_t mag = magnitude(raw_);
    // Whole units, then the stored decimals without trailing zeros: raw 12500 gives "1.25" and raw
    // -10000 gives "-1".
    QString text = QString::number(quint64(mag / kScale));
    if (const uint64_t frac = mag % kScale) {
        QString digits = QStringLiteral("%1").arg(frac, 4, 10, QChar(u'0'));
        while (digits.endsWith(u'0')) digits.chop(1);
        text += u'.' + digits;
    }
    return raw_ < 0 ? u'-' + text : text;
}

Money Money::operator-() const {
    // INT64_MIN has no positive counterpart in int64.
    if (raw_ == kMin) overflow("negation");
    return Money(-raw_);
}

Money Money::operator+(Money o) const {
    int64_t r;
    // The builtin reports the wrap instead of letting signed overflow happen.
    if (__builtin_add_overflow(raw_, o.raw_, &r)) overflow("addition");
    return Money(r);
}

Money Money::operator-(Money o) const {
    int64_t r;
    if (__builtin_sub_overflow(raw_, o.raw_, &r)) overflow("subtraction");
    return Money(r);
}

Money Money::operator*(Money o) const {
    // Both raw values carry the scale, so the product is divided by it once: 1.5 × 2 gives 15000 ×
    // 20000 / 10000 = 30000, with any fifth decimal rounded half to even.
    return Money(checked(divRoundEven(i128(raw_) * o.raw_, kScale), "multiplication"));
}

Money Money::operator/(Money o) const {
    if (o.raw_ == 0) throw std::domain_error("Money division by zero");
    // The dividend is scaled first so the quotient keeps four decimals: 1/3 gives 10000 × 10000 /
    // 30000 = 3333.33, which rounds to 3333, that is 0.3333.
    return Money(checked(divRoundEven(i128(raw_) * kScale, o.raw_), "division"));
}

Money Money::operator*(int64_t n) const {
    // An integer factor carries no scale, so the 128-bit product is only checked back into int64.
    return Money(checked(i128(raw_) * n, "multiplication"));
}
