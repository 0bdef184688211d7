#pragma once
// One typed database value, as it travels between the database layer, the
// datasets and the screens. Money-like columns (NUMERIC with a scale) travel
// as Money, never as double.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <variant>

#include "data/money.h"

namespace db {

enum class Type { Null, Int, Money, Double, Text, Date, Time, Timestamp, Blob };

class Value {
public:
    Value() = default;
    Value(int v) : v_(int64_t(v)) {}
    Value(int64_t v) : v_(v) {}
    Value(Money v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(const QString& v) : v_(v) {}
    Value(const char* v) : v_(QString::fromUtf8(v)) {}
    Value(const QDate& v) : v_(v) {}
    Value(const QTime& v) : v_(v) {}
    Value(const QDateTime& v) : v_(v) {}
    Value(const QByteArray& v) : v_(v) {}

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    // Conversions never throw: a null or unconvertible value gives 0, an
    // empty text, or an invalid date. A number too large for money gives 0
    // and a warning in the log.
    int64_t toInt() const;
    Money toMoney() const;
    double toDouble() const;
    QString toString() const;  // money as exact decimals, dates as dd/MM/yyyy
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;
    QByteArray toBlob() const;
    bool toBool() const;       // true for a non-zero number or text "True"

    // Strict equality of type and content (null == null).
    bool operator==(const Value& o) const { return v_ == o.v_; }
    // Compares as the column would: numbers by value across Int/Money/Double,
    // texts exactly, dates by value; null sorts first.
    int compare(const Value& o) const;

private:
    std::variant<std::monostate, int64_t, Money, double, QString, QDate, QTime, QDateTime, QByteArray> v_;
};

}  // namespace db
