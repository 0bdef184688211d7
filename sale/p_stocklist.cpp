/*
 * Lets the cashier find an item in the data module's shared stock query and leaves the query
 * standing on it. PagedDatasetModel shows stock in cxGrid1. Typing in Edit1 runs the as-typed
 * search and Enter runs the full search. Moving the grid's current row moves stock's record, after
 * which followItem lists that item's quantity per site from the local SITES.db query into cxGrid2.
 * FormShow runs on each show: it picks the price and discount fields from the settings, and when
 * the MOB setting is 1 it hides the quantity column and the whole sites panel. done closes SITES
 * however the dialog ends.
 */
#include "sale/p_stocklist.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "sale/stocklistmodel.h"
#include "sale/stocksearch.h"
#include "ui/fillscreen.h"
#include "ui/theme.h"
#include "ui/theme_lists.h"
#include "ui/touchkeys.h"
#include "ui/windowguard.h"

Tf_stocklist* f_stocklist = nullptr;

namespace {

// Columns of the item grid; the "Price" column (3) and "Disc%" (5) change
// field with the settings.
constexpr int kPriceColumn = 3;
constexpr int kDiscColumn = 5;
// Index of "QTY" in the field list below, hidden when the MOB setting is 1. All three indices must
// follow that list's order.
constexpr int kQtyColumn = 7;

// TabFocus keeps a tap on the button from taking focus, so the search field keeps it.
QPushButton* bar(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(140, 52);
    b->setFont(ui::pixelFont(b->font(), 18, true));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Shared setup of both grids: whole-row single selection, read-only cells and 40-pixel rows. The
// item grid then overrides the stretch mode column by column.
QTableView* grid(const char* name, QWidget* parent) {
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(40);
    g->setFont(ui::pixelFont(g->font(), 17));
    g->horizontalHeader()->setFont(ui::pixelFont(g->font(), 16, true));
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return g;
}

}  // namespace

Tf_stocklist::Tf_stocklist(Tposmodule& module, QWidget* parent) : QDialog(parent), posmodule(module) {
    if (!f_stocklist) f_stocklist = this;
    setObjectName(QStringLiteral("f_stocklist"));
    setWindowTitle(QStringLiteral("Stock List"));
    ui::fillScreen(*this, parent);
    ui::theme::setLook(this, "list");

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(ui::pixelFont(Edit1->font(), 22, true));
    Edit1->setMinimumHeight(52);
    Edit1->setPlaceholderText(QStringLiteral("Description, item or barcode"));
    RzBitBtn3 = bar("RzBitBtn3", QStringLiteral("OK"), this);
    RzBitBtn4 = bar("RzBitBtn4", QStringLiteral("Cancel"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(Edit1, 1);
    top->addWidget(RzBitBtn3);
    top->addWidget(RzBitBtn4);

    // Shows the shared posmodule.stock query, which the searches in this file filter. Captions
    // pair with fields by position.
    dstock = new PagedDatasetModel(
        posmodule.stock,
        {"ITEM", "DESCR1", "DESCR2", "POSPRICE1", "us", "SALESDISC", "PRICEE", "QTY", "CATEGORY"},
        {"Item", "Description", "Descr. 2", "Price", "Price 2", "Disc%", "Sp", "Qty", "Cat. Id"}, this);
    cxGrid1 = grid("cxGrid1", this);
    dstock->setColumnGround(kPriceColumn, ui::theme::priceColumnGround());
    cxGrid1->setModel(dstock);
    QHeaderView* h = cxGrid1->horizontalHeader();
    h->setSectionResizeMode(1, QHeaderView::Stretch);
    // Description and the second description stretch while the other columns fit their content.
    // Column 2 is set to fit here and back to stretch on the next line, so that line must stay
    // after the loop.
    for (int c : {0, 2, 3, 4, 5, 6, 7, 8}) h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(2, QHeaderView::Stretch);
    h->setMinimumSectionSize(70);
    cxGrid1->installEventFilter(this);
    // A double click needs no extra step, because the click has already moved stock through
    // currentRowChanged.
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tf_stocklist::currentRowChanged);
    // Each reset makes the first row current, so Enter or OK picks a real item, and the sites
    // panel follows it.
    connect(dstock, &QAbstractItemModel::modelReset, this, [this] {
        if (dstock->rowCount() > 0) cxGrid1->setCurrentIndex(dstock->index(0, 0));
        followItem();
    });

    // The sites of the current item.
    SITES = std::make_unique<Dataset>(QStringLiteral("SITES"));
    // followItem rebuilds these rows. The proxy filters them by site name, case-insensitively,
    // taking the text of SitesFilter as a fixed string.
    sites = new QStandardItemModel(0, 2, this);
    sites->setHorizontalHeaderLabels({QStringLiteral("Site"), QStringLiteral("On Hand")});
    sitesShown = new QSortFilterProxyModel(this);
    sitesShown->setSourceModel(sites);
    sitesShown->setFilterKeyColumn(0);
    sitesShown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    cxGrid2 = grid("cxGrid2", this);
    cxGrid2->setModel(sitesShown);
    cxGrid2->setMaximumHeight(190);
    cxGrid2->setFocusPolicy(Qt::TabFocus);
    SitesFilter = new QLineEdit(this);
    SitesFilter->setObjectName(QStringLiteral("SitesFilter"));
    SitesFilter->setPlaceholderText(QStringLiteral("Site"));
    SitesFilter->setMinimumHeight(40);
    SitesFilter->setMaximumWidth(160);
    connect(SitesFilter, &QLineEdit::textChanged, sitesShown, &QSortFilterProxyModel::setFilterFixedString);
    SitesTotal = new QLabel(this);
    SitesTotal->setObjectName(QStringLiteral("SitesTotal"));
    SitesTotal->setFont(ui::pixelFont(SitesTotal->font(), 18, true));
    SitesTotal->setProperty("translate", false);
    auto* nav = new QVBoxLayout;
    nav->addWidget(SitesFilter);
    auto* navRow = new QHBoxLayout;
    const QStringList navTexts = {"|<", "<", ">", ">|"};
    for (int i = 0; i < navTexts.size(); ++i) {
        QPushButton* b = ui::touchKey(navTexts[i], this, QSize(48, 40));
        b->setObjectName(QStringLiteral("SitesNav%1").arg(i));
        // Buttons 0 to 3 go to the first, previous, next and last of the filtered rows. With 5
        // rows and row 4 current, next stays at min(4, 5 - 1) = 4. With no current row, previous
        // and next count from row 0.
        connect(b, &QPushButton::clicked, this, [this, i] {
            const int rows = sitesShown->rowCount();
            if (rows == 0) return;
            const int now = cxGrid2->currentIndex().isValid() ? cxGrid2->currentIndex().row() : 0;
            const int to = i == 0   ? 0
                           : i == 1 ? qMax(0, now - 1)
                           : i == 2 ? qMin(rows - 1, now + 1)
                                    : rows - 1;
            cxGrid2->setCurrentIndex(sitesShown->index(to, 0));
        });
        navRow->addWidget(b);
    }
    nav->addLayout(navRow);
    nav->addWidget(SitesTotal);
    nav->addStretch(1);
    auto* sitesRow = new QHBoxLayout;
    sitesRow->addWidget(cxGrid2, 1);
    sitesRow->addLayout(nav);

    RzBitBtn1 = bar("RzBitBtn1", QStringLiteral("Cancel"), this);
    RzBitBtn2 = bar("RzBitBtn2", QStringLiteral("OK"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(RzBitBtn1);
    bottom->addWidget(RzBitBtn2);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->addLayout(top);
    root->addWidget(cxGrid1, 1);
    root->addLayout(sitesRow);
    root->addLayout(bottom);

    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(RzBitBtn3, &QPushButton::clicked, this, &QDialog::accept);
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    ui::setEscapeButton(RzBitBtn1);
    connect(Edit1, &QLineEdit::textChanged, this, &Tf_stocklist::Edit1Change);
    // The filter catches Enter and the arrow keys before the line edit sees them; see eventFilter.
    Edit1->installEventFilter(this);
}

Tf_stocklist::~Tf_stocklist() {
    if (f_stocklist == this) f_stocklist = nullptr;
}

// Reports the field shown in the price column. FormShow sets it from the PRICE setting, and a
// search on Enter may switch it.
QString Tf_stocklist::priceField() const {
    return dstock->columnField(kPriceColumn);
}

// FormShow runs on every show, so the settings are read afresh each time the dialog opens.
void Tf_stocklist::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void Tf_stocklist::FormShow() {
    dstock->setColumnField(kPriceColumn,
                           sale::stockPriceColumn(posmodule.settingInt(QStringLiteral("PRICE"))));
    dstock->setSecondCurrency(QStringLiteral("POSPRICE1"), posmodule.SecondCurrencyRate);
    Edit1->setFocus();
    sale::prepareStockSearch(*posmodule.stock);
    // A DISCOUNTTYPE of 2 switches the "Disc%" column from SALESDISC to DISC2; any other value
    // leaves the field it had.
    if (posmodule.settingInt(QStringLiteral("DISCOUNTTYPE")) == 2)
        dstock->setColumnField(kDiscColumn, QStringLiteral("DISC2"));
    const bool mob = posmodule.settingInt(QStringLiteral("MOB")) == 1;
    cxGrid1->setColumnHidden(kQtyColumn, mob);
    for (QWidget* w : {static_cast<QWidget*>(cxGrid2), static_cast<QWidget*>(SitesFilter),
                       static_cast<QWidget*>(SitesTotal)})
        w->setVisible(!mob);
    for (int i = 0; i < 4; ++i)
        if (auto* b = findChild<QPushButton*>(QStringLiteral("SitesNav%1").arg(i))) b->setVisible(!mob);
    if (!mob) {
        try {
            // SITES gets its connection only here, and only when MOB is not 1. followItem checks
            // that connection, so while MOB is 1 no site query runs.
            SITES->setConnection(&posmodule.local(QStringLiteral("SITES.db")));
            SITES->setSql({QStringLiteral("SELECT * FROM SITES"), QStringLiteral("WHERE ITEM=:ITEM  "),
                           QStringLiteral("ORDER BY ITEM,STTYPE,QTY DESC")});
            followItem();
        } catch (const std::exception& e) {
            qWarning() << "stock list, sites:" << e.what();
        }
    }
    // Leaves a row chosen earlier in place; otherwise the first row becomes current.
    if (dstock->rowCount() > 0 && !cxGrid1->currentIndex().isValid())
        cxGrid1->setCurrentIndex(dstock->index(0, 0));
}

// Grid rows count from 0 and stock's record numbers from 1, so row 0 is record 1. stock is moved
// only when it stands elsewhere. A failed move is logged, and the sites still refresh.
void Tf_stocklist::currentRowChanged() {
    const QModelIndex i = cxGrid1->currentIndex();
    Dataset& stock = *posmodule.stock;
    try {
        if (i.isValid() && stock.isActive() && stock.recNo() != i.row() + 1) stock.setRecNo(i.row() + 1);
    } catch (const std::exception& e) {
        qWarning() << "stock list:" << e.what();
    }
    followItem();
}

// Clears the sites first, so a failed or skipped read never leaves another item's sites on screen.
// It returns early before FormShow has given SITES a connection, while MOB hides the grid, or when
// stock has no current row.
void Tf_stocklist::followItem() {
    sites->removeRows(0, sites->rowCount());
    SitesTotal->clear();
    if (!SITES->connection() || !cxGrid2->isVisibleTo(this)) return;
    Dataset& stock = *posmodule.stock;
    try {
        // SITES is closed before its ITEM parameter changes, so the query reruns for the new item.
        SITES->close();
        if (!stock.isActive() || stock.isEmpty()) return;
        SITES->setParam(QStringLiteral("ITEM"), stock[QStringLiteral("ITEM")].asString());
        SITES->open();
        // The footer sums every site's quantity for the item, including rows the filter box hides:
        // sites holding 2.5 and 4 total 6.5.
        Money total;
        for (SITES->first(); !SITES->eof(); SITES->next()) {
            const Money qty = (*SITES)[QStringLiteral("QTY")].asMoney();
            total += qty;
            auto* site = new QStandardItem((*SITES)[QStringLiteral("SITE")].asString());
            auto* onHand = new QStandardItem(qty.format(QStringLiteral("#,0.###")));
            onHand->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sites->appendRow({site, onHand});
        }
        SitesTotal->setText(QStringLiteral("On Hand: ") + total.format(QStringLiteral("#,0.###")));
    } catch (const std::exception& e) {
        qWarning() << "stock list, sites:" << e.what();
    }
}

// Every change of the text, typed or pasted, runs the as-typed search on the shared stock query.
void Tf_stocklist::Edit1Change(const QString& text) {
    try {
        sale::searchStockAsTyped(*posmodule.stock, text);
    } catch (const std::exception& e) {
        qWarning() << "stock search:" << e.what();  // the list keeps what it showed
    }
}

void Tf_stocklist::Edit1KeyPress() {
    const QString text = Edit1->text();
    // Enter on an empty search takes the current row, as OK does.
    if (text.isEmpty()) {
        accept();
        return;
    }
    try {
        // The search on Enter also looks in posmodule.barcodes. When it names a price column, that
        // column replaces the one FormShow chose.
        if (const auto column = sale::searchStockOnEnter(*posmodule.stock, *posmodule.barcodes, text))
            dstock->setColumnField(kPriceColumn, *column);
    } catch (const std::exception& e) {
        qWarning() << "stock search:" << e.what();
    }
    const QSignalBlocker quiet(Edit1);  // emptying the field is no new search
    Edit1->clear();
}

bool Tf_stocklist::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Returning true keeps Enter from reaching the line edit and the dialog's default-button
        // handling.
        if (enter && watched == Edit1) {
            Edit1KeyPress();
            return true;
        }
        if (enter && watched == cxGrid1) {
            accept();
            return true;
        }
        // Up and down in the search move through the list.
        if (watched == Edit1 && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            cxGrid1->setFocus();
            // The same key event is passed to the grid, so the first Up or Down press already
            // moves its current row.
            QCoreApplication::sendEvent(cxGrid1, e);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Runs for accept and reject alike, so SITES is closed whichever button or key ends the dialog,
// while stock keeps its position.
void Tf_stocklist::done(int r) {
    try {
        SITES->close();
    } catch (const std::exception& e) {
        qWarning() << "stock list, sites:" << e.what();
    }
    QDialog::done(r);
}
