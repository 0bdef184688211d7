/*
 * Shows the items of a category as painted cards and the categories as a strip of checkable tiles,
 * both read from Dataset queries. CardModel exposes the card query's rows through roles, caching
 * each column index by name until the query opens, closes or changes rows. CardDelegate paints
 * each card from those roles, and cardFaces lays out its texts and fits their fonts. ItemCards
 * puts the card view above two category-end keys and sizes the cards to the available width.
 * CategoryTiles keeps one button per category row, adds or deletes buttons on each refresh, and
 * checks the tile of the query's current record.
 */
#include "sale/itemcards.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "ui/theme.h"

using db::Value;

namespace touch {

namespace {

// ColourRole uses this when OFRE is null or 0.
constexpr int kCardColour = 16770764;  // the card colour of an item without its own

// Colours as the settings store them: 0x00BBGGRR.
QColor tColor(int c) {
    return ui::theme::stored(c);
}

// The largest pixel size from `pixels` down to `smallest` at which `text`
// fits `width`.
QFont fitted(QFont f, int pixels, int smallest, const QString& text, qreal width) {
    // The loop stops before trying `smallest`. When no larger size fits, `smallest` is set without
    // being measured. For example, with 20 down to 8, it tries 20, 19 and so on down to 9, then
    // returns 8.
    for (; pixels > smallest; --pixels) {
        f.setPixelSize(pixels);
        if (QFontMetricsF(f).horizontalAdvance(text) <= width) return f;
    }
    f.setPixelSize(smallest);
    return f;
}

// A card: the description on the card's colour, the price below it and the
// second-currency price beside it.
class CardDelegate : public QStyledItemDelegate {
public:
    explicit CardDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}
    // When setCardColumns has given the view a grid, every card takes the grid cell's size. Until
    // then the default hint applies.
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        const QSize grid = view_->gridSize();
        return grid.isValid() ? grid : QStyledItemDelegate::sizeHint(opt, index);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The view's spacing is 0, so the 3-pixel inset on every side is what leaves a gap between
        // neighbouring cards.
        const QRectF r = QRectF(opt.rect).adjusted(3, 3, -3, -3);
        const QColor back = index.data(CardModel::ColourRole).value<QColor>();
        QPainterPath path;
        path.addRoundedRect(r, 8, 8);
        // The darker fill appears only while the pointer is over the card with the left button
        // held. State_MouseOver needs the view's mouse tracking, which ItemCards turns on.
        const bool down =
            opt.state & QStyle::State_MouseOver && QApplication::mouseButtons() & Qt::LeftButton;
        p->fillPath(path, down ? back.darker(115) : back);
        p->setPen(QPen(back.darker(150), 2));
        p->drawPath(path);

        // Both figures are read before layout because cardFaces shrinks the fonts to fit these
        // exact strings.
        const QString price = index.data(CardModel::PriceRole).toString();
        const QString second = index.data(CardModel::SecondPriceRole).toString();
        const CardFaces f = cardFaces(r, opt.font, price, second);
        p->setFont(f.nameFont);
        // The description's ink is chosen against the card's own colour.
        p->setPen(ui::theme::readableOn(back));
        p->drawText(f.name, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
                    index.data(Qt::DisplayRole).toString());
        p->setPen(Qt::NoPen);
        // The price band is the base colour at alpha 210, so the card colour shows faintly through
        // it.
        QColor band = ui::theme::kBase;
        band.setAlpha(210);
        p->setBrush(band);
        p->drawRoundedRect(f.priceBox, 5, 5);
        p->setFont(f.priceFont);
        p->setPen(ui::theme::kWarning);
        p->drawText(f.price, Qt::AlignLeft | Qt::AlignVCenter, price);
        p->setFont(f.secondFont);
        p->setPen(ui::theme::kInk);
        p->drawText(f.second, Qt::AlignRight | Qt::AlignVCenter, second);
        // This pairs with the save above, so the font, pen and brush changes do not leak into the
        // next card.
        p->restore();
    }

private:
    QListView* view_;
};

}  // namespace

// ---------------------------------------------------------------------------

