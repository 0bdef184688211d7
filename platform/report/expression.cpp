/*
 * Parses the bracketed expressions of report templates and evaluates them against an EvalContext.
 * tokenize turns the text into tokens, and Parser turns those tokens into a tree of immutable
 * Expression nodes shared through shared_ptr, descending one precedence level at a time. Nodes
 * read datasets, rows and variables only through the context; SUM and LOOKUP move a dataset's row
 * and then restore it. Syntax errors are thrown as ParseError and come back from Expression::parse
 * as a null result with a message, while evaluation problems go to warn and yield an empty Value.
 * TextTemplate splits its source once into literal and expression parts, and its render and value
 * methods then evaluate those parts.
 */
#include "platform/report/expression.h"

#include <QDateTime>
#include <functional>
#include <stdexcept>

#include "platform/report/datasource.h"

namespace report {

namespace {

// --- tokens -------------------------------------------------------------------

enum class Tok { End, Number, Text, Quoted, Ident, Op };

// For Text and Quoted tokens, text holds the content without its quotes and with doubled quotes
// collapsed. For Op tokens it holds the operator, with "!=" already turned into "<>".
struct Token {
    Tok kind = Tok::End;
    QString text;
};

// Raised only while tokenizing or parsing; Expression::parse catches it and turns it into the
// error text.
class ParseError : public std::runtime_error {
public:
    explicit ParseError(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// Scans the text once, and a successful scan ends with one End token that Parser::take relies on.
// For example, "a.B >= 2" gives Ident a, Op ".", Ident B, Op ">=", Number 2, End.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Takes every following digit and dot, so "1.2.3" becomes one token that Number::parse in
        // parsePrimary accepts or rejects. In "t.5" the ".5" becomes a Number, and the expression
        // then fails as "unexpected '.5'"; a field name like that has to be written t."5".
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == u'.')) ++j;
            out.push_back({Tok::Number, s.mid(i, j - i)});
            i = j;
            continue;
        }
        // Either quote character works here, and a doubled quote inside stands for one quote, so
        // 'it''s' gives it's. Double quotes give a Quoted token, which is a field name after a dot
        // and plain text anywhere else.
        if (c == u'\'' || c == u'"') {
            // 'text' with '' for a quote; "name" likewise.
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += s[j++];
            }
            // Reaching the end of the input inside quotes makes the whole expression fail.
            if (!closed) throw ParseError(QStringLiteral("unclosed quote"));
            out.push_back({c == u'"' ? Tok::Quoted : Tok::Text, text});
            i = j;
            continue;
        }
        // Keywords such as and, or, not, TRUE and NULL are ordinary Ident tokens here; they are
        // recognised later, case-insensitively.
        if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_')) ++j;
            out.push_back({Tok::Ident, s.mid(i, j - i)});
            i = j;
            continue;
        }
        // Two-character operators are checked first, so "<=" is not split into "<" and "=". At the
        // last character, mid gives one character, which matches none of them.
        const QString two = s.mid(i, 2);
        if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=") ||
            two == QLatin1String("!=")) {
            out.push_back({Tok::Op, two == QLatin1String("!=") ? QStringLiteral("<>") : two});
            i += 2;
            continue;
        }
        // A '.' reaching this point has no digit after it, so it separates a dataset from its
        // field.
        if (QStringLiteral("+-*/=<>(),.").contains(c)) {
            out.push_back({Tok::Op, QString(c)});
            ++i;
            continue;
        }
        // Any other character, such as ';' or '&', rejects the whole expression.
        throw ParseError(QStringLiteral("unexpected character '%1'").arg(c));
    }
    out.push_back({Tok::End, {}});
    return out;
}

// --- nodes --------------------------------------------------------------------

using Ptr = std::shared_ptr<const Expression>;

class Literal : public Expression {
public:
    explicit Literal(Value v) : v_(std::move(v)) {}
    Value evaluate(EvalContext&) const override { return v_; }
    void collectDatasets(QStringList&) const override {}

private:
    Value v_;
};

