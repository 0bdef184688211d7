#pragma once
// Where templates read their data: named datasets, each a list of rows of
// named values with a current row. The host (the till's data module) adapts
// its own datasets to this interface and supplies a runner for the queries
// that templates carry themselves ("BDEtable1").

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "platform/report/value.h"

namespace report {

class DataSet {
public:
    virtual ~DataSet() = default;

    // Field names, in the dataset's order.
    virtual QStringList fieldNames() const = 0;
    virtual bool hasField(const QString& name) const;
    // Rows that a template can iterate (after the dataset's filter).
    virtual int rowCount() = 0;
    // The value of `field` in row `row` (0-based); row -1 is the dataset's
    // own current row, which the report never moves. Null for an unknown
    // field or a row out of range.
    virtual Value value(const QString& field, int row) = 0;
    // The display format the host gives a field ("#,0.00;-#,0.00"), used
    // when a template names none.
    virtual QString displayFormat(const QString& field) const;
    // The row the dataset stands on (0-based), -1 when unknown or empty.
    virtual int currentRow() const { return -1; }

    // A text filter such as "myprn='KITCHEN'" narrowing the rows. Only the
    // datasets a template owns (its queries) take one; the host's shared
    // datasets refuse, leaving the caller's filter untouched.
    virtual bool setFilter(const QString& filter, QString* error);
    bool isEmpty() { return rowCount() == 0; }
};

// Rows kept in memory: for tests, benchmarks and small lists of a window.
class MemoryDataSet : public DataSet {
public:
    explicit MemoryDataSet(QStringList fields) : fields_(std::move(fields)) {}
    void addRow(const QList<Value>& values) { rows_.push_back(values); }
    void clear() { rows_.clear(); }
    void setCurrentRow(int row) { current_ = row; }
    void setDisplayFormat(const QString& field, const QString& format);

    QStringList fieldNames() const override { return fields_; }
    int rowCount() override { return int(rows_.size()); }
    Value value(const QString& field, int row) override;
    QString displayFormat(const QString& field) const override;
    int currentRow() const override { return rows_.empty() ? -1 : current_; }

private:
    QStringList fields_;
    std::vector<QList<Value>> rows_;
    std::vector<std::pair<QString, QString>> formats_;
    int current_ = 0;
};

// A template's own query as the template writes it.
struct QueryDef {
    QString name;      // "BDEtable1"
    QString database;  // which database of the host: "pos" unless the template names another
    QStringList sql;   // the SQL lines
    // Parameters by name (":ID" in the SQL), each an expression of the template.
    QList<std::pair<QString, QString>> params;
};

// Runs a template's query for the report. The values of the parameters are
// computed by the report before the call and must be bound, never joined
// into the SQL text.
class QueryRunner {
public:
    virtual ~QueryRunner() = default;
    // The rows of the query, narrowed by `filter` when it is not empty.
    // Nothing, with `error` set, when the query cannot run.
    virtual std::unique_ptr<DataSet> run(const QueryDef& query,
                                         const QList<std::pair<QString, Value>>& params,
                                         const QString& filter, QString* error) = 0;
};

}  // namespace report
