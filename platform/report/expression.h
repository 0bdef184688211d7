#pragma once
// Expressions inside templates, written between square brackets:
//   [frxcurrfac."TOTAL"]            a field of a dataset's current row
//   [frxitems.QTY * frxitems.PRICE] arithmetic: + - * / and parentheses
//   [frxcurrfac."DISCOUNT" <> 0]    comparisons = <> < > <= >=, and, or, not
//   [IIF(frxcurrfac.SID = '4111001', 'Account', 'Cash')]
//   [SUM(frxitems.TOTAL)]           functions (see evaluate() in the .cpp)
//   ['text' + frxconfigs.CASHNAME]  + joins texts
// Numbers are exact decimals. Division by zero, an overflow, an unknown
// dataset or field, or a wrong argument gives an empty value, never an error
// that stops the report.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/report/value.h"

namespace report {

class DataSet;

// What an expression reads while it is evaluated.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    // The dataset of that name (case-insensitive), nullptr when unknown.
    virtual DataSet* dataset(const QString& name) = 0;
    // The row read for `ds`: the row a master band is printing, or -1 for
    // the dataset's own current row.
    virtual int row(DataSet* ds) const = 0;
    virtual void setRow(DataSet* ds, int row) = 0;
    // PAGE, PAGES, LINE, DATE, TIME, NOW; null when unknown.
    virtual Value variable(const QString& name) = 0;
    // A problem of the template, reported once per distinct text.
    virtual void warn(const QString& text) = 0;
};

class Expression {
public:
    virtual ~Expression() = default;
    // Parses one expression. Nothing, with `error` set, on bad text.
    static std::shared_ptr<const Expression> parse(const QString& text, QString* error);

    virtual Value evaluate(EvalContext& ctx) const = 0;
    // The display format a lone field reference takes from its dataset.
    virtual QString fieldFormat(EvalContext&) const { return QString(); }
    // Names of the datasets the expression reads, lower-cased.
    virtual void collectDatasets(QStringList& out) const = 0;
};

// A text with embedded expressions: "Total: [frxcurrfac."TOTAL" | #,0.00]".
// A format after '|' inside the brackets applies to that expression only.
// "\[" and "\]" are literal brackets, "\n" a line break, "\\" a backslash.
class TextTemplate {
public:
    TextTemplate() = default;
    // Never fails: a part that does not parse shows as empty and is listed
    // in errors().
    explicit TextTemplate(const QString& source);

    // The text with every expression replaced by its value, shown with the
    // part's own format, else `format`, else the field's display format.
    QString render(EvalContext& ctx, const QString& format = {}) const;
    // The value of a text that is a single expression (for pictures,
    // barcodes and conditions); else the rendered text.
    Value value(EvalContext& ctx) const;
    bool isEmpty() const { return parts_.empty(); }
    bool hasExpressions() const;
    const QString& source() const { return source_; }
    const QStringList& errors() const { return errors_; }
    void collectDatasets(QStringList& out) const;

private:
    struct Part {
        QString literal;
        std::shared_ptr<const Expression> expr;  // null for a literal
        QString format;
        bool badExpression = false;
    };
    QString source_;
    std::vector<Part> parts_;
    QStringList errors_;
};

}  // namespace report