// Asks the context for the dataset and row on every evaluation, so one node yields a different
// value as SUM or LOOKUP moves the row.
class FieldRef : public Expression {
public:
    FieldRef(QString ds, QString field) : ds_(std::move(ds)), field_(std::move(field)) {}
    Value evaluate(EvalContext& ctx) const override {
        DataSet* d = ctx.dataset(ds_);
        if (!d) {
            // An unknown dataset or field warns and gives an empty value, and the report goes on.
            ctx.warn(QStringLiteral("unknown dataset %1").arg(ds_));
            return Value();
        }
        if (!d->hasField(field_)) {
            ctx.warn(QStringLiteral("unknown field %1.\"%2\"").arg(ds_, field_));
            return Value();
        }
        return d->value(field_, ctx.row(d));
    }
    // Only this node supplies a format, so only a template part that is a lone field reference
    // picks up the dataset's display format in render.
    QString fieldFormat(EvalContext& ctx) const override {
        DataSet* d = ctx.dataset(ds_);
        return d ? d->displayFormat(field_) : QString();
    }
    void collectDatasets(QStringList& out) const override {
        // Names are stored lower-cased and without repeats, in the order they are read; SUM and
        // LOOKUP take the first one.
        const QString n = ds_.toLower();
        if (!out.contains(n)) out << n;
    }

private:
    QString ds_, field_;
};

// A bare name: a report variable, or a dataset name given to COUNT().
class Name : public Expression {
public:
    explicit Name(QString n) : name_(std::move(n)) {}
    Value evaluate(EvalContext& ctx) const override {
        // The constants are checked before variables, so no variable named TRUE, FALSE or NULL is
        // reachable. Variables are looked up upper-cased.
        const QString u = name_.toUpper();
        if (u == QLatin1String("TRUE")) return Value(true);
        if (u == QLatin1String("FALSE")) return Value(false);
        if (u == QLatin1String("NULL")) return Value();
        Value v = ctx.variable(u);
        // A null PAGES or LINE passes silently; a null for any other name warns, using the name as
        // written.
        if (v.isNull() && u != QLatin1String("PAGES") && u != QLatin1String("LINE"))
            ctx.warn(QStringLiteral("unknown name %1").arg(name_));
        return v;
    }
    void collectDatasets(QStringList&) const override {}
    const QString& name() const { return name_; }

private:
    QString name_;
};

// Arithmetic on two values: numbers exactly, + joins texts. Null counts as
// 0 next to a number and as "" next to a text.
Value arithmetic(const QString& op, const Value& a, const Value& b) {
    // With a text on either side, '+' joins texts unless the other side is a number or null. So
    // 'A' + 1 gives "A1", '5' + 3 gives "53", and NULL + 'x' gives "x".
    if (op == QLatin1String("+") && (a.isText() || b.isText())) {
        const bool numA = a.isNumber() || a.isNull(), numB = b.isNumber() || b.isNull();
        if (!(numA && numB)) return Value(a.text() + b.text());
    }
    // Two nulls give null, not zero.
    if (a.isNull() && b.isNull()) return Value();
    // Booleans, nulls and texts that parse as numbers all count, so '3' * 2 gives 6 while 'abc' *
    // 2 gives an empty value.
    const auto isNumeric = [](const Value& v) {
        return v.isNull() || v.isNumber() || v.kind() == Value::Kind::Bool ||
               (v.isText() && Number::parse(v.text()).has_value());
    };
    if (!isNumeric(a) || !isNumeric(b)) return Value();
    const Number x = a.number(), y = b.number();
    // r stays empty when the Number operation gives nothing, and the result is then empty.
    std::optional<Number> r;
    if (op == QLatin1String("+")) r = x.plus(y);
    if (op == QLatin1String("-")) r = x.minus(y);
    if (op == QLatin1String("*")) r = x.times(y);
    if (op == QLatin1String("/")) r = x.dividedBy(y);  // nothing for 0
    return r ? Value(*r) : Value();
}

