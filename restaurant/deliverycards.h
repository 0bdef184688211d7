#pragma once
// The delivery cards of the tables board: one card per delivery in
// progress, its number large, then its table, customer, driver and total.
// The cards' display text is the delivery's number, so typing a number
// finds its card.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class Dataset;

namespace restaurant {

class DeliveryCardModel : public QAbstractListModel {
public:
    // HeadingRole: "No. n" in the board's language, the number kept left to right.
    enum Role { ColourRole = Qt::UserRole + 1, LinesRole, HeadingRole };
    DeliveryCardModel(Dataset& orders, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void reload();

private:
    Dataset& orders_;
};

class DeliveryCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace restaurant
