#pragma once
// A read-only grid model over a dataset that reads its rows a page at a
// time as the grid scrolls, so a long result shows its first rows at once.
// A column is a field name; "us" is the price column in the second
// currency (the price divided by the second currency's rate).

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include "data/money.h"

class Dataset;

class PagedDatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPage = 200;      // rows read at a time as the grid scrolls
    static constexpr int kFirstPage = 40;  // rows read before the grid first shows: a screenful

    PagedDatasetModel(Dataset* ds, QStringList columns, QStringList headers, QObject* parent = nullptr);

    // The field a column shows (the "Price" column follows the price level).
    void setColumnField(int column, const QString& field);
    QString columnField(int column) const { return columns_.value(column); }
    // The field the "us" column divides, and the rate it divides by.
    void setSecondCurrency(const QString& priceField, Money rate);
    // A column drawn on a ground of its own.
    void setColumnGround(int column, const QColor& ground);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void reset();
    QPointer<Dataset> ds_;
    QStringList columns_, headers_;
    QString usField_ = QStringLiteral("POSPRICE1");
    Money rate_;
    QHash<int, QColor> grounds_;
    int shown_ = 0;
};
