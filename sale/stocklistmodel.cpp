/*
 * Implements the paged grid model. rowCount reports only shown_, the rows already handed to the
 * view, while the dataset may hold more fetched rows than that. As the grid scrolls, the view
 * calls canFetchMore and fetchMore. fetchMore tops the dataset up by kPage when fewer than kPage
 * fetched rows are still unshown, then inserts every fetched row. Each rowsChanged from the
 * dataset resets the model back to its first kFirstPage rows.
 */
#include "sale/stocklistmodel.h"

#include "data/dataset.h"

PagedDatasetModel::PagedDatasetModel(Dataset* ds, QStringList columns, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), ds_(ds), columns_(std::move(columns)), headers_(std::move(headers)) {
    // Opening and closing signal a change of rows as well: one reset each.
    connect(ds, &Dataset::rowsChanged, this, &PagedDatasetModel::reset);
    reset();
}

void PagedDatasetModel::reset() {
    beginResetModel();
    shown_ = 0;
    // The first page at once; the rest as the grid scrolls.
    if (ds_ && ds_->isActive()) {
        // Example: with 10 rows fetched, 30 more are asked for; shown_ takes whatever count the
        // dataset reached, which is fewer than 40 when the result is shorter.
        if (ds_->fetchedCount() < kFirstPage) ds_->fetchMore(kFirstPage - ds_->fetchedCount());
        shown_ = ds_->fetchedCount();
    }
    endResetModel();
}

void PagedDatasetModel::setColumnField(int column, const QString& field) {
    if (column < 0 || column >= columns_.size() || columns_[column] == field) return;
    columns_[column] = field;
    if (shown_ > 0) emit dataChanged(index(0, column), index(shown_ - 1, column));
}

void PagedDatasetModel::setSecondCurrency(const QString& priceField, Money rate) {
    usField_ = priceField;
    rate_ = rate;
}

int PagedDatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int PagedDatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_.size();
}

bool PagedDatasetModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !ds_ || !ds_->isActive()) return false;
    return shown_ < ds_->fetchedCount() || !ds_->allFetched();
}

void PagedDatasetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // With 40 shown and 40 fetched, the gap of 0 is under kPage, so 200 more are read. With 300
    // fetched and 40 shown, nothing is read and the 260 waiting rows are inserted.
    if (ds_->fetchedCount() - shown_ < kPage) ds_->fetchMore(kPage);
    const int now = ds_->fetchedCount();
    // The dataset had nothing more, so no empty range is inserted.
    if (now <= shown_) return;
    beginInsertRows({}, shown_, now - 1);
    shown_ = now;
    endInsertRows();
}

void PagedDatasetModel::setColumnGround(int column, const QColor& ground) {
    grounds_.insert(column, ground);
    if (shown_ > 0) emit dataChanged(index(0, column), index(shown_ - 1, column), {Qt::BackgroundRole});
}

QVariant PagedDatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !ds_ || index.row() >= shown_) return {};
    if (role == Qt::BackgroundRole) {
        const auto ground = grounds_.constFind(index.column());
        return ground == grounds_.constEnd() ? QVariant() : QVariant(*ground);
    }
    const QString& name = columns_.value(index.column());
    // The us column is matched without regard to case and reads the field usField_ names rather
    // than a field called "us".
    const bool us = name.compare(QLatin1String("us"), Qt::CaseInsensitive) == 0;
    const Field* f = ds_->findField(us ? usField_ : name);
    if (!f) return {};
    db::Value v = ds_->valueAt(index.row(), f->index());
    if (us) {
        // A null price or a zero rate shows as empty text instead of being divided.
        if (v.isNull() || rate_.isZero()) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        try {
            v = db::Value(v.toMoney() / rate_);
        } catch (const std::exception&) {
            return {};  // a price too large to divide is shown blank
        }
    }
    switch (role) {
        case Qt::DisplayRole:
            // Money shows with thousands separators and two decimals, and negatives with a leading
            // minus.
            if (v.type() == db::Type::Money) return v.toMoney().format(QStringLiteral("#,0.00;-#,0.00"));
            return Field::displayTextOf(v, f->displayFormat());
        case Qt::TextAlignmentRole:
            if (v.type() == db::Type::Money || v.type() == db::Type::Int)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

QVariant PagedDatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
    return headers_.value(section);
}