CardModel::CardModel(Dataset* ds, QObject* parent) : QAbstractListModel(parent), ds_(ds) {
    // Any of these three signals resets the model and empties the column cache. Column indexes are
    // looked up again after a reopen, which may bring a different set of fields.
    for (auto signal : {&Dataset::opened, &Dataset::closed, &Dataset::rowsChanged})
        connect(ds, signal, this, [this] {
            beginResetModel();
            columns_.clear();
            endResetModel();
        });
}

void CardModel::setSecondColumn(const QString& column) {
    // A reset makes the view ask again for every SecondPriceRole value under the new column name.
    beginResetModel();
    second_ = column;
    endResetModel();
}

int CardModel::rowCount(const QModelIndex& parent) const {
    // This is a flat list: a valid parent has no children, and an inactive query shows no cards.
    if (parent.isValid() || !ds_->isActive()) return 0;
    return ds_->recordCount();
}

QVariant CardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !ds_->isActive()) return {};
    // A column the query lacks gives a null Value. Each role then degrades to empty text, a zero
    // price or no second price instead of failing.
    auto at = [&](const QString& name) -> Value {
        const int c = column(name);
        return c < 0 ? Value() : ds_->valueAt(index.row(), c);
    };
    switch (role) {
        case Qt::DisplayRole:
            return at(QStringLiteral("DESCR1")).toString();
        case PriceRole:
            return at(QStringLiteral("POSPRICE1")).toMoney().format(QStringLiteral("#,0.00;-#,0.00"));
        case SecondPriceRole: {
            const Value second = at(second_);
            // A null second value gives an empty string, which cardFaces treats as zero width.
            return second.isNull() ? QString() : second.toMoney().format(QStringLiteral("0.00"));
        }
        case ColourRole: {
            // A card without a colour of its own keeps the card colour.
            const Value ofre = at(QStringLiteral("OFRE"));
            // Any non-zero OFRE is used as the stored colour. A null or 0 OFRE falls back to
            // kCardColour.
            return tColor(ofre.isNull() || ofre.toInt() == 0 ? kCardColour : int(ofre.toInt()));
        }
        default:
            return {};
    }
}

// Misses are cached as -1 too, so findField runs once per name until the next reset clears the
// cache. The cache is mutable so that const data() can fill it.
int CardModel::column(const QString& key) const {
    auto it = columns_.constFind(key);
    if (it != columns_.constEnd()) return *it;
    const Field* f = ds_->findField(key);
    const int c = f ? f->index() : -1;
    columns_.insert(key, c);
    return c;
}

CardFaces cardFaces(const QRectF& r, const QFont& base, const QString& price, const QString& second) {
    CardFaces f;
    const qreal h = r.height();
    // For h = 100, the box starts 36 px above the bottom and is 34 px tall, leaving 2 px below it.
    // It is inset 4 px on each side.
    f.priceBox = QRectF(r.left() + 4, r.bottom() - h * 0.36, r.width() - 8, h * 0.34);
    const qreal inner = f.priceBox.width() - 8;
    QFont bold = base;
    bold.setBold(true);
    // For h = 100, the price starts at 17 px bold and the second figure at 12 px. Each shrinks
    // toward 8 or 7 px until it fits `inner`, the box width less 8.
    f.priceFont = fitted(bold, std::max(12, int(h * 0.17)), 8, price, inner);
    f.secondFont = fitted(base, std::max(10, int(h * 0.12)), 7, second, inner);
    const qreal priceW = QFontMetricsF(f.priceFont).horizontalAdvance(price);
    const qreal secondW = second.isEmpty() ? 0 : QFontMetricsF(f.secondFont).horizontalAdvance(second);
    const QRectF text = f.priceBox.adjusted(4, 0, -4, 0);
    // Side by side needs both widths plus an 8-pixel gap within the box less its 4-pixel margins.
    // For example, with a 120-pixel box the text area is 112, so a 70-pixel price and a 30-pixel
    // second figure fit (108), while 80 and 30 (118) do not.
    if (priceW + secondW + 8 <= text.width()) {
        // Side by side, each in its own part of the box.
        f.price = QRectF(text.left(), text.top(), priceW + 1, text.height());
        f.second = QRectF(text.right() - secondW - 1, text.top(), secondW + 1, text.height());
    } else {
        // The second price above the price, in the box's upper third.
        const qreal top = QFontMetricsF(f.secondFont).height();
        // When stacked, the box grows upward by one line of the second font, taking that height
        // from the description.
        f.priceBox.setTop(f.priceBox.top() - top);
        f.second = QRectF(text.right() - secondW - 1, f.priceBox.top(), secondW + 1, top);
        f.price = QRectF(text.left(), f.priceBox.top() + top, priceW + 1, f.priceBox.height() - top);
    }
    // The description runs from 4 px below the card's top to 2 px above the price box, wherever
    // that box ended up.
    f.name = QRectF(r.left() + 6, r.top() + 4, r.width() - 12, f.priceBox.top() - r.top() - 6);
    f.nameFont = bold;
    // The description's font is not fitted. It is drawn word-wrapped at max(12, 16% of the height)
    // pixels.
    f.nameFont.setPixelSize(std::max(12, int(h * 0.16)));
    return f;
}

