#pragma once
// Values seen by report templates: exact decimal numbers, texts, dates and
// times, truth values and pictures. The engine keeps its own types so that it
// stands apart from the till's data layer; the host converts its values on
// the way in.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <compare>
#include <cstdint>
#include <optional>
#include <variant>

namespace report {

// A decimal number with four places held as an integer (12.5 -> 125000).
// Arithmetic is exact; products and quotients round to four places, halves
// to even. A result that does not fit gives nothing instead of wrapping.
// The sums, roundings and display are Money's (platform/money.h); what is
// the report's own is the lenient reading of data and of patterns.
class Number {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Number() = default;
    static constexpr Number fromRaw(int64_t raw) {
        Number n;
        n.raw_ = raw;
        return n;
    }
    static std::optional<Number> fromInt(int64_t units);
    static std::optional<Number> fromDouble(double v);
    // "12", "-3.5", "1,234.5678", " 7 "; nothing for anything else.
    static std::optional<Number> parse(const QString& text);

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / double(kScale); }
    bool isZero() const { return raw_ == 0; }
    bool isNegative() const { return raw_ < 0; }

    std::optional<Number> plus(Number o) const;
    std::optional<Number> minus(Number o) const;
    std::optional<Number> times(Number o) const;
    std::optional<Number> dividedBy(Number o) const;  // nothing for a zero divisor
    std::optional<Number> negated() const;
    std::optional<Number> rounded(int decimals) const;  // halves to even

    // Display patterns: "#,0.00;-#,0.00", "0.00", "#,0", "0.##", with an
    // optional section for negatives and one for zero, literal text before
    // and after ("0.00 $"); also printf-like "%.2f" and "%.2n" (grouped).
    // An empty pattern gives every significant decimal ("12.5", "3").
    QString format(const QString& pattern) const;
    QString toString() const { return format(QString()); }

    friend constexpr bool operator==(Number a, Number b) { return a.raw_ == b.raw_; }
    friend constexpr auto operator<=>(Number a, Number b) { return a.raw_ <=> b.raw_; }

private:
    int64_t raw_ = 0;
};

class Value {
public:
    enum class Kind { Null, Number, Text, Date, Time, DateTime, Bool, Blob };

    Value() = default;
    Value(Number n) : v_(n) {}
    Value(const QString& s) : v_(s) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    Value(const QDate& d) : v_(d) {}
    Value(const QTime& t) : v_(t) {}
    Value(const QDateTime& t) : v_(t) {}
    Value(bool b) : v_(b) {}
    Value(const QByteArray& b) : v_(b) {}
    static Value integer(int64_t v);

    Kind kind() const { return Kind(v_.index()); }
    bool isNull() const { return v_.index() == 0; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isText() const { return kind() == Kind::Text; }

    Number number() const;  // 0 unless a number, a truth value or numeric text
    QString text() const;   // raw text, numbers exact, dates dd/MM/yyyy
    QDate date() const;
    QTime time() const;
    QDateTime dateTime() const;
    QByteArray blob() const;
    bool truth() const;  // true, a non-zero number, a non-empty text other than "False"

    // The value as a report shows it. Numbers use `format` (see
    // Number::format); dates, times and moments take a Qt date/time pattern
    // ("dd/MM/yyyy", "HH:mm"), by default dd/MM/yyyy, HH:mm:ss and both.
    QString display(const QString& format = {}) const;

    // Ordering for comparisons: numbers by value (numeric text too), texts
    // exactly, dates by value; nothing when the two cannot be compared.
    // Null equals null and an empty text.
    std::optional<int> compare(const Value& o) const;

private:
    std::variant<std::monostate, Number, QString, QDate, QTime, QDateTime, bool, QByteArray> v_;
};

}  // namespace report