class Binary : public Expression {
public:
    Binary(QString op, Ptr a, Ptr b) : op_(std::move(op)), a_(std::move(a)), b_(std::move(b)) {}
    Value evaluate(EvalContext& ctx) const override {
        // The right side is evaluated only when the left does not decide the result, so its
        // warnings and row moves are skipped.
        if (op_ == QLatin1String("and")) return Value(a_->evaluate(ctx).truth() && b_->evaluate(ctx).truth());
        if (op_ == QLatin1String("or")) return Value(a_->evaluate(ctx).truth() || b_->evaluate(ctx).truth());
        const Value a = a_->evaluate(ctx);
        const Value b = b_->evaluate(ctx);
        if (op_.size() == 1 && QStringLiteral("+-*/").contains(op_)) return arithmetic(op_, a, b);
        // When compare gives nothing, '=' is false, '<>' is true and every ordering is false.
        const std::optional<int> c = a.compare(b);
        if (op_ == QLatin1String("=")) return Value(c && *c == 0);
        if (op_ == QLatin1String("<>")) return Value(!c || *c != 0);
        if (!c) return Value(false);
        if (op_ == QLatin1String("<")) return Value(*c < 0);
        if (op_ == QLatin1String(">")) return Value(*c > 0);
        if (op_ == QLatin1String("<=")) return Value(*c <= 0);
        if (op_ == QLatin1String(">=")) return Value(*c >= 0);
        return Value();
    }
    void collectDatasets(QStringList& out) const override {
        a_->collectDatasets(out);
        b_->collectDatasets(out);
    }

private:
    QString op_;
    Ptr a_, b_;
};

class Unary : public Expression {
public:
    Unary(QString op, Ptr a) : op_(std::move(op)), a_(std::move(a)) {}
    Value evaluate(EvalContext& ctx) const override {
        const Value v = a_->evaluate(ctx);
        if (op_ == QLatin1String("not")) return Value(!v.truth());
        // Unary plus or minus passes a null through unchanged. Minus gives an empty value when
        // negated() returns nothing.
        if (v.isNull()) return Value();
        if (op_ == QLatin1String("+")) return v;
        if (auto r = v.number().negated()) return Value(*r);
        return Value();
    }
    void collectDatasets(QStringList& out) const override { a_->collectDatasets(out); }

private:
    QString op_;
    Ptr a_;
};

class Call : public Expression {
public:
    // The name is upper-cased once, so function names match in any case. Arguments are evaluated
    // only through arg, so IIF evaluates just the branch it picks and NVL stops at the first
    // usable value.
    Call(QString name, std::vector<Ptr> args) : name_(std::move(name).toUpper()), args_(std::move(args)) {}

