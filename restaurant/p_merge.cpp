/*
 * Builds the "Merge Tables" window around a LineMover: two mirrored sides (caption, table-number
 * button, navigation row, grid) with the arrow buttons between them. Each user action calls one
 * LineMover method, passes its Outcome to ui::show, then refresh() rebuilds both grids from the
 * mover, so the grids hold no lines of their own. "Ok" recomputes totals and accepts, and run()
 * then drops the bills left empty once the window has closed. "Print To Kitchen" copies both
 * sides' lines into two in-memory datasets for the merge ticket template.
 */
#include "restaurant/p_merge.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "ui/p_repmodule.h"
#include "ui/reportpreview.h"
#include "ui/theme.h"

using restaurant::LineMover;

namespace {

// A touch-sized button with autoDefault off, so a focused button never takes Enter from "Ok",
// which is the only one made default.
QPushButton* button(QWidget* parent, const char* name, const QString& text, int height = 56) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(height);
    b->setFont(ui::theme::font(18, true));
    b->setAutoDefault(false);
    return b;
}

// Hands the report the Money's raw value as it stands, so the ticket's number is built from the
// stored amount rather than from its text.
report::Value number(Money v) {
    return report::Value(report::Number::fromRaw(v.raw()));
}

}  // namespace

// The mover is constructed before any widget, so every slot below can rely on it.
Tf_merge::Tf_merge(Tposmodule& module, const db::Value& hall, QWidget* parent)
    : QDialog(parent), mover(module, hall) {
    setObjectName(QStringLiteral("f_merge"));
    setWindowTitle(QStringLiteral("Merge Tables"));
    resize(1000, 640);

    auto* page = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    page->addLayout(sides, 1);

    // The left side comes first, then the arrow column, then the right side; buildSide also sets
    // DBText1 and DBText2, so both calls must stay above the connects that use them.
    sides->addWidget(buildSide(LineMover::From), 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral(">"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral(">>"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("<"));
    RzBitBtn4 = button(this, "RzBitBtn4", QStringLiteral("<<"));
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4}) {
        b->setMinimumWidth(80);
        middle->addWidget(b);
    }
    RzBitBtn1->setToolTip(QStringLiteral("The line to the right table"));
    RzBitBtn2->setToolTip(QStringLiteral("All lines to the right table"));
    RzBitBtn3->setToolTip(QStringLiteral("The line to the left table"));
    RzBitBtn4->setToolTip(QStringLiteral("All lines to the left table"));
    middle->addStretch();
    sides->addLayout(middle);
    sides->addWidget(buildSide(LineMover::To), 1);

    auto* bottom = new QHBoxLayout;
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("Print To Kitchen"));
    fcImageBtn1 = button(this, "fcImageBtn1", QStringLiteral("Ok"));
    fcImageBtn1->setMinimumWidth(160);
    RzBitBtn5->setMinimumWidth(220);
    bottom->addWidget(RzBitBtn5);
    bottom->addStretch();
    bottom->addWidget(fcImageBtn1);
    page->addLayout(bottom);

    // DBText1 and DBText2 are null until buildSide has run for both sides; connecting them any
    // earlier would connect nothing.
    connect(DBText1, &QPushButton::clicked, this, &Tf_merge::DBText1Click);
    connect(DBText2, &QPushButton::clicked, this, &Tf_merge::DBText2Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_merge::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_merge::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &Tf_merge::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &Tf_merge::RzBitBtn4Click);
    connect(fcImageBtn1, &QPushButton::clicked, this, &Tf_merge::fcImageBtn1Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &Tf_merge::RzBitBtn5Click);
    // By keyboard: the arrows move lines, Enter is "Ok".
    auto key = [this](QKeySequence k, void (Tf_merge::*slot)()) {
        connect(new QShortcut(k, this), &QShortcut::activated, this, slot);
    };
    // Ctrl with an arrow moves the current line, and Ctrl+Shift moves all lines, in the direction
    // the arrow points: right means from the left table to the right one.
    key(QKeySequence(Qt::CTRL | Qt::Key_Right), &Tf_merge::RzBitBtn1Click);
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), &Tf_merge::RzBitBtn2Click);
    key(QKeySequence(Qt::CTRL | Qt::Key_Left), &Tf_merge::RzBitBtn3Click);
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), &Tf_merge::RzBitBtn4Click);
    // Enter reaches "Ok" because every other button was built with autoDefault off.
    fcImageBtn1->setDefault(true);

    // The default preview opens the report window; preview is a public member, so it can be
    // swapped before RzBitBtn5Click runs.
    preview = [this](report::Report& r) { ui::showPreview(r, this); };
    // The outcome of opening is shown even when it failed, and refresh still runs, so the grids
    // show whatever the mover holds.
    ui::show(mover.open());
    refresh();
}

