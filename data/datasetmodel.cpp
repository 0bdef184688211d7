/*
 * Presents a Dataset as a flat Qt table. Rows come from the dataset's record count while it is
 * active. Columns come either from the names given to setColumns() or from the visible fields, in
 * field order. Dataset signals for the row set, opening and closing go through reset(), a single
 * changed row repaints only that row, and a language change repaints the captions. setData() moves
 * the dataset to the row, edits, sets the field from text and posts, and rowsWhileWriting_ turns
 * the reset that this post causes into a repaint.
 */
#include "data/datasetmodel.h"

#include "platform/translator.h"

DatasetModel::DatasetModel(Dataset* ds, QObject* parent) : QAbstractTableModel(parent), ds_(ds) {
    // Each of these signals may change how many rows there are, so all go through reset(), which
    // keeps the view's place only during a cell write.
    connect(ds, &Dataset::rowsChanged, this, &DatasetModel::reset);
    connect(ds, &Dataset::opened, this, &DatasetModel::reset);
    connect(ds, &Dataset::closed, this, &DatasetModel::reset);
    connect(ds, &Dataset::rowChanged, this, [this](int row) {
        // Rows outside the current count are ignored; this covers a signal that arrives while the
        // dataset is closed and rowCount() is 0.
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&platform::translator(), &platform::Translator::languageChanged, this, [this] {
        // Captions are translated in headerData() on each request, so a language change only needs
        // the header repainted.
        if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    });
}

void DatasetModel::reset() {
    // A cell written from the grid leaves the rows where they were: their
    // values change, and the view keeps its current cell and place.
    if (rowsWhileWriting_ >= 0 && rowsWhileWriting_ == rowCount()) {
        if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    // Otherwise the row count may have changed, so views drop their indexes and selection and ask
    // for everything again.
    beginResetModel();
    endResetModel();
}

void DatasetModel::setColumns(const QStringList& names) {
    // A new column list changes what every column index means, so a header repaint would not be
    // enough.
    beginResetModel();
    columns_ = names;
    endResetModel();
}

Field* DatasetModel::fieldAt(int column) const {
    if (!ds_) return nullptr;
    // With a list, a name the dataset does not know gives a null field, and data() and
    // headerData() then show nothing for that column.
    if (!columns_.isEmpty())
        return column >= 0 && column < columns_.size() ? ds_->findField(columns_[column]) : nullptr;
    // Without a list, column n is the n-th visible field: with fields A visible, B hidden and C
    // visible, column 1 is C.
    int seen = 0;
    for (const auto& f : ds_->fields()) {
        if (!f->isVisible()) continue;
        if (seen++ == column) return f.get();
    }
    return nullptr;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // A closed dataset shows no rows but keeps its columns, because columnCount() does not check
    // isActive().
    if (parent.isValid() || !ds_ || !ds_->isActive()) return 0;
    return ds_->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !ds_) return 0;
    if (!columns_.isEmpty()) return columns_.size();
    int n = 0;
    for (const auto& f : ds_->fields())
        if (f->isVisible()) ++n;
    return n;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    Field* f = fieldAt(index.column());
    if (!f || !index.isValid()) return {};
    // The model row goes to valueAt() unchanged, while the field is addressed by its own index in
    // the dataset, not by its column.
    const db::Value v = ds_->valueAt(index.row(), f->index());
    switch (role) {
        case Qt::DisplayRole:
            return Field::displayTextOf(v, f->displayFormat());
        case Qt::EditRole:
            // An editor starts from the raw value as text, not the formatted display text, and
            // from an empty string for null.
            return v.isNull() ? QString() : v.toString();
        case Qt::TextAlignmentRole:
            // Only Money, Int and Double values are right-aligned; every other type keeps the
            // view's default alignment.
            if (v.type() == db::Type::Money || v.type() == db::Type::Int || v.type() == db::Type::Double)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1 in the vertical header.
    if (o == Qt::Vertical) return section + 1;
    Field* f = fieldAt(section);
    // A grid of a translated window shows its column captions in the language.
    return f ? platform::translator().tr(this, f->displayLabel()) : QVariant();
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    auto fl = QAbstractTableModel::flags(index);
    Field* f = fieldAt(index.column());
    // A cell can be edited only after setEditable(true) and only for a field that is not
    // calculated; setData() checks the same two things.
    if (editable_ && f && !f->isCalculated()) fl |= Qt::ItemIsEditable;
    return fl;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !editable_) return false;
    Field* f = fieldAt(index.column());
    if (!f || f->isCalculated()) return false;
    // The guard sets rowsWhileWriting_ back to -1 on every way out, including a throw from edit()
    // or post(), so a later reset is not taken for a cell write.
    struct Writing {
        int& rows;
        ~Writing() { rows = -1; }
    } writing{rowsWhileWriting_};
    // Taken before anything moves, because post() can emit rowsChanged and reset() compares this
    // count with the count after the post.
    rowsWhileWriting_ = rowCount();
    // Record numbers start at 1, so model row 0 is record 1.
    ds_->setRecNo(index.row() + 1);
    ds_->edit();
    f->setAsString(value.toString());
    ds_->post();
    return true;
}

int DatasetModel::currentRow() const {
    // A record number of 0 or less means there is no current record, and the result is -1.
    if (!ds_ || !ds_->isActive() || ds_->recNo() <= 0) return -1;
    return ds_->recNo() - 1;
}
