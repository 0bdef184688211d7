/*
 * Default behaviour of DataSet and the in-memory dataset. Field names are matched without regard
 * to case in every lookup here.
 */
#include "platform/report/datasource.h"

namespace report {

bool DataSet::hasField(const QString& name) const {
    for (const QString& f : fieldNames())
        if (f.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString DataSet::displayFormat(const QString&) const {
    return QString();
}

bool DataSet::setFilter(const QString&, QString* error) {
    if (error) *error = QStringLiteral("this dataset cannot be filtered by a report");
    return false;
}

// An existing entry for the field, in any case, gets the new format, so a field holds at most one
// format.
void MemoryDataSet::setDisplayFormat(const QString& field, const QString& format) {
    for (auto& [name, f] : formats_) {
        if (name.compare(field, Qt::CaseInsensitive) == 0) {
            f = format;
            return;
        }
    }
    formats_.emplace_back(field, format);
}

Value MemoryDataSet::value(const QString& field, int row) {
    // Any negative row means current_. A row shorter than the field list gives null for its
    // missing trailing fields.
    if (row < 0) row = current_;
    if (row < 0 || row >= int(rows_.size())) return Value();
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i < rows_[row].size() ? rows_[row][i] : Value();
    return Value();
}

QString MemoryDataSet::displayFormat(const QString& field) const {
    for (const auto& [name, f] : formats_)
        if (name.compare(field, Qt::CaseInsensitive) == 0) return f;
    return QString();
}

}  // namespace report
