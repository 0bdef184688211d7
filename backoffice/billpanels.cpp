/*
 * Shows the rows of a dataset as rounded panels in a wrapping grid, one panel per row. A delegate
 * paints each panel from the listed fields: the TOTAL field goes in a box at the top right, and
 * the other fields become text lines beside and below it. The view keeps the chosen panel and the
 * dataset's current row in step both ways: choosing a panel moves the dataset, and a model reset
 * selects the dataset's current row again. A left press held for 650 ms without moving asks for
 * the context menu at that point.
 */
#include "backoffice/billpanels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "ui/theme.h"

namespace {

class PanelDelegate : public QStyledItemDelegate {
public:
    // Each pair is a field name and a caption put before its text; a field the dataset lacks is
    // skipped when painting.
    PanelDelegate(Dataset& ds, QList<std::pair<QString, QString>> fields, BillPanels* view)
        : QStyledItemDelegate(view), ds_(ds), fields_(std::move(fields)), view_(view) {}

    // A panel fills its cell of the grid.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The 4 pixels taken off leave the 2-pixel margin that paint() also takes off each side.
        return view_->gridSize() - QSize(4, 4);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(opt.rect).adjusted(2, 2, -2, -2);
        const bool chosen = opt.state & QStyle::State_Selected;
        p->setPen(QPen(chosen ? ui::theme::kMarker : ui::theme::kLine, chosen ? 3 : 1));
        p->setBrush(ui::theme::kBase);
        p->drawRoundedRect(r, 6, 6);

        QStringList lines;
        QString total;
        bool zero = false;
        for (const auto& [field, caption] : fields_) {
            const Field* f = ds_.findField(field);
            if (!f) continue;
            // The value comes from the panel's own row, not from the dataset's current record.
            const db::Value v = ds_.valueAt(index.row(), f->index());
            if (field.compare(QLatin1String("TOTAL"), Qt::CaseInsensitive) == 0) {
                total = Field::displayTextOf(v, f->displayFormat());
                zero = v.toMoney() == Money();
            } else {
                const QString text = Field::displayTextOf(v, f->displayFormat());
                lines << (caption.isEmpty() ? text : caption + text);
            }
        }
        // The third line and beyond share one line: the name, the user.
        if (lines.size() > 2) {
            QStringList rest = lines.mid(2);
            rest.removeAll(QString());
            lines = lines.mid(0, 2);
            if (!rest.isEmpty()) lines << rest.join(QStringLiteral("  \u00b7  "));
        }
        // The total on the right: light grey, red when the bill is worth 0.
        // Its box is as wide as the figure (at most 114 pixels), leaving the
        // number its room on a narrow panel.
        QFont big = opt.font;
        big.setPixelSize(15);
        big.setBold(true);
        // The upper bound never falls below 60, as std::clamp needs: a 100-pixel panel gives
        // max(60, 38) = 60. A figure 40 pixels wide gets 40 + 12 = 52, which is raised to 60.
        const double totalWidth = std::clamp(QFontMetricsF(big).horizontalAdvance(total) + 12, 60.0,
                                             std::max(60.0, std::min(114.0, r.width() - 62)));
        const QRectF totalBox(r.right() - totalWidth - 4, r.top() + 4, totalWidth, 26);
        // A figure is never cut: a large one takes a smaller font.
        while (big.pixelSize() > 9 && QFontMetricsF(big).horizontalAdvance(total) > totalWidth - 6)
            big.setPixelSize(big.pixelSize() - 1);
        p->setPen(Qt::NoPen);
        p->setBrush(zero ? ui::theme::kStop : ui::theme::kButton);
        p->drawRoundedRect(totalBox, 4, 4);
        p->setFont(big);
        p->setPen(zero ? ui::theme::kBase : ui::theme::kInk);
        p->drawText(totalBox.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, total);

