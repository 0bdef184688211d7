#pragma once
// Exact money and quantities: a value times 10,000 held in 64 bits.
//
// Arithmetic is exact in 1/10,000 units; multiplication and division round
// the result to 4 decimals, halves to the even neighbour. Any result that does
// not fit raises MoneyOverflow instead of wrapping.

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

class MoneyOverflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

class MoneyParseError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// One section of a display pattern, read: what a value shown through it
// looks like.
struct MoneySection {
    QString prefix;                 // literal text before the digits
    QString suffix;                 // literal text after the digits
    bool grouping = false;          // thousands separated by ","
    int minInt = 0;                 // whole digits always shown ('0' before the point)
    int minDec = 0;                 // decimals always shown ('0' after the point)
    int maxDec = 0;                 // decimals at most ('0' and '#' after the point)
    bool showsNumber = true;        // false: the section is literal text only
    bool zeroWhenNoDigits = false;  // a value left with no digit at all shows "0"
};

class Money {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Money() : raw_(0) {}
    // A whole number of units (12 -> 12.0000).
    static Money fromInt(int64_t units);
    // The raw scaled value (125000 -> 12.5000).
    static constexpr Money fromRaw(int64_t raw) { return Money(raw); }
    // A floating value from outside (a DOUBLE PRECISION column, a scale
    // reading); rounded to 4 decimals, halves to even.
    static Money fromDouble(double v);
    // Typed or stored text: "12", "-3.5", "1,234.5678", " 7 ". Grouping commas
    // are allowed; more than 4 decimals round half to even. Throws
    // MoneyParseError on anything else (empty text included).
    static Money parse(const QString& text);
    // As parse(), but gives `fallback` instead of throwing.
    static Money parseOr(const QString& text, Money fallback = Money());
    // As parse(), but gives nothing for a text that is no number or does
    // not fit.
    static std::optional<Money> tryParse(const QString& text);

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const;  // for display maths only, never for storage
    // Whole part after rounding half to even (12.5 -> 12, 13.5 -> 14).
    int64_t roundToInt() const;
    // Rounded to `decimals` places (0..4), halves to even.
    Money rounded(int decimals) const;
    // Rounded to the nearest multiple of `step` (> 0), halves to even.
    Money roundedToMultiple(Money step) const;
    Money abs() const;
    bool isZero() const { return raw_ == 0; }
    bool isNegative() const { return raw_ < 0; }

    // Format with a display pattern such as "#,0.00;-#,0.00", "0.00",
    // "#,0;-#,0" or "0.000": an optional grouping comma, the number of
    // decimals after the point, an optional second section for negatives.
    // A figure shown with fewer decimals rounds halves away from zero, as a
    // calculator shows it (545.0450 shows 545.05); the value keeps its own.
    QString format(const QString& pattern) const;
    // Reads the text of one section into its parts.
    using SectionReader = MoneySection (*)(const QString& section);
    // As format(), for pattern languages that write a section differently:
    // the pattern is still split at ';' outside quotes into sections for
    // positive, negative and zero values, chosen as format() chooses them,
    // and `read` tells what each section shows.
    QString format(const QString& pattern, SectionReader read) const;
    QString toString() const;       // "#,0.00;-#,0.00"
    QString toPlainString() const;  // "0.00"
    QString toExactString() const;  // every significant decimal: "12.5", "-0.0001", "3"

    Money operator-() const;
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator*(Money o) const;  // rounded to 4 decimals, halves to even
    Money operator/(Money o) const;  // rounded to 4 decimals; throws std::domain_error on 0
    Money operator*(int64_t n) const;
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    Money& operator*=(Money o) { return *this = *this * o; }

    friend constexpr bool operator==(Money a, Money b) { return a.raw_ == b.raw_; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.raw_ <=> b.raw_; }

private:
    constexpr explicit Money(int64_t raw) : raw_(raw) {}
    int64_t raw_ = 0;
};

// Literal helper for tests and constants: M("12.50").
inline Money M(const char* text) {
    return Money::parse(QString::fromLatin1(text));
}