    Value evaluate(EvalContext& ctx) const override {
        const auto arg = [&](size_t i) { return i < args_.size() ? args_[i]->evaluate(ctx) : Value(); };
        const size_t n = args_.size();
        if (name_ == QLatin1String("IIF") && n == 3) return arg(0).truth() ? arg(1) : arg(2);
        // Empty text is skipped like null, so NVL('', 'x') gives 'x'.
        if ((name_ == QLatin1String("NVL") || name_ == QLatin1String("COALESCE")) && n >= 1) {
            for (size_t i = 0; i < n; ++i) {
                Value v = arg(i);
                if (!v.isNull() && !(v.isText() && v.text().isEmpty())) return v;
            }
            return Value();
        }
        if (name_ == QLatin1String("SUM") && (n == 1 || n == 2)) return sum(ctx);
        if (name_ == QLatin1String("LOOKUP") && n == 3) return lookup(ctx);
        if (name_ == QLatin1String("COUNT") && n == 1) {
            DataSet* d = datasetArgument(ctx, 0);
            return d ? Value::integer(d->rowCount()) : Value();
        }
        if (name_ == QLatin1String("ROUND") && (n == 1 || n == 2)) {
            const Value v = arg(0);
            if (v.isNull()) return Value();
            // The decimals are the raw second argument divided by Number::kScale, so ROUND(x, 2.7)
            // rounds to 2 places.
            const int decimals = n == 2 ? int(arg(1).number().raw() / Number::kScale) : 0;
            if (auto r = v.number().rounded(decimals)) return Value(*r);
            return Value();
        }
        if (name_ == QLatin1String("ABS") && n == 1) {
            const Value v = arg(0);
            if (v.isNull()) return Value();
            const Number x = v.number();
            // Only a negative value is negated, and that negation can give nothing.
            if (!x.isNegative()) return Value(x);
            if (auto r = x.negated()) return Value(*r);
            return Value();
        }
        if (name_ == QLatin1String("UPPER") && n == 1) return Value(arg(0).text().toUpper());
        if (name_ == QLatin1String("LOWER") && n == 1) return Value(arg(0).text().toLower());
        if (name_ == QLatin1String("TRIM") && n == 1) return Value(arg(0).text().trimmed());
        if ((name_ == QLatin1String("LEN") || name_ == QLatin1String("LENGTH")) && n == 1)
            return Value::integer(arg(0).text().size());
        if (name_ == QLatin1String("STR") && n == 1) return Value(arg(0).display());
        if (name_ == QLatin1String("FORMAT") && n == 2) {
            // FORMAT(value, pattern); also FORMAT(pattern, value) as other tools write it.
            Value a = arg(0), b = arg(1);
            // A text first argument with a non-text second is swapped, so FORMAT('#,0.00', x)
            // equals FORMAT(x, '#,0.00'). With two texts, the first is the value.
            if (a.isText() && !b.isText()) std::swap(a, b);
            return Value(a.display(b.text()));
        }
        if (name_ == QLatin1String("COPY") && (n == 2 || n == 3)) {
            const QString s = arg(0).text();
            // Positions count from 1: COPY('abcdef', 2, 3) gives from = 1 and the result "bcd". A
            // start below 1 reads from the beginning, a negative length gives an empty text, and a
            // missing length takes the rest.
            const int from = int(arg(1).number().raw() / Number::kScale) - 1;
            const int len = n == 3 ? int(arg(2).number().raw() / Number::kScale) : int(s.size());
            return Value(s.mid(std::max(from, 0), std::max(len, 0)));
        }
        if (name_ == QLatin1String("LINES") && n == 2) {
            // Each non-blank line of a text after the prefix: a note of
            // several lines keeps its marker on every line.
            QStringList out;
            const QString prefix = arg(1).text();
            // Carriage returns are removed so CRLF notes split cleanly, and blank lines are
            // dropped. LINES('a\n\n b', '- ') gives "- a\n- b".
            for (const QString& line : arg(0).text().split(u'\n')) {
                const QString text = QString(line).remove(u'\r').trimmed();
                if (!text.isEmpty()) out << prefix + text;
            }
            return Value(out.join(u'\n'));
        }
        if ((name_ == QLatin1String("DATE") || name_ == QLatin1String("TIME") ||
             name_ == QLatin1String("NOW")) &&
            n == 0)
            return ctx.variable(name_);
        // Known names called with the wrong number of arguments also end here.
        ctx.warn(QStringLiteral("unknown function %1 with %2 argument(s)").arg(name_).arg(n));
        return Value();
    }

    void collectDatasets(QStringList& out) const override {
        for (const Ptr& a : args_) a->collectDatasets(out);
    }

private:
    // A bare name argument is taken as the dataset's name without being evaluated, so
    // COUNT(frxitems) gives no "unknown name" warning. Any other argument is evaluated, and its
    // text is used as the name.
    DataSet* datasetArgument(EvalContext& ctx, size_t i) const {
        if (i >= args_.size()) return nullptr;
        QString name;
        if (auto* nm = dynamic_cast<const Name*>(args_[i].get()))
            name = nm->name();
        else
            name = args_[i]->evaluate(ctx).text();
        DataSet* d = ctx.dataset(name);
        if (!d) ctx.warn(QStringLiteral("unknown dataset %1").arg(name));
        return d;
    }