        QFont small = opt.font;
        small.setPixelSize(13);
        p->setPen(ui::theme::kInk);
        double y = r.top() + 4;
        for (int i = 0; i < lines.size(); ++i) {
            QFont f = small;
            f.setBold(i == 0);
            if (i == 0) f.setPixelSize(15);
            p->setFont(f);
            // The first line sits beside the 26-pixel-high total box, so it leaves that box room.
            // The lines below the box get the panel's full width.
            const double width = i == 0 ? r.width() - totalWidth - 12 : r.width() - 8;
            const QString text = QFontMetrics(f).elidedText(lines[i], Qt::ElideRight, int(width));
            const double h = i == 0 ? 26 : 16;
            p->drawText(QRectF(r.left() + 6, y, width, h), Qt::AlignLeft | Qt::AlignVCenter, text);
            y += h;
            // Drawing stops once less than 12 pixels of the panel remain.
            if (y > r.bottom() - 12) break;
        }
        p->restore();
    }

private:
    Dataset& ds_;
    QList<std::pair<QString, QString>> fields_;
    BillPanels* view_;
};

}  // namespace

BillPanels::BillPanels(Dataset& ds, QList<std::pair<QString, QString>> fields, QWidget* parent)
    : QListView(parent), ds_(ds) {
    model_ = new DatasetModel(&ds, this);
    setModel(model_);
    setItemDelegate(new PanelDelegate(ds, std::move(fields), this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setGridSize(QSize(kPanelWidth + 4, kPanelHeight + 4));
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Three rows in view (sizeHint); the others by scrolling.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The chosen panel is the dataset's current row.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        // recNo counts from 1 and rows from 0. The equality check skips setting the record the
        // dataset already holds.
        if (!i.isValid() || !ds_.isActive() || ds_.recNo() == i.row() + 1) return;
        ds_.setRecNo(i.row() + 1);
    });
    // A reset clears the selection, so the panel of the current record is chosen again.
    connect(model_, &QAbstractItemModel::modelReset, this, &BillPanels::followDataset);
    // A long press is the finger's right click.
    hold_ = new QTimer(this);
    hold_->setSingleShot(true);
    hold_->setInterval(650);
    connect(hold_, &QTimer::timeout, this, [this] {
        // The long press emits the same signal that a right click emits under CustomContextMenu,
        // but only over a panel.
        if (indexAt(pressAt_).isValid()) emit customContextMenuRequested(pressAt_);
    });
}

void BillPanels::followDataset() {
    // A recNo of 0 or less means there is no current record, so no panel is chosen.
    if (!ds_.isActive() || ds_.recNo() <= 0) return;
    const QModelIndex i = model_->index(ds_.recNo() - 1, 0);
    if (i.isValid() && currentIndex() != i) setCurrentIndex(i);
}

void BillPanels::mousePressEvent(QMouseEvent* e) {
    // The base handler runs first, so the press selects its panel before the hold timer starts.
    QListView::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
        pressAt_ = e->position().toPoint();
        hold_->start();
    }
}

void BillPanels::mouseReleaseEvent(QMouseEvent* e) {
    // A release before 650 ms ends the long press without a menu.
    hold_->stop();
    QListView::mouseReleaseEvent(e);
}

QSize BillPanels::sizeHint() const {
    return {kColumns * (kPanelWidth + 4), kRows * (kPanelHeight + 4) + 2 * frameWidth()};
}

QSize BillPanels::minimumSizeHint() const {
    // The width may shrink to 40 per column; the height stays fixed at kRows panel rows.
    return {kColumns * 40, sizeHint().height()};
}

void BillPanels::resizeEvent(QResizeEvent* e) {
    // Six cells share the width.
    const int cell = std::max(viewport()->width() / kColumns, 40);
    if (gridSize().width() != cell) setGridSize(QSize(cell, kPanelHeight + 4));
    QListView::resizeEvent(e);
}

void BillPanels::mouseMoveEvent(QMouseEvent* e) {
    // A move of more than 12 pixels, such as a scroll by finger, cancels the long press.
    if ((e->position().toPoint() - pressAt_).manhattanLength() > 12) hold_->stop();
    QListView::mouseMoveEvent(e);
}
