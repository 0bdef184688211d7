/*
 * Parses a filter text into a tree of nodes and then tests records against that tree. The parser
 * is recursive descent: "or" binds looser than "and", and "not" and parentheses sit at the unary
 * level. Each leaf compares a field with a quoted text or a numeric literal, or tests it for null.
 * matches() gets a lookup from field name to Value and a case-insensitivity flag, and passes both
 * down the tree. Syntax errors throw std::invalid_argument with a 1-based position.
 */
#include "data/filterexpr.h"

#include <stdexcept>
#include <vector>

namespace db {
namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, IsNull, IsNotNull };

struct Node : FilterExpr {};

// Evaluation short-circuits, and the loops that build these nodes make chains left-associative: "a
// or b or c" becomes ((a or b) or c).
struct AndOr : Node {
    bool isAnd;
    std::shared_ptr<const FilterExpr> a, b;
    AndOr(bool and_, std::shared_ptr<const FilterExpr> l, std::shared_ptr<const FilterExpr> r)
        : isAnd(and_), a(std::move(l)), b(std::move(r)) {}
    bool matches(const std::function<Value(const QString&)>& f, bool ci) const override {
        return isAnd ? (a->matches(f, ci) && b->matches(f, ci)) : (a->matches(f, ci) || b->matches(f, ci));
    }
};

struct Not : Node {
    std::shared_ptr<const FilterExpr> a;
    explicit Not(std::shared_ptr<const FilterExpr> x) : a(std::move(x)) {}
    bool matches(const std::function<Value(const QString&)>& f, bool ci) const override {
        return !a->matches(f, ci);
    }
};

// An empty text counts as null for IS NULL and IS NOT NULL. A quoted literal compares string
// forms, so a numeric field against '5' is a text comparison. Only "=" gives a trailing * its
// prefix meaning: name = 'Sm*' matches "Smith".
struct Compare : Node {
    QString field;
    Op op;
    Value literal;
    bool isText = false;
    bool matches(const std::function<Value(const QString&)>& f, bool ci) const override {
        const Value v = f(field);
        if (op == Op::IsNull) return v.isNull() || (v.type() == Type::Text && v.toString().isEmpty());
        if (op == Op::IsNotNull) return !(v.isNull() || (v.type() == Type::Text && v.toString().isEmpty()));
        int c;
        if (isText) {
            QString s = v.toString();
            QString lit = literal.toString();
            const auto cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (op == Op::Eq && lit.endsWith(u'*')) return s.startsWith(lit.chopped(1), cs);
            c = QString::compare(s, lit, cs);
        } else {
            // A null field against a numeric literal matches only "<>" and "!="; every other
            // operator is false.
            if (v.isNull()) return op == Op::Ne;
            // Value::compare matches across Int, Money and Double, so a Double field of 2.5 equals
            // the literal 2.5.
            c = v.compare(literal);
        }
        switch (op) {
            case Op::Eq:
                return c == 0;
            case Op::Ne:
                return c != 0;
            case Op::Lt:
                return c < 0;
            case Op::Gt:
                return c > 0;
            case Op::Le:
                return c <= 0;
            case Op::Ge:
                return c >= 0;
            default:
                return false;
        }
    }
};

class Parser {
public:
    explicit Parser(const QString& t) : s(t) {}

    std::shared_ptr<const FilterExpr> run() {
        auto e = orExpr();
        skip();
        if (i < s.size()) fail(QStringLiteral("unexpected text"));
        return e;
    }

private:
    // This holds a reference, so a Parser must not outlive the text it reads; parse() uses it only
    // within the call.
    const QString& s;
    int i = 0;

