#pragma once

#include <functional>
#include <optional>
// The item cards of a touch sale screen (one card for each item of the
// current category: description, price, second price, the card's colour),
// the two keys that jump to the first and the last category below them,
// and the strip of category tiles.

#include <QAbstractListModel>
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QRectF>
#include <QScrollArea>

class Dataset;
class QButtonGroup;
class QListView;
class QPushButton;

namespace touch {

// The item cards' model on the card query.
class CardModel : public QAbstractListModel {
public:
    enum Role { PriceRole = Qt::UserRole + 1, SecondPriceRole, ColourRole };
    CardModel(Dataset* ds, QObject* parent);
    // The column of the card's second figure (PRICEA unless the screen shows
    // another, such as the item's VAT).
    void setSecondColumn(const QString& column);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int column(const QString& name) const;
    Dataset* ds_;
    QString second_ = QStringLiteral("PRICEA");
    mutable QHash<QString, int> columns_;
};

// Where a card's texts go: the description above, the price box below with
// the price at the left and the second price at the right; when both do
// not fit side by side the second price moves above the price. Fonts shrink
// until every text fits its box: a figure is never cut.
struct CardFaces {
    QRectF name, priceBox, price, second;
    QFont nameFont, priceFont, secondFont;
};
CardFaces cardFaces(const QRectF& card, const QFont& base, const QString& price, const QString& second);

class ItemCards : public QFrame {
    Q_OBJECT
public:
    ItemCards(Dataset* stock, QWidget* parent);

    QListView* view() const { return view_; }          // s
    CardModel* model() const { return model_; }        // sDBCardView1
    QWidget* navigator() const { return navigator_; }  // DBNavigator1

    // Cards as wide as `columns` of them fill the view.
    void setCardColumns(int availableWidth, double k);
    void applyScale(double k);

signals:
    void categoryEndTapped(bool last);

private:
    QListView* view_ = nullptr;
    CardModel* model_ = nullptr;
    QWidget* navigator_ = nullptr;
};

// The category tiles (DBCtrlGrid2): seven across, as many rows as the
// settings give.
class CategoryTiles : public QScrollArea {
    Q_OBJECT
public:
    CategoryTiles(Dataset* categ, QWidget* parent);

    QButtonGroup* group() const { return group_; }

    // Re-reads the categories with `rows` rows, colours as given.
    void refresh(int rows, const QColor& back, const QColor& ink, double k);

    // A tile's text and colour by row, where the categories do not carry
    // them as DESCR (the tiles' colour then).
    std::function<QString(int row)> caption;
    std::function<std::optional<QColor>(int row)> colour;

signals:
    void tileTapped(int row);

private:
    Dataset* categ_;
    QButtonGroup* group_ = nullptr;
    QList<QPushButton*> tiles_;
};

}  // namespace touch
