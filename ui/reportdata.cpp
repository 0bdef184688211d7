/*
 * Converts values between the database layer and the report engine, shows a till dataset to
 * templates as a report dataset, and runs a template's own query on one of the data module's
 * connections. PosQueryRunner::run builds a read-only Dataset, binds its parameters through
 * toDbValue, applies the filter, opens it and wraps it in an owning DatasetSource. The report
 * engine then reads cells through rowCount and value, and each cell passes through toReportValue.
 * Failures never throw into the engine: they become an empty dataset with a log line, or error
 * text for the runner and for setFilter.
 */
#include "ui/reportdata.h"

#include <QDebug>
#include <stdexcept>

#include "data/p_posmodule.h"

namespace ui {

// Money passes its raw scaled integer to Number::fromRaw unchanged. toDbValue relies on the same
// raw value in reverse. A double that Number::fromDouble cannot hold reads as null rather than as
// a wrong number.
report::Value toReportValue(const db::Value& v) {
    switch (v.type()) {
        case db::Type::Null:
            return report::Value();
        case db::Type::Int:
            return report::Value::integer(v.toInt());
        case db::Type::Money:
            return report::Value(report::Number::fromRaw(v.toMoney().raw()));
        case db::Type::Double:
            if (auto n = report::Number::fromDouble(v.toDouble())) return report::Value(*n);
            return report::Value();
        case db::Type::Text:
            return report::Value(v.toString());
        case db::Type::Date:
            return report::Value(v.toDate());
        case db::Type::Time:
            return report::Value(v.toTime());
        case db::Type::Timestamp:
            return report::Value(v.toDateTime());
        case db::Type::Blob:
            return report::Value(v.toBlob());
    }
    // Reached only when type() returns a value that none of the cases above lists.
    return report::Value();
}

// A whole Number becomes an Int and any other Number becomes Money with the same raw value. For
// example, raw 3*kScale gives Int 3, while raw 3*kScale+1 gives Money. Bool is written as the text
// "True" or "False".
db::Value toDbValue(const report::Value& v) {
    switch (v.kind()) {
        case report::Value::Kind::Null:
            return db::Value();
        case report::Value::Kind::Number: {
            const report::Number n = v.number();
            if (n.raw() % report::Number::kScale == 0)
                return db::Value(int64_t(n.raw() / report::Number::kScale));
            return db::Value(Money::fromRaw(n.raw()));
        }
        case report::Value::Kind::Text:
            return db::Value(v.text());
        case report::Value::Kind::Date:
            return db::Value(v.date());
        case report::Value::Kind::Time:
            return db::Value(v.time());
        case report::Value::Kind::DateTime:
            return db::Value(v.dateTime());
        case report::Value::Kind::Bool:
            return db::Value(v.truth() ? QStringLiteral("True") : QStringLiteral("False"));
        case report::Value::Kind::Blob:
            return db::Value(v.blob());
    }
    return db::Value();
}

// ---------------------------------------------------------------------------

DatasetSource::DatasetSource(Dataset& ds, bool openWhenClosed) : ds_(ds), openWhenClosed_(openWhenClosed) {}

// owned_ is declared before ds_, so it is set first and ds_ binds to a live object. Swapping the
// two declarations would bind the reference through an empty pointer.
DatasetSource::DatasetSource(std::unique_ptr<Dataset> ds) : owned_(std::move(ds)), ds_(*owned_) {}

// Order of checks: an active dataset is returned at once, and a dataset that may not be opened
// stays closed. Once open() succeeds, isActive is checked again rather than assuming success.
bool DatasetSource::ensureOpen() {
    if (ds_.isActive()) return true;
    if (!openWhenClosed_) return false;
    try {
        ds_.open();
    } catch (const std::exception& e) {
        // The report engine reads rows without an error channel: the dataset
        // prints as empty and the log says why.
        qWarning().noquote() << QStringLiteral("report data %1 could not be opened:").arg(ds_.name())
                             << e.what();
        return false;
    }
    return ds_.isActive();
}

QStringList DatasetSource::fieldNames() const {
    QStringList names;
    for (const auto& f : ds_.fields()) names << f->name();
    return names;
}

bool DatasetSource::hasField(const QString& name) const {
    // hasField is const but may still open the dataset, so the field check runs on a known field
    // list whenever opening is allowed.
    if (!ds_.isActive() && openWhenClosed_) const_cast<DatasetSource*>(this)->ensureOpen();
    // A closed dataset may not know its fields yet: its values are simply
    // empty, which is no mistake of the template.
    return !ds_.isActive() || ds_.findField(name) != nullptr;
}

int DatasetSource::rowCount() {
    if (!ensureOpen()) return 0;
    return ds_.recordCount();
}

// A missing field or a closed dataset yields a null value. A negative row reads the cursor's
// current record, and any other row is read by index through valueAt, which leaves the cursor
// where it is.
report::Value DatasetSource::value(const QString& field, int row) {
    if (!ensureOpen()) return report::Value();
    Field* f = ds_.findField(field);
    if (!f) return report::Value();
    return toReportValue(row < 0 ? f->value() : ds_.valueAt(row, f->index()));
}

QString DatasetSource::displayFormat(const QString& field) const {
    Field* f = ds_.findField(field);
    return f ? f->displayFormat() : QString();
}

int DatasetSource::currentRow() const {
    // recNo counts from 1 and report rows count from 0, so recNo 3 is row 2. A closed dataset
    // reports -1.
    return ds_.isActive() ? ds_.recNo() - 1 : -1;
}

bool DatasetSource::setFilter(const QString& filter, QString* error) {
    // Only a template's own query applies the filter itself. A borrowed till dataset goes to the
    // base class, so a report never changes the filter of a dataset the till uses. A blank filter
    // switches filtering off.
    if (!owned_) return report::DataSet::setFilter(filter, error);
    try {
        ds_.setFilter(filter);
        ds_.setFiltered(!filter.trimmed().isEmpty());
    } catch (const std::exception& e) {
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

std::unique_ptr<report::DataSet> PosQueryRunner::run(const report::QueryDef& query,
                                                     const QList<std::pair<QString, report::Value>>& params,
                                                     const QString& filter, QString* error) {
    // Database names are matched case-insensitively, and an empty name means "pos". After
    // "local:", mid(6) drops the six-letter prefix, so "local: items.db" names "items.db". Any
    // other name leaves c null.
    try {
        db::Connection* c = nullptr;
        const QString where = query.database.trimmed();
        if (where.isEmpty() || where.compare(QLatin1String("pos"), Qt::CaseInsensitive) == 0)
            c = &module_.pos();
        else if (where.compare(QLatin1String("server"), Qt::CaseInsensitive) == 0)
            c = &module_.server();
        else if (where.compare(QLatin1String("server2"), Qt::CaseInsensitive) == 0)
            c = &module_.server2();
        else if (where.startsWith(QLatin1String("local:"), Qt::CaseInsensitive))
            c = &module_.local(where.mid(6).trimmed());
        if (!c) {
            if (error) *error = QStringLiteral("unknown database %1").arg(where);
            return nullptr;
        }
        // A closed connection is reported as an error; it is not opened here.
        if (!c->isOpen()) {
            if (error) *error = QStringLiteral("the database %1 is not connected").arg(where);
            return nullptr;
        }
        // The parameters are bound before open() and the filter is applied only when it is not
        // blank. Any exception from building or opening becomes the error text and a null result.
        auto ds = std::make_unique<Dataset>(query.name);
        ds->setConnection(c);
        ds->setSql(query.sql);
        ds->setReadOnly(true);
        for (const auto& [name, value] : params) ds->setParam(name, toDbValue(value));
        if (!filter.trimmed().isEmpty()) {
            ds->setFilter(filter);
            ds->setFiltered(true);
        }
        ds->open();
        return std::make_unique<DatasetSource>(std::move(ds));
    } catch (const std::exception& e) {
        if (error) *error = QString::fromStdString(e.what());
        return nullptr;
    }
}

}  // namespace ui
