/*
 * Lists barcodes with their item's description from the back-office server and lets the cashier
 * pick one. Query1 is read-only and takes its SQL from sale::barcodeListSql. Every change of Edit1
 * closes it, binds the text through sale::likeLiteral to mydescr and reopens it, and
 * PagedDatasetModel shows the rows in cxGrid1. After the dialog is accepted, chosenBarcode reads
 * the barcode of the grid's current row. The server connection is set on first need, in showEvent
 * or in the first search.
 */
#include "sale/p_stocklist2.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "sale/stocklistmodel.h"
#include "sale/stocksearch.h"
#include "ui/fillscreen.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_stocklist2* f_stocklist2 = nullptr;

namespace {

// Index of "QTY" in the model's field list, hidden when the MOB setting is 1.
constexpr int kQtyColumn = 5;


}  // namespace

Tf_stocklist2::Tf_stocklist2(Tposmodule& module, QWidget* parent) : QDialog(parent), posmodule(module) {
    if (!f_stocklist2) f_stocklist2 = this;
    setObjectName(QStringLiteral("f_stocklist2"));
    setWindowTitle(QStringLiteral("Barcodes k List"));
    ui::fillScreen(*this, parent);
    ui::theme::setLook(this, "list");

    Query1 = std::make_unique<Dataset>(QStringLiteral("Query1"));
    Query1->setSql(sale::barcodeListSql());
    Query1->setReadOnly(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(ui::pixelFont(Edit1->font(), 22, true));
    Edit1->setMinimumHeight(52);
    Edit1->setPlaceholderText(QStringLiteral("Description"));

    model = new PagedDatasetModel(Query1.get(), {"BARCODE", "DESCR1", "PACK", "PRICE1", "PRICE2", "QTY"},
                                  {"Barcode", "Description", "Pack", "Price", "Price 2", "Qty"}, this);
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(model);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(40);
    cxGrid1->setFont(ui::pixelFont(cxGrid1->font(), 17));
    cxGrid1->horizontalHeader()->setFont(ui::pixelFont(cxGrid1->font(), 16, true));
    cxGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    cxGrid1->installEventFilter(this);
    // After each search the first row becomes current, so OK takes a row without a tap.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (model->rowCount() > 0) cxGrid1->setCurrentIndex(model->index(0, 0));
    });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    const ui::AnswerButtons answers = ui::answerButtons(this, {.ok = QStringLiteral("OK"),
                                                               .okName = QStringLiteral("RzBitBtn2"),
                                                               .cancelName = QStringLiteral("RzBitBtn1")});
    RzBitBtn1 = answers.cancel;
    RzBitBtn2 = answers.ok;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->addWidget(Edit1);
    root->addWidget(cxGrid1, 1);
    root->addLayout(answers.row(true));
    connect(Edit1, &QLineEdit::textChanged, this, &Tf_stocklist2::Edit1Change);
}

Tf_stocklist2::~Tf_stocklist2() {
    if (f_stocklist2 == this) f_stocklist2 = nullptr;
}

void Tf_stocklist2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    cxGrid1->setColumnHidden(kQtyColumn, posmodule.settingInt(QStringLiteral("MOB")) == 1);
    // As the default button, OK is pressed by Enter in the search field; Enter in the grid is
    // handled by eventFilter.
    RzBitBtn2->setDefault(true);
    Edit1->setFocus();
    try {
        if (!Query1->connection()) Query1->setConnection(&posmodule.server());
        if (!Query1->isActive()) Query1->open();  // no description yet: no rows
    } catch (const std::exception& e) {
        qWarning() << "barcode list:" << e.what();
    }
}

void Tf_stocklist2::Edit1Change(const QString& text) {
    try {
        if (!Query1->connection()) Query1->setConnection(&posmodule.server());
        // The query is closed before the parameter changes, so the new text takes effect when it
        // reopens.
        Query1->close();
        Query1->setParam(QStringLiteral("mydescr"), sale::likeLiteral(text));
        Query1->open();
    } catch (const std::exception& e) {
        qWarning() << "barcode list:" << e.what();
        // When the search fails, the query reopens with an empty description so that it is active
        // again. A second failure is only logged.
        try {
            Query1->close();
            Query1->setParam(QStringLiteral("mydescr"), QString());
            Query1->open();
        } catch (const std::exception& again) {
            qWarning() << "barcode list:" << again.what();
        }
    }
}

QString Tf_stocklist2::chosenBarcode() const {
    const QModelIndex i = cxGrid1->currentIndex();
    if (!i.isValid()) return QString();
    // Column 0 of the model is BARCODE, read from the grid's current row rather than from Query1's
    // record.
    return model->data(model->index(i.row(), 0)).toString();
}

bool Tf_stocklist2::eventFilter(QObject* watched, QEvent* e) {
    // Only the grid is filtered, and Enter there accepts the dialog on the current row.
    if (watched == cxGrid1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
