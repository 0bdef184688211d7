/*
 * Shows the delivery list query as a list model for the board's card view and paints each row as a
 * card of fixed size. The model reads cells by column name on every call, so after the query is
 * read again reload only has to reset the view. The delegate asks the model for the colour,
 * heading and lines roles and draws them from top to bottom.
 */
#include "restaurant/deliverycards.h"

#include <QPainter>
#include <QPainterPath>

#include "data/dataset.h"
#include "platform/translator.h"
#include "platform/windowtexts.h"
#include "restaurant/cardpaint.h"
#include "restaurant/delivery.h"
#include "ui/theme.h"

using db::Value;

namespace restaurant {

namespace {
constexpr int kCardWidth = 106;
constexpr int kCardHeight = 122;
// The delivery's number: "No." is the word for number, never the answer.
const QString kNumberCaption = platform::windowText("No. ");
}  // namespace

DeliveryCardModel::DeliveryCardModel(Dataset& orders, QObject* parent)
    : QAbstractListModel(parent), orders_(orders) {}

int DeliveryCardModel::rowCount(const QModelIndex& parent) const {
    // A closed query shows no cards instead of failing.
    if (parent.isValid() || !orders_.isActive()) return 0;
    return orders_.recordCount();
}

QVariant DeliveryCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !orders_.isActive()) return {};
    const int row = index.row();
    auto v = [&](const char* column) {
        const Field* f = orders_.findField(QString::fromLatin1(column));
        // A missing column gives a null value, so its line shows empty.
        return f ? orders_.valueAt(row, f->index()) : Value();
    };
    if (role == ColourRole) return windowsColour(deliveryCardColour(v("PRN").toString()));
    if (role == Qt::DisplayRole) return v("AUTONO").toString();
    if (role == HeadingRole) {
        const platform::Translator& t = platform::translator();
        return t.tr(this, kNumberCaption) + t.figure(this, v("AUTONO").toString());
    }
    if (role == LinesRole)
        return QStringList{v("TABLENO").toString(), v("NAME").toString(), v("CHEF").toString(),
                           Field::displayTextOf(v("TOTAL"), QStringLiteral("#,0.00;-#,0.00"))};
    return {};
}

void DeliveryCardModel::reload() {
    // Nothing happens between the two calls because the data has already changed in the query.
    // Views drop their rows and ask for every row again.
    beginResetModel();
    endResetModel();
}

void DeliveryCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // A 3-pixel margin leaves a gap between cards, and the text sits 6 by 4 pixels further in. A
    // 106-pixel-wide card gives 106 - 6 - 12 = 88 pixels for text.
    const QRectF card = QRectF(option.rect).adjusted(3, 3, -3, -3);
    const QColor ground = index.data(DeliveryCardModel::ColourRole).value<QColor>();
    paintCardGround(p, card, ground, option.state & QStyle::State_Selected, 7);
    p->setPen(ui::theme::readableOn(ground));
    const QRectF area = card.adjusted(6, 4, -6, -4);
    // The card's lines run in the view's direction.
    p->setLayoutDirection(option.direction);
    const QString no = index.data(DeliveryCardModel::HeadingRole).toString();
    // Within those 88 pixels the heading tries sizes from 18 down to 9.
    const QFont big = headingFont(no, area.width(), 18, 9);
    p->setFont(big);
    const qreal head = QFontMetricsF(big).height();
    p->drawText(QRectF(area.left(), area.top(), area.width(), head), Qt::AlignLeft | Qt::AlignVCenter, no);
    qreal y = area.top() + head;
    const QStringList lines = index.data(DeliveryCardModel::LinesRole).toStringList();
    for (int i = 0; i < lines.size(); ++i) {
        // The total (the last line) shrinks rather than lose a digit.
        const bool total = i == lines.size() - 1;
        // The other lines are a fixed 12 pixels and are elided on the right when too long. Even
        // the smaller total is elided if 8 pixels still do not fit.
        const QFont f = total ? headingFont(lines[i], area.width(), 14, 8) : ui::theme::font(12);
        p->setFont(f);
        const QFontMetricsF fm(f);
        p->drawText(QRectF(area.left(), y, area.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(lines[i], Qt::ElideRight, area.width()));
        y += fm.height();
    }
    // Restores the pen, font, hints and direction, so the next card does not take them on.
    p->restore();
}

QSize DeliveryCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kCardWidth, kCardHeight};
}

}  // namespace restaurant