// Builds one half of the window; the same code serves both sides, and side only picks the captions
// and object names. The widgets are stored in models_, grids_ and numbers_ under side, which fill
// and moveCurrent read later.
QWidget* Tf_merge::buildSide(LineMover::Side side) {
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    auto* caption = new QLabel(
        side == LineMover::From ? QStringLiteral("From Table : ") : QStringLiteral("To table : "), box);
    caption->setFont(ui::theme::font(20, true));
    auto* number = button(box, side == LineMover::From ? "DBText1" : "DBText2", QString(), 48);
    number->setFont(ui::theme::font(24, true));
    number->setMinimumWidth(140);
    head->addWidget(caption);
    head->addWidget(number);
    head->addStretch();
    v->addLayout(head);

    auto* nav = new QHBoxLayout;
    // Each navigation button calls its LineMover step through a member pointer, then refills only
    // its own side.
    const struct {
        const char* text;
        void (LineMover::*step)(LineMover::Side);
    } steps[] = {{"First", &LineMover::first},
                 {"Prior", &LineMover::prior},
                 {"Next", &LineMover::next},
                 {"Last", &LineMover::last}};
    for (const auto& st : steps) {
        // All four navigation buttons of one side share a single object name.
        auto* b = button(box, side == LineMover::From ? "DBNavigator1" : "DBNavigator2",
                         QString::fromLatin1(st.text), 40);
        b->setFont(ui::theme::font(14, true));
        connect(b, &QPushButton::clicked, this, [this, side, step = st.step] {
            (mover.*step)(side);
            fill(side);
        });
        nav->addWidget(b);
    }
    nav->addStretch();
    v->addLayout(nav);

    auto* grid = new QTableView(box);
    grid->setObjectName(side == LineMover::From ? QStringLiteral("DBGrid1") : QStringLiteral("DBGrid2"));
    // Four columns, of which PRN is kept in the model but hidden from view.
    auto* model = new QStandardItemModel(0, 4, grid);
    model->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Qty"),
                                      QStringLiteral("Total"), QStringLiteral("PRN")});
    grid->setModel(model);
    grid->setColumnHidden(3, true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(36);
    grid->setFont(ui::theme::font(16));
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    v->addWidget(grid, 1);

    models_[side] = model;
    grids_[side] = grid;
    numbers_[side] = number;
    if (side == LineMover::From) {
        Label1 = caption;
        DBText1 = number;
        DBGrid1 = grid;
    } else {
        Label2 = caption;
        DBText2 = number;
        DBGrid2 = grid;
    }
    return box;
}

// Rebuilds one side from the mover and keeps the cursor near where it was. For example, with row 5
// current, a move that leaves 5 lines (rows 0 to 4) gives qBound(0, 5, 4) = 4, the last row; with
// nothing selected, keep is -1 and the first row is chosen.
void Tf_merge::fill(LineMover::Side side) {
    const int keep = grids_[side]->currentIndex().row();
    numbers_[side]->setText(mover.bill(side).tableNo);
    QStandardItemModel* model = models_[side];
    // Every row is cleared and rebuilt each time, so no row can survive from a stale read.
    model->removeRows(0, model->rowCount());
    for (const restaurant::MergeLine& l : mover.lines(side)) {
        auto* qty = new QStandardItem(l.qty.toString());
        auto* total = new QStandardItem(l.total.toString());
        qty->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow({new QStandardItem(l.descr), qty, total, new QStandardItem(l.prn)});
    }
    if (model->rowCount() > 0)
        grids_[side]->setCurrentIndex(model->index(qBound(0, keep, model->rowCount() - 1), 0));
}

