#include "ui/figuredelegate.h"

namespace ui {

void FigureDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->direction != Qt::RightToLeft) return;
    // The side the right-to-left window puts the figure on, then the figure
    // itself written left to right.
    Qt::Alignment a = option->displayAlignment;
    if (!(a & Qt::AlignAbsolute)) {
        const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
        if (h == Qt::AlignLeft)
            a = (a & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
        else if (h == Qt::AlignRight)
            a = (a & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    }
    option->displayAlignment = a;
    option->direction = Qt::LeftToRight;
}

}  // namespace ui