    // SUM(expression [, dataset]): the expression over every row of the
    // dataset it reads (or the one named).
    Value sum(EvalContext& ctx) const {
        // With one argument, only the first dataset the expression reads is iterated, so SUM(a.X *
        // b.Y) walks a while b stays on its current row. An expression that reads no field gives
        // an empty value.
        DataSet* d = nullptr;
        if (args_.size() == 2) {
            d = datasetArgument(ctx, 1);
        } else {
            QStringList used;
            args_[0]->collectDatasets(used);
            if (!used.isEmpty()) d = ctx.dataset(used.first());
        }
        if (!d) return Value();
        // The row is saved and restored, so the caller's position is unchanged after the sum.
        const int saved = ctx.row(d);
        // Zero rows give the default Number. Null values are skipped, and once plus gives nothing,
        // the loop stops and the result is empty.
        std::optional<Number> total = Number();
        const int rows = d->rowCount();
        for (int r = 0; r < rows && total; ++r) {
            ctx.setRow(d, r);
            const Value v = args_[0]->evaluate(ctx);
            if (!v.isNull()) total = total->plus(v.number());
        }
        ctx.setRow(d, saved);
        return total ? Value(*total) : Value();
    }

    // LOOKUP(key, dataset.KEYFIELD, dataset.RESULT): RESULT of the first row
    // of the dataset whose KEYFIELD equals the key; empty when none does.
    Value lookup(EvalContext& ctx) const {
        // The key is evaluated once, at the caller's rows, before the dataset starts moving. A
        // null key gives an empty value without scanning.
        const Value key = args_[0]->evaluate(ctx);
        QStringList used;
        args_[1]->collectDatasets(used);
        DataSet* d = used.isEmpty() ? nullptr : ctx.dataset(used.first());
        if (!d || key.isNull()) return Value();
        const int saved = ctx.row(d);
        Value found;
        const int rows = d->rowCount();
        for (int r = 0; r < rows; ++r) {
            ctx.setRow(d, r);
            const std::optional<int> c = args_[1]->evaluate(ctx).compare(key);
            if (c && *c == 0) {
                // The result expression is evaluated on the matching row, and only the first match
                // counts; a dataset it reads other than the key field's stays on its own row.
                found = args_[2]->evaluate(ctx);
                break;
            }
        }
        ctx.setRow(d, saved);
        return found;
    }

    QString name_;
    std::vector<Ptr> args_;
};

// --- parser ---------------------------------------------------------------------

class Parser {
public:
    // Tokenizing happens at construction, so a bad character is thrown before parsing and caught
    // by Expression::parse.
    explicit Parser(const QString& text) : toks_(tokenize(text)) {}

