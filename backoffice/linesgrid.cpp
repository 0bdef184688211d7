/*
 * Shows a dataset read-only: DatasetModel is limited to the given columns, CaptionProxy renames
 * the headers, formats times and filters, and a QTableView displays the result. The filter box,
 * the footer and the navigator all work on the proxy's rows. Counts, the TOTAL sum and
 * first/prior/next/last therefore follow what the filter leaves visible. The footer is recomputed
 * on each filter change and each reset of the source model.
 */
#include "backoffice/linesgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/datasetmodel.h"

namespace {

// Column captions of the grid in place of the fields' names.
// Times of day show as hours and minutes.
class CaptionProxy : public QSortFilterProxyModel {
public:
    CaptionProxy(QStringList captions, DatasetModel& source, QObject* parent)
        : QSortFilterProxyModel(parent), captions_(std::move(captions)), source_(source) {}
    // A Time field displays as hh:mm read straight from the dataset, so 14:05:37 shows as 14:05.
    // Every other field and role goes to the base proxy.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.isValid()) {
            const QModelIndex s = mapToSource(index);
            const Field* f = source_.fieldAt(s.column());
            if (f && f->dataType() == db::Type::Time && source_.dataset())
                return source_.dataset()
                    ->valueAt(s.row(), f->index())
                    .toTime()
                    .toString(QStringLiteral("hh:mm"));
        }
        return QSortFilterProxyModel::data(index, role);
    }
    // A caption replaces the header only when one exists for that column and it is non-empty;
    // otherwise the field's own header shows.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < captions_.size() &&
            !captions_[section].isEmpty())
            return captions_[section];
        return QSortFilterProxyModel::headerData(section, o, role);
    }

private:
    QStringList captions_;
    DatasetModel& source_;
};

}  // namespace

LinesGrid::LinesGrid(Dataset& ds, const QList<std::pair<QString, QString>>& columns, bool footerSum,
                     QWidget* parent)
    : QWidget(parent), ds_(ds), footerSum_(footerSum) {
    // names and captions are filled in the same order, so caption i belongs to column i.
    QStringList names, captions;
    for (const auto& [n, c] : columns) {
        names << n;
        captions << c;
    }
    model_ = new DatasetModel(&ds, this);
    model_->setColumns(names);
    proxy_ = new CaptionProxy(captions, *model_, this);
    proxy_->setSourceModel(model_);
    // Key column -1 makes the filter match text in any column, without regard to case.
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);

    grid = new QTableView(this);
    grid->setModel(proxy_);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(34);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    filter = new QLineEdit(this);
    filter->setObjectName(QStringLiteral("filter"));
    filter->setPlaceholderText(QStringLiteral("Filter"));
    filter->setClearButtonEnabled(true);
    connect(filter, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The filter is trimmed, so stray spaces typed around it don't hide rows. The footer is
        // recounted for the rows left.
        proxy_->setFilterFixedString(t.trimmed());
        updateFooter();
    });
    auto* nav = new QHBoxLayout;
    nav->setSpacing(4);
    const char* keys[] = {"|<", "<", ">", ">|"};
    for (int k = 0; k < 4; ++k) {
        auto* b = new QPushButton(QString::fromLatin1(keys[k]), this);
        b->setObjectName(QStringLiteral("nav%1").arg(k));
        b->setFixedWidth(56);
        b->setMinimumHeight(44);
        b->setAutoDefault(false);
        // k runs 0 to 3, matching move's cases: first, prior, next, last.
        connect(b, &QPushButton::clicked, this, [this, k] { move(k); });
        nav->addWidget(b);
    }
    footer = new QLabel(this);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(filter, 1);
    bottom->addLayout(nav);
    bottom->addWidget(footer, 1);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    box->addWidget(grid, 1);
    box->addLayout(bottom);

    // After each reset of the data, the columns fit their contents again and the footer is
    // recounted.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        grid->resizeColumnsToContents();
        updateFooter();
    });
    updateFooter();
}

int LinesGrid::visibleRows() const {
    return proxy_->rowCount();
}

void LinesGrid::updateFooter() {
    const int rows = proxy_->rowCount();
    QString text = QStringLiteral("Lines: %1").arg(rows);
    // Sums TOTAL over the visible rows, each mapped back to its dataset row. Without a TOTAL field
    // or an open dataset the sum stays 0.00. Example: a filter leaving totals 10.00 and -2.50
    // shows "Lines: 2     Total: 7.50".
    if (footerSum_) {
        Money sum;
        const Field* total = ds_.isActive() ? ds_.findField(QStringLiteral("TOTAL")) : nullptr;
        if (total) {
            for (int r = 0; r < rows; ++r) {
                const int source = proxy_->mapToSource(proxy_->index(r, 0)).row();
                sum = sum + ds_.valueAt(source, total->index()).toMoney();
            }
        }
        text += QStringLiteral("     Total: %1").arg(sum.format(QStringLiteral("#,0.00;-#,0.00")));
    }
    footer->setText(text);
}

void LinesGrid::move(int how) {
    const int rows = proxy_->rowCount();
    if (rows == 0) return;
    // With no current row, prior and next start from row 0, so "next" then goes to row 1.
    int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    switch (how) {
        case 0:
            row = 0;
            break;
        case 1:
            row = std::max(0, row - 1);
            break;
        case 2:
            // Next stops at the last visible row and prior stops at row 0; an empty grid returned
            // above.
            row = std::min(rows - 1, row + 1);
            break;
        default:
            row = rows - 1;
    }
    grid->setCurrentIndex(proxy_->index(row, 0));
    grid->scrollTo(grid->currentIndex());
}
