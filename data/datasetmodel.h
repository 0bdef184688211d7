#pragma once
// A grid's view of a dataset: one row per visible record, one column per
// visible field, display texts through the fields' display formats. Editing a
// cell moves the dataset to that row, edits and posts it.

#include <QAbstractTableModel>
#include <QPointer>

#include "data/dataset.h"

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* ds, QObject* parent = nullptr);

    // Show only these fields, in this order (default: every visible field).
    void setColumns(const QStringList& fieldNames);
    void setEditable(bool e) { editable_ = e; }
    Dataset* dataset() const { return ds_; }
    Field* fieldAt(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The dataset's current row as a model row (-1 when none).
    int currentRow() const;

private:
    void reset();
    QPointer<Dataset> ds_;
    QStringList columns_;
    bool editable_ = false;
    // Rows while setData() writes a cell (-1 otherwise).
    int rowsWhileWriting_ = -1;
};
