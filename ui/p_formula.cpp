/*
 * Fills a list of fixed-height panels, one per record of the module's formula dataset, each
 * showing that record's DESCR1 text, and ties the list's current row to the dataset's record
 * number. load runs on every showing, so the panels follow the dataset as it is then, and
 * panelClick moves the dataset as the current row changes. Record numbers count from 1 and list
 * rows from 0, so each direction shifts by one.
 */
#include "ui/p_formula.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "ui/touchkeys.h"

Tf_formula* f_formula = nullptr;

namespace {
// Height of one panel; the list is sized to exactly three of them, 3 * 112 = 336 pixels plus the
// frame at top and bottom.
constexpr int kPanelHeight = 112;
}

Tf_formula::Tf_formula(QWidget* parent) : QDialog(parent, ui::dialogFlags(true, true, false)) {
    setObjectName(QStringLiteral("f_formula"));
    // The first instance becomes f_formula; the destructor clears the pointer only if it still
    // names this one.
    if (!f_formula) f_formula = this;
    setWindowTitle(QStringLiteral("Formula"));

    grid = new QListWidget(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setUniformItemSizes(true);
    grid->setFont(ui::pixelFont(grid->font(), 19, true));
    grid->setFixedHeight(3 * kPanelHeight + 2 * grid->frameWidth());
    grid->setMinimumWidth(380);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(grid, &QListWidget::currentRowChanged, this, &Tf_formula::panelClick);

    // Here OK is RzBitBtn2 and Cancel RzBitBtn1, at the two ends of the row.
    const ui::AnswerButtons answers = ui::answerButtons(this, {.okName = QStringLiteral("RzBitBtn2"),
                                                               .cancelName = QStringLiteral("RzBitBtn1"),
                                                               .size = {140, 56}});
    RzBitBtn2 = answers.ok;
    RzBitBtn1 = answers.cancel;

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(RzBitBtn2);
    bottom->addStretch();
    bottom->addWidget(RzBitBtn1);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->addWidget(grid);
    box->addLayout(bottom);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Tf_formula::Tf_formula(Tposmodule& module, QWidget* parent) : Tf_formula(parent) {
    module_ = &module;
}

Tf_formula::~Tf_formula() {
    if (f_formula == this) f_formula = nullptr;
}

// A module given at construction wins; otherwise the global posmodule is read at each call, so it
// may be set after this dialog exists.
Tposmodule* Tf_formula::module() const {
    return module_ ? module_ : posmodule;
}

void Tf_formula::load() {
    // Signals are blocked so that clearing the list and marking the row below do not reach
    // panelClick and move the dataset.
    const QSignalBlocker block(grid);
    grid->clear();
    Tposmodule* m = module();
    if (!m || !m->formula->isActive()) return;
    Dataset& q = *m->formula;
    const Field* descr = q.findField(QStringLiteral("DESCR1"));
    const int n = q.recordCount();
    for (int row = 0; row < n; ++row) {
        auto* panel =
            new QListWidgetItem(descr ? q.valueAt(row, descr->index()).toString() : QString(), grid);
        panel->setTextAlignment(Qt::AlignCenter);
        panel->setSizeHint(QSize(360, kPanelHeight));
    }
    // recNo 3 marks row 2; a recNo of 0 or less marks the first row without moving the dataset.
    if (n > 0) grid->setCurrentRow(q.recNo() > 0 ? q.recNo() - 1 : 0);
}

void Tf_formula::panelClick(int row) {
    Tposmodule* m = module();
    // Row -1, meaning no current row, is ignored.
    if (!m || row < 0 || !m->formula->isActive()) return;
    m->formula->setRecNo(row + 1);
}

void Tf_formula::showEvent(QShowEvent* e) {
    load();
    QDialog::showEvent(e);
    grid->setFocus();
}