    Ptr parseAll() {
        Ptr e = parseOr();
        // Tokens left over are an error: "1 2" gives "unexpected '2'".
        if (peek().kind != Tok::End) throw ParseError(QStringLiteral("unexpected '%1'").arg(peek().text));
        return e;
    }

private:
    const Token& peek() const { return toks_[pos_]; }
    // Never moves past the last token, which is End, so reading on at the end keeps returning End.
    Token take() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }
    bool isOp(const char* op) const { return peek().kind == Tok::Op && peek().text == QLatin1String(op); }
    bool isWord(const char* w) const {
        return peek().kind == Tok::Ident && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void expect(const char* op) {
        if (!isOp(op)) throw ParseError(QStringLiteral("'%1' expected").arg(QLatin1String(op)));
        take();
    }

    // Precedence rises from or through and, not, comparison, additive and multiplicative to unary,
    // so "a or b and c" means a or (b and c).
    Ptr parseOr() {
        Ptr a = parseAnd();
        while (isWord("or")) {
            take();
            a = std::make_shared<Binary>(QStringLiteral("or"), a, parseAnd());
        }
        return a;
    }
    Ptr parseAnd() {
        Ptr a = parseNot();
        while (isWord("and")) {
            take();
            a = std::make_shared<Binary>(QStringLiteral("and"), a, parseNot());
        }
        return a;
    }
    Ptr parseNot() {
        if (isWord("not")) {
            take();
            return std::make_shared<Unary>(QStringLiteral("not"), parseNot());
        }
        return parseComparison();
    }
    // At most one comparison is allowed: in "1 < 2 < 3" the second '<' is left over and parseAll
    // rejects it.
    Ptr parseComparison() {
        Ptr a = parseAdditive();
        for (const char* op : {"=", "<>", "<=", ">=", "<", ">"}) {
            if (isOp(op)) {
                take();
                return std::make_shared<Binary>(QLatin1String(op), a, parseAdditive());
            }
        }
        return a;
    }
    // Left-associative: 10 - 3 - 2 is (10 - 3) - 2, which is 5.
    Ptr parseAdditive() {
        Ptr a = parseMultiplicative();
        while (isOp("+") || isOp("-")) {
            const QString op = take().text;
            a = std::make_shared<Binary>(op, a, parseMultiplicative());
        }
        return a;
    }
    Ptr parseMultiplicative() {
        Ptr a = parseUnary();
        while (isOp("*") || isOp("/")) {
            const QString op = take().text;
            a = std::make_shared<Binary>(op, a, parseUnary());
        }
        return a;
    }
    // Unary signs bind tighter than * and /, so -2 * 3 is (-2) * 3; "- -1" nests two Unary nodes.
    Ptr parseUnary() {
        if (isOp("-") || isOp("+")) {
            const QString op = take().text;
            return std::make_shared<Unary>(op, parseUnary());
        }
        return parsePrimary();
    }
    Ptr parsePrimary() {
        const Token t = take();
        switch (t.kind) {
            case Tok::Number: {
                auto n = Number::parse(t.text);
                if (!n) throw ParseError(QStringLiteral("bad number %1").arg(t.text));
                return std::make_shared<Literal>(Value(*n));
            }
            case Tok::Text:
            case Tok::Quoted:
                return std::make_shared<Literal>(Value(t.text));
            case Tok::Ident: {
                // dataset.field, where the field is an identifier or a double-quoted name; a
                // single-quoted name is rejected.
                if (isOp(".")) {
                    take();
                    const Token f = take();
                    if (f.kind != Tok::Ident && f.kind != Tok::Quoted)
                        throw ParseError(QStringLiteral("field name expected after %1.").arg(t.text));
                    return std::make_shared<FieldRef>(t.text, f.text);
                }
                if (isOp("(")) {
                    take();
                    std::vector<Ptr> args;
                    if (!isOp(")")) {
                        // Each argument is a full expression, so comparisons and and/or are
                        // allowed inside the call.
                        args.push_back(parseOr());
                        while (isOp(",")) {
                            take();
                            args.push_back(parseOr());
                        }
                    }
                    expect(")");
                    return std::make_shared<Call>(t.text, std::move(args));
                }
                return std::make_shared<Name>(t.text);
            }
            case Tok::Op:
                if (t.text == QLatin1String("(")) {
                    Ptr e = parseOr();
                    expect(")");
                    return e;
                }
                throw ParseError(QStringLiteral("unexpected '%1'").arg(t.text));
            // Input that ends where an operand is needed, as in "1 +", leaves the switch and gets
            // the error below.
            case Tok::End:
                break;
        }
        throw ParseError(QStringLiteral("unexpected end of expression"));
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
};

// Splits "expr | format" at a '|' outside quotes.
std::pair<QString, QString> splitFormat(const QString& s) {
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'|') {
            return {s.left(i), s.mid(i + 1).trimmed()};
        }
    }
    return {s, QString()};
}

}  // namespace