    [[noreturn]] void fail(const QString& what) const {
        throw std::invalid_argument(
            QStringLiteral("Bad filter \"%1\": %2 at position %3").arg(s, what).arg(i + 1).toStdString());
    }
    void skip() {
        while (i < s.size() && s[i].isSpace()) ++i;
    }
    // The keyword must not run into a letter, digit or underscore, so the field "notes" is not
    // read as "not". Whitespace is skipped even when the match fails.
    bool keyword(const char* kw) {
        skip();
        const QString k = QString::fromLatin1(kw);
        if (s.mid(i, k.size()).compare(k, Qt::CaseInsensitive) != 0) return false;
        const int end = i + k.size();
        if (end < s.size() && (s[end].isLetterOrNumber() || s[end] == u'_')) return false;
        i = end;
        return true;
    }
    std::shared_ptr<const FilterExpr> orExpr() {
        auto l = andExpr();
        while (keyword("or")) l = std::make_shared<AndOr>(false, l, andExpr());
        return l;
    }
    std::shared_ptr<const FilterExpr> andExpr() {
        auto l = unary();
        while (keyword("and")) l = std::make_shared<AndOr>(true, l, unary());
        return l;
    }
    std::shared_ptr<const FilterExpr> unary() {
        if (keyword("not")) return std::make_shared<Not>(unary());
        skip();
        if (i < s.size() && s[i] == u'(') {
            ++i;
            auto e = orExpr();
            skip();
            if (i >= s.size() || s[i] != u')') fail(QStringLiteral("missing )"));
            ++i;
            return e;
        }
        return comparison();
    }
    // A name in quotes or brackets ends at the first matching closer and has no escape for it. A
    // bare name takes letters, digits, _, $ and dots.
    QString name() {
        skip();
        if (i < s.size() && (s[i] == u'"' || s[i] == u'[')) {
            const QChar close = s[i] == u'"' ? u'"' : u']';
            const int end = s.indexOf(close, i + 1);
            if (end < 0) fail(QStringLiteral("unclosed name"));
            QString n = s.mid(i + 1, end - i - 1);
            i = end + 1;
            return n;
        }
        const int start = i;
        while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'_' || s[i] == u'$' || s[i] == u'.')) ++i;
        if (i == start) fail(QStringLiteral("field name expected"));
        return s.mid(start, i - start);
    }
    std::shared_ptr<const FilterExpr> comparison() {
        auto c = std::make_shared<Compare>();
        c->field = name();
        if (keyword("is")) {
            const bool neg = keyword("not");
            if (!keyword("null")) fail(QStringLiteral("NULL expected"));
            c->op = neg ? Op::IsNotNull : Op::IsNull;
            return c;
        }
        skip();
        // Two-character operators come before one-character ones, so "<=" is not read as "<"
        // followed by "=".
        static const std::vector<std::pair<QString, Op>> ops = {
            {QStringLiteral("<>"), Op::Ne}, {QStringLiteral("!="), Op::Ne}, {QStringLiteral("<="), Op::Le},
            {QStringLiteral(">="), Op::Ge}, {QStringLiteral("="), Op::Eq},  {QStringLiteral("<"), Op::Lt},
            {QStringLiteral(">"), Op::Gt}};
        bool found = false;
        for (const auto& [text, op] : ops) {
            if (s.mid(i, text.size()) == text) {
                c->op = op;
                i += text.size();
                found = true;
                break;
            }
        }
        if (!found) fail(QStringLiteral("comparison expected"));
        skip();
        // Two quotes in a row stand for one: 'O''Brien' gives O'Brien.
        if (i < s.size() && s[i] == u'\'') {
            QString lit;
            ++i;
            for (;;) {
                if (i >= s.size()) fail(QStringLiteral("unclosed text"));
                if (s[i] == u'\'') {
                    if (i + 1 < s.size() && s[i + 1] == u'\'') {
                        lit += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                lit += s[i++];
            }
            c->literal = Value(lit);
            c->isText = true;
        } else {
            // A numeric literal takes an optional sign, then digits and dots, and is read by
            // Money::parse. Text such as "x = 5e3" therefore stops at "e", and run() then fails
            // with "unexpected text".
            const int start = i;
            if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
            while (i < s.size() && (s[i].isDigit() || s[i] == u'.')) ++i;
            if (i == start) fail(QStringLiteral("value expected"));
            c->literal = Value(Money::parse(s.mid(start, i - start)));
        }
        return c;
    }
};

}  // namespace

// The whole text must parse, so trailing input is an error.
std::shared_ptr<const FilterExpr> FilterExpr::parse(const QString& text) {
    return Parser(text).run();
}

}  // namespace db
