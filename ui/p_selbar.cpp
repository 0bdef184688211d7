/*
 * Lets the user pick a pack. A fixed five-row table shows barcode, pack and price, built by
 * ui::packRows from the current row of the item dataset, with five numbered buttons below.
 * Pressing a button, or typing its digit, stores the button's number minus one in the global
 * SelectedButtonIndex and accepts. The data source is either set by the caller or an internal
 * STOCK query opened by showItem. load refills the table in the constructor, on every change of
 * data source and on every showing. DataSource1 is a QPointer, so a deleted dataset reads as none
 * and the rows turn blank.
 */
#include "ui/p_selbar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "ui/pickers.h"
#include "ui/touchkeys.h"

int SelectedButtonIndex = 0;
// Set by the first instance constructed and cleared only by that instance's destructor.
Tf_selbar* f_selbar = nullptr;

Tf_selbar::Tf_selbar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_selbar"));
    if (!f_selbar) f_selbar = this;
    setWindowTitle(QStringLiteral("Select Barcode"));

    // The grid has five rows and three columns, rows 44 pixels high, and no scrollbars. Its
    // minimum height of 5×44+4 keeps all five rows visible.
    grid = new QTableWidget(5, 3, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->horizontalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    grid->verticalHeader()->setDefaultSectionSize(44);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setFont(ui::pixelFont(grid->font(), 18));
    grid->verticalHeader()->setFont(ui::pixelFont(grid->font(), 16, true));
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setMinimumSize(520, 5 * 44 + 4);
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (int i = 0; i < 5; ++i) {
        btn[i] = ui::touchKey(QString::number(i + 1), this, QSize(96, 72));
        btn[i]->setObjectName(QStringLiteral("btn%1").arg(i + 1));
        // i is captured by value, so each button reports its own number from 1 to 5.
        connect(btn[i], &QPushButton::clicked, this, [this, i] { btnClick(i + 1); });
        buttons->addWidget(btn[i]);
    }

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(10);
    box->addWidget(grid, 1);
    box->addLayout(buttons);
    // Loading here fills the table with blank rows before any data source is set.
    load();
}

Tf_selbar::~Tf_selbar() {
    if (f_selbar == this) f_selbar = nullptr;
}

void Tf_selbar::setDataSource(Dataset* item) {
    DataSource1 = item;
    load();
}

void Tf_selbar::showItem(Tposmodule& module, const QString& item) {
    if (!ownItem_) {
        ownItem_ = new Dataset(QStringLiteral("selbarItem"), this);
        // The query is created once, on first use, and reused for later items.
        ownItem_->setSql({QStringLiteral("select * from stock"), QStringLiteral("where item=:myitem")});
        ownItem_->setReadOnly(true);
    }
    // The query is closed before the connection and parameter are rebound, and then reopened for
    // the new item.
    ownItem_->close();
    ownItem_->setConnection(&module.pos());
    ownItem_->setParam(QStringLiteral("myitem"), item);
    ownItem_->open();
    setDataSource(ownItem_);
}

void Tf_selbar::hideBlankPacks() {
    // Without a data source, five blank rows stand in, which hides buttons 2 to 5; button 1 is
    // never hidden.
    const QList<ui::PackRow> rows =
        DataSource1 ? ui::packRows(*DataSource1) : QList<ui::PackRow>(5, ui::PackRow{});
    for (int i = 1; i < 5; ++i) btn[i]->setVisible(!rows[i].barcode.isEmpty());
}

void Tf_selbar::load() {
    QList<ui::PackRow> rows;
    if (DataSource1) rows = ui::packRows(*DataSource1);
    for (int i = 0; i < 5; ++i) {
        // Rows past the end of what packRows returned show as blank. The barcode is left-aligned,
        // while pack and price are right-aligned.
        const ui::PackRow r = i < rows.size() ? rows[i] : ui::PackRow{};
        // The table takes ownership of each new item, so reloading replaces the previous cells.
        grid->setVerticalHeaderItem(i, new QTableWidgetItem(QStringLiteral("Bar %1").arg(i + 1)));
        const QString cells[] = {r.barcode, r.pack, r.price};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(i, c, item);
        }
    }
}

void Tf_selbar::btnClick(int number) {
    // Stores the button's number minus one, so button 1 gives 0 and button 5 gives 4.
    SelectedButtonIndex = number - 1;
    accept();
}

void Tf_selbar::showEvent(QShowEvent* e) {
    load();
    QDialog::showEvent(e);
}

// The keys 1 to 5 press the visible buttons.
void Tf_selbar::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    // Only a single character from "1" to "5" counts. A key for a hidden button is swallowed
    // without choosing anything. Any other key, Escape included, goes to the base class. For
    // example, "3" gives n = 3, checks btn[2], and sets SelectedButtonIndex to 2.
    if (t.size() == 1 && t[0] >= u'1' && t[0] <= u'5') {
        const int n = t[0].digitValue();
        if (!btn[n - 1]->isHidden()) btnClick(n);
        return;
    }
    QDialog::keyPressEvent(e);
}
