/*
 * Lays out the Delivery Check window over a DeliveryCheck and passes each control on to it. The
 * grid is a DatasetModel on check.Query1. The entry field, the keypad, the two radio buttons and
 * the four buttons each call one DeliveryCheck method and show its outcome where they get one,
 * then reselect the query's current row through reload. Showing the window copies the driver from
 * Edit1 and reads the list, and closing it, by done or by destruction, closes the check.
 */
#include "restaurant/p_deliv.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/datasetmodel.h"
#include "platform/dialogs.h"
#include "ui/theme.h"

Tf_deliverycheck::Tf_deliverycheck(Tposmodule& module, QWidget* parent) : QDialog(parent), check(module) {
    setObjectName(QStringLiteral("f_deliverycheck"));
    setWindowTitle(QStringLiteral("Delivery Check"));
    setFont(ui::theme::font(14));
    resize(760, 560);

    auto* page = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Chef Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(ui::theme::font(16, true));
    top->addWidget(Label1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The driver's name is shown but cannot be typed here; it is read from Edit1 when the window
    // shows and on each entry.
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->setMinimumHeight(44);
    Edit1->setFont(ui::theme::font(16, true));
    top->addWidget(Edit1, 1);
    RzButtonEdit1 = new QLineEdit(this);
    RzButtonEdit1->setObjectName(QStringLiteral("RzButtonEdit1"));
    // The bill number is masked while it is typed.
    RzButtonEdit1->setEchoMode(QLineEdit::Password);
    RzButtonEdit1->setMinimumHeight(44);
    RzButtonEdit1->setFont(ui::theme::font(16, true));
    top->addWidget(RzButtonEdit1, 1);
    keypadButton = new QPushButton(QStringLiteral("..."), this);
    keypadButton->setObjectName(QStringLiteral("keypadButton"));
    keypadButton->setMinimumSize(56, 44);
    keypadButton->setFocusPolicy(Qt::NoFocus);
    top->addWidget(keypadButton);
    page->addLayout(top);

    cxGrid1DBTableView1 = new QTableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(40);
    cxGrid1DBTableView1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1DBTableView1->setFocusPolicy(Qt::NoFocus);
    // The model reads the check's own query, so the list follows each time showPaid, assign or a
    // close reads that query again.
    gridModel = new DatasetModel(&check.Query1, cxGrid1DBTableView1);
    gridModel->setColumns({QStringLiteral("AUTONO"), QStringLiteral("NAME"), QStringLiteral("TOTAL"),
                           QStringLiteral("CREATETIME"), QStringLiteral("DISCOUNT")});
    cxGrid1DBTableView1->setModel(gridModel);
    // The bill's discount is a column of the list, kept hidden.
    cxGrid1DBTableView1->setColumnHidden(4, true);
    page->addWidget(cxGrid1DBTableView1, 1);

    auto* radios = new QHBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("UnPaid"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // Unpaid is the starting view, which matches showPaid(false) when the window first shows.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Paid"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    for (QRadioButton* r : {RadioButton1, RadioButton2}) {
        r->setFont(ui::theme::font(16, true));
        r->setMinimumHeight(44);
        r->setFocusPolicy(Qt::NoFocus);
        radios->addWidget(r);
    }
    radios->addStretch(1);
    page->addLayout(radios);

    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(54);
        b->setFont(ui::theme::font(15, true));
        // No button becomes the default, so pressing Enter in the entry field presses none of
        // them.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    };
    button(RzBitBtn2, "RzBitBtn2", QStringLiteral("Uncheck"));
    button(RzBitBtn3, "RzBitBtn3", QStringLiteral("Close Selected Invoice"));
    button(RzBitBtn4, "RzBitBtn4", QStringLiteral("Close All Invoices"));
    button(RzBitBtn1, "RzBitBtn1", QStringLiteral("Exit"));
    page->addLayout(buttons);

    connect(RzButtonEdit1, &QLineEdit::returnPressed, this, &Tf_deliverycheck::RzButtonEdit1KeyDown);
    // The keypad asks for a number with the "tablenoC" question. A cancelled pad leaves the field
    // as it was; an answer is entered as if it had been typed and Enter pressed.
    connect(keypadButton, &QPushButton::clicked, this, [this] {
        ui::Question q;
        q.kind = QStringLiteral("tablenoC");
        const ui::Answer a = ui::dialogs().ask(q);
        if (!a.accepted) return;
        RzButtonEdit1->setText(a.text);
        RzButtonEdit1KeyDown();
    });
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_deliverycheck::RzBitBtn2Click);
    connect(RadioButton1, &QRadioButton::clicked, this, &Tf_deliverycheck::RadioButton1Click);
    // Both radio buttons run the same handler, which reads RadioButton2 to choose paid or unpaid.
    connect(RadioButton2, &QRadioButton::clicked, this, &Tf_deliverycheck::RadioButton1Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &Tf_deliverycheck::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &Tf_deliverycheck::RzBitBtn4Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_deliverycheck::RzBitBtn1Click);
}

Tf_deliverycheck::~Tf_deliverycheck() {
    // Closing in the destructor as well as in done covers a window that is destroyed without being
    // closed.
    check.close();
}

void Tf_deliverycheck::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The driver is taken from Edit1 each time the window shows, before the list is read.
    check.driver = Edit1->text();
    ui::show(check.showPaid(RadioButton2->isChecked()));
    reload();
    RzButtonEdit1->setFocus();
}

void Tf_deliverycheck::done(int r) {
    // Every way of ending the dialog passes through here, so the check is closed before the dialog
    // ends.
    check.close();
    QDialog::done(r);
}

void Tf_deliverycheck::reload() {
    // The model follows the query's reopening; the current row is shown.
    const int row = check.Query1.isActive() && !check.Query1.isEmpty() ? check.Query1.recNo() - 1 : -1;
    cxGrid1DBTableView1->clearSelection();
    if (row >= 0) cxGrid1DBTableView1->selectRow(row);
}

int Tf_deliverycheck::selectedRow() const {
    const QModelIndexList rows = cxGrid1DBTableView1->selectionModel()->selectedRows();
    if (!rows.isEmpty()) return rows.first().row();
    // With nothing selected, the first row is used; on an empty list the result is -1, which the
    // check's methods receive unchanged.
    return gridModel->rowCount() > 0 ? 0 : -1;
}

void Tf_deliverycheck::RzButtonEdit1KeyDown() {
    check.driver = Edit1->text();
    // The driver is copied again before each assignment, and the entry is cleared after every try,
    // found or not, so the next number starts empty.
    ui::show(check.assign(RzButtonEdit1->text()));
    RzButtonEdit1->clear();
    reload();
}

void Tf_deliverycheck::RzBitBtn2Click() {
    // selectedRow may be -1 on an empty list; uncheck receives it as it is.
    ui::show(check.uncheck(selectedRow()));
    reload();
}

void Tf_deliverycheck::RadioButton1Click() {
    ui::show(check.showPaid(RadioButton2->isChecked()));
    reload();
}

void Tf_deliverycheck::RzBitBtn3Click() {
    // runCloseSelected asks its own question before closing anything.
    check.runCloseSelected(selectedRow());
    reload();
}

void Tf_deliverycheck::RzBitBtn4Click() {
    check.runCloseAll();
    reload();
}

void Tf_deliverycheck::RzBitBtn1Click() {
    // Exit rejects the dialog, which goes through done and so closes the check.
    reject();
}