void Tf_merge::refresh() {
    fill(LineMover::From);
    fill(LineMover::To);
}

// Picks another table for the left side. Both sides are refreshed, since the choice is handled by
// the mover, which serves both.
void Tf_merge::DBText1Click() {
    ui::show(mover.chooseTable(LineMover::From));
    refresh();
}

void Tf_merge::DBText2Click() {
    ui::show(mover.chooseTable(LineMover::To));
    refresh();
}

// With no line selected (row -1), row 0 is passed, so the first line of the source side is the one
// asked to move.
void Tf_merge::moveCurrent(LineMover::Side source) {
    const int row = grids_[source]->currentIndex().row();
    ui::show(mover.moveLine(source, row < 0 ? 0 : row));
    refresh();
}

void Tf_merge::moveAll(LineMover::Side source) {
    ui::show(mover.moveAll(source));
    refresh();
}

void Tf_merge::RzBitBtn1Click() {
    moveCurrent(LineMover::From);
}
void Tf_merge::RzBitBtn2Click() {
    moveAll(LineMover::From);
}
void Tf_merge::RzBitBtn3Click() {
    moveCurrent(LineMover::To);
}
void Tf_merge::RzBitBtn4Click() {
    moveAll(LineMover::To);
}

// The totals are recomputed before closing; the window is accepted even when the outcome shows a
// failure.
void Tf_merge::fcImageBtn1Click() {
    ui::show(mover.recomputeTotals());
    accept();
}

// A Trepmodule is made on the mover's module for this print only. A missing template gives a
// warning and stops before any dataset is built.
void Tf_merge::RzBitBtn5Click() {
    Trepmodule rep(mover.m);
    report::Report& r = rep.frxReport1;
    if (r.locate(restaurant::kMergeTemplate).isEmpty()) {
        ui::dialogs().message(QStringLiteral("File No Exist : merge.fr3!!!"), ui::Icon::Warning);
        return;
    }
    const QStringList fields{QStringLiteral("TABLENO"), QStringLiteral("DESCR"), QStringLiteral("QTY"),
                             QStringLiteral("TOTAL")};
    report::MemoryDataSet from(fields), to(fields);
    // Lines from the left table go into "from" and lines from the right into "to"; each row
    // carries its own side's table number.
    for (auto [side, ds] : {std::pair{LineMover::From, &from}, std::pair{LineMover::To, &to}})
        for (const restaurant::MergeLine& l : mover.lines(side)) {
            // A booked table's empty line is no order for the kitchen.
            if (l.descr.trimmed().isEmpty() && l.qty == Money()) continue;
            ds->addRow({mover.bill(side).tableNo, l.descr, number(l.qty), number(l.total)});
        }
    // The datasets are registered before the template loads, and both are unregistered after
    // attempt whatever its result, while the local from and to datasets still exist.
    rep.registerDataset(QStringLiteral("frominv"), &from);
    rep.registerDataset(QStringLiteral("toinv"), &to);
    // attempt turns a failure in loading or previewing into an Outcome carrying this message, so
    // the datasets are always unregistered next.
    const Outcome o = attempt(QStringLiteral("The merge ticket could not be shown."), [&] {
        r.loadFromFile(restaurant::kMergeTemplate);
        preview(r);
    });
    rep.unregisterDataset(QStringLiteral("frominv"));
    rep.unregisterDataset(QStringLiteral("toinv"));
    ui::show(o);
}

// Runs the window modally; after it closes, whether by "Ok" or otherwise, the bills left without
// lines are dropped through the same mover while the window still exists.
void Tf_merge::run(Tposmodule& module, const db::Value& hall, QWidget* parent) {
    Tf_merge w(module, hall, parent);
    w.exec();
    ui::show(w.mover.dropEmptyBills());
}