// ---------------------------------------------------------------------------

ItemCards::ItemCards(Dataset* stock, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("cardsPanel"));
    ui::theme::setLook(this, "itemCards");
    auto* centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(4);
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("s"));
    // The model is parented to the view, so it is deleted with the view.
    model_ = new CardModel(stock, view_);
    model_->setObjectName(QStringLiteral("sDBCardView1"));
    view_->setModel(model_);
    view_->setItemDelegate(new CardDelegate(view_));
    // Icon mode with static movement, Adjust resizing, uniform sizes and wrapping makes the cards
    // flow in rows of equal cells. The rows reflow whenever the view is resized.
    view_->setViewMode(QListView::IconMode);
    view_->setMovement(QListView::Static);
    view_->setResizeMode(QListView::Adjust);
    view_->setUniformItemSizes(true);
    view_->setWrapping(true);
    view_->setSpacing(0);
    // There is no selection and no focus, so a tap never leaves a highlighted card and keyboard
    // focus stays with the entry field.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Mouse tracking is what sets State_MouseOver, which the delegate needs for its pressed look.
    view_->setMouseTracking(true);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    centre->addWidget(view_, 1);
    // The label is a child of the viewport, so it sits over the cards' area. Its visibility
    // changes only when the model resets.
    auto* noItems = new QLabel(QStringLiteral("No Item Found"), view_->viewport());
    noItems->setObjectName(QStringLiteral("noItems"));
    noItems->setFont(ui::theme::font(18));
    noItems->move(16, 16);
    noItems->adjustSize();
    connect(model_, &QAbstractItemModel::modelReset, noItems,
            [this, noItems] { noItems->setVisible(model_->rowCount() == 0); });

    navigator_ = new QWidget(this);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    ui::theme::setLook(navigator_, "navigator");
    auto* nav = new QHBoxLayout(navigator_);
    nav->setContentsMargins(0, 0, 0, 0);
    // Each button's lambda captures its own `last` by value, so First emits false and Last emits
    // true.
    for (const bool last : {false, true}) {
        auto* b = new QPushButton(last ? QStringLiteral("Last category \u25B6\u25B6")
                                       : QStringLiteral("\u25C0\u25C0 First category"),
                                  navigator_);
        b->setObjectName(last ? QStringLiteral("DBNavigator1Last") : QStringLiteral("DBNavigator1First"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, last] { emit categoryEndTapped(last); });
        nav->addWidget(b);
    }
    centre->addWidget(navigator_);
    // Scale 1.0 gives the base sizes: a 14 px font, a 12 px scroll bar and 34 px keys.
    applyScale(1.0);
}

void ItemCards::applyScale(double k) {
    view_->setFont(ui::theme::font(qRound(14 * k)));
    view_->verticalScrollBar()->setFixedWidth(qRound(12 * k));
    // This finds the two category-end keys built in the constructor.
    for (QPushButton* b : navigator_->findChildren<QPushButton*>()) {
        b->setFixedHeight(qRound(34 * k));
        b->setFont(ui::theme::font(qRound(14 * k), true));
    }
}