std::shared_ptr<const Expression> Expression::parse(const QString& text, QString* error) {
    try {
        // Blank text is an error. The message puts the trimmed text first, as in "[1 +]:
        // unexpected end of expression", and error may be null.
        if (text.trimmed().isEmpty()) throw ParseError(QStringLiteral("empty expression"));
        return Parser(text).parseAll();
    } catch (const ParseError& e) {
        if (error) *error = QStringLiteral("[%1]: %2").arg(text.trimmed(), QString::fromStdString(e.what()));
        return nullptr;
    }
}

// ---------------------------------------------------------------------------

TextTemplate::TextTemplate(const QString& source) : source_(source) {
    // Literal characters collect until an expression or the end of the text, and flush turns each
    // run into one literal part.
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) parts_.push_back({literal, nullptr, QString(), false});
        literal.clear();
    };
    const int n = int(source.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = source[i];
        // A backslash takes the next character as it stands, except that n means a line break, so
        // "\[" starts no expression. A backslash at the very end stays literal.
        if (c == u'\\' && i + 1 < n) {
            const QChar d = source[++i];
            literal += d == u'n' ? QChar(u'\n') : d;
            continue;
        }
        if (c != u'[') {
            literal += c;
            continue;
        }
        // An expression: up to the matching ']' outside quotes.
        int depth = 1;
        // Nested brackets are counted and brackets inside quotes are ignored, so [IIF(x = ']', 1,
        // 2)] ends at its last ']'.
        QChar quote;
        int j = i + 1;
        for (; j < n; ++j) {
            const QChar e = source[j];
            if (!quote.isNull()) {
                if (e == quote) quote = QChar();
            } else if (e == u'\'' || e == u'"') {
                quote = e;
            } else if (e == u'[') {
                ++depth;
            } else if (e == u']' && --depth == 0) {
                break;
            }
        }
        // With no closing ']', the error is recorded, and everything from the '[' on is kept as
        // literal text.
        if (j >= n) {
            errors_ << QStringLiteral("'[' without ']' in: %1").arg(source);
            literal += source.mid(i);
            break;
        }
        flush();
        const auto [exprText, format] = splitFormat(source.mid(i + 1, j - i - 1));
        QString error;
        auto expr = Expression::parse(exprText, &error);
        if (!expr) errors_ << error;
        // A part that fails to parse keeps a null expression and badExpression, so render writes
        // nothing for it.
        parts_.push_back({QString(), expr, format, !expr});
        i = j;
    }
    flush();
}

// Failed parts count too, so a template whose only bracket failed still reports that it has
// expressions.
bool TextTemplate::hasExpressions() const {
    for (const Part& p : parts_)
        if (p.expr || p.badExpression) return true;
    return false;
}

// For each expression part, the part's own format wins, then the caller's format, then the field's
// display format; "[t.TOTAL | 0.00]" uses 0.00 whatever format is passed.
QString TextTemplate::render(EvalContext& ctx, const QString& format) const {
    QString out;
    for (const Part& p : parts_) {
        if (!p.expr) {
            out += p.literal;
            continue;
        }
        const Value v = p.expr->evaluate(ctx);
        QString f = p.format;
        if (f.isEmpty()) f = format;
        if (f.isEmpty()) f = p.expr->fieldFormat(ctx);
        out += v.display(f);
    }
    return out;
}

// A lone expression without its own format keeps its typed Value, so "[t.QTY > 0]" gives a
// boolean, while "Qty [t.QTY]" gives the rendered text. A lone failed part gives an empty value.
Value TextTemplate::value(EvalContext& ctx) const {
    if (parts_.size() == 1 && parts_[0].expr && parts_[0].format.isEmpty())
        return parts_[0].expr->evaluate(ctx);
    if (parts_.size() == 1 && parts_[0].badExpression) return Value();
    return Value(render(ctx));
}

// Literal and failed parts add no datasets.
void TextTemplate::collectDatasets(QStringList& out) const {
    for (const Part& p : parts_)
        if (p.expr) p.expr->collectDatasets(out);
}

}  // namespace report
