#pragma once
// A grid column of figures or codes: drawn left to right whatever the
// window's direction, so that a right-to-left window shows "-3000" and not
// "3000-". The figure keeps the side of the cell the window's direction
// gives it.

#include <QStyledItemDelegate>

namespace ui {

class FigureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace ui