// Example: with 1000 px available, a 12 px scroll bar and k = 1, 988 / 135 gives 7 columns. The
// cards are 988 / 7 = 141 px wide and max(80, 105) = 105 px tall. Narrow widths still give at
// least 3 columns and cards at least 90 px wide.
void ItemCards::setCardColumns(int avail, double k) {
    avail -= view_->verticalScrollBar()->width();
    const int columns = std::max(3, int(avail / (135 * k)));
    const int cardW = std::max(90, avail / columns);
    view_->setGridSize(QSize(cardW, std::max(80, cardW * 3 / 4)));
}

// ---------------------------------------------------------------------------

CategoryTiles::CategoryTiles(Dataset* categ, QWidget* parent) : QScrollArea(parent), categ_(categ) {
    setObjectName(QStringLiteral("DBCtrlGrid2"));
    ui::theme::setLook(this, "tiles");
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip has a fixed height of 126 px, and refresh divides it among the rows of tiles in
    // use.
    setFixedHeight(126);
    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("tiles"));
    auto* grid = new QGridLayout(tiles);
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    // The scroll area takes ownership of the tiles widget, and refresh later reaches the grid
    // through widget()->layout().
    setWidget(tiles);
    group_ = new QButtonGroup(this);
    // An exclusive group lets only one tile be checked at a time.
    group_->setExclusive(true);
}

void CategoryTiles::refresh(int rows, const QColor& back, const QColor& ink, double k) {
    auto* grid = qobject_cast<QGridLayout*>(widget()->layout());
    const int n = categ_->isActive() ? categ_->recordCount() : 0;
    const int columns = 7;
    if (rows <= 0) rows = 3;
    // Fewer categories than the strip holds: the tiles share its height.
    const int used = std::clamp((n + columns - 1) / columns, 1, rows);
    const int tileHeight = std::max(36, (height() - 4 - (used - 1) * 4) / used);
    const QColor selected = tColor(16761414);
    // Buttons are reused from refresh to refresh and only added or removed at the end. The group
    // id, object name and grid cell of each stay tied to the row index captured when it was made.
    while (tiles_.size() < n) {
        auto* b = new QPushButton(widget());
        b->setObjectName(QStringLiteral("tile%1").arg(tiles_.size()));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setProperty("translate", false);  // a category's stored name
        const int index = int(tiles_.size());
        group_->addButton(b, index);
        connect(b, &QPushButton::clicked, this, [this, index] { emit tileTapped(index); });
        grid->addWidget(b, index / columns, index % columns);
        tiles_ << b;
    }
    while (tiles_.size() > n) delete tiles_.takeLast();
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    const Field* descr = categ_->isActive() ? categ_->findField(QStringLiteral("DESCR")) : nullptr;
    // recNo is 1-based, so record 1 checks tile 0. An inactive query gives -1, which leaves every
    // tile unchecked.
    const int current = categ_->isActive() ? categ_->recNo() - 1 : -1;
    for (int i = 0; i < n; ++i) {
        // A caption callback, when set, replaces the DESCR column for every tile.
        if (caption)
            tiles_[i]->setText(caption(i));
        else
            tiles_[i]->setText(descr ? categ_->valueAt(i, descr->index()).toString() : QString());
        tiles_[i]->setFixedHeight(tileHeight);
        tiles_[i]->setFont(ui::theme::font(qRound(17 * k), true));
        // A tile's own colour replaces `back`. Its ink is passed as an empty QColor rather than
        // `ink`.
        const std::optional<QColor> own = colour ? colour(i) : std::nullopt;
        if (own)
            ui::theme::setDataColours(tiles_[i], *own, QColor(), selected);
        else
            ui::theme::setDataColours(tiles_[i], back, ink, selected);
        tiles_[i]->setChecked(i == current);
    }
    // The row below the last row of tiles takes the spare height, which keeps the tiles packed at
    // the top. For 10 categories, that is row 2.
    if (n > 0) grid->setRowStretch((n - 1) / columns + 1, 1);
}

}  // namespace touch
