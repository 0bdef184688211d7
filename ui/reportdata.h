#pragma once
// The till's datasets as report datasets, and the runner of the queries that
// templates carry ("BDEtable1") on the data module's databases.

#include <memory>

#include "data/dataset.h"
#include "platform/report/datasource.h"

class Tposmodule;

namespace ui {

report::Value toReportValue(const db::Value& v);
db::Value toDbValue(const report::Value& v);

// A dataset of the data module seen by templates. Rows are read in place:
// printing never moves the dataset's cursor, posts or cancels its edit.
class DatasetSource : public report::DataSet {
public:
    // `openWhenClosed`: a closed dataset is opened for the report (and left
    // open); otherwise a closed dataset shows no rows.
    explicit DatasetSource(Dataset& ds, bool openWhenClosed = true);
    // Owns `ds`: a template's own query, which the report may filter.
    explicit DatasetSource(std::unique_ptr<Dataset> ds);

    Dataset& dataset() { return ds_; }

    QStringList fieldNames() const override;
    bool hasField(const QString& name) const override;
    int rowCount() override;
    report::Value value(const QString& field, int row) override;
    QString displayFormat(const QString& field) const override;
    int currentRow() const override;
    bool setFilter(const QString& filter, QString* error) override;

private:
    bool ensureOpen();

    std::unique_ptr<Dataset> owned_;
    Dataset& ds_;
    bool openWhenClosed_ = true;
};

// Runs template queries on the data module's databases: "pos" (default),
// "server", "server2", or "local:<file>" for a local table file.
class PosQueryRunner : public report::QueryRunner {
public:
    explicit PosQueryRunner(Tposmodule& module) : module_(module) {}
    std::unique_ptr<report::DataSet> run(const report::QueryDef& query,
                                         const QList<std::pair<QString, report::Value>>& params,
                                         const QString& filter, QString* error) override;

private:
    Tposmodule& module_;
};

}  // namespace ui
