#include "ui/p_esql.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/maintenance.h"
#include "platform/dialogs.h"
#include "ui/fillscreen.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_esql* f_esql = nullptr;

Tf_esql::Tf_esql(db::Connection& pos, QWidget* parent) : QDialog(parent), pos_(pos) {
    setObjectName(QStringLiteral("f_esql"));
    if (!f_esql) f_esql = this;
    setWindowTitle(QStringLiteral("Enter SQL"));
    ui::fillScreen(*this, parent);
    ui::theme::setLook(this, "tool");
    setFont(ui::pixelFont(font(), 16));

    Memo1 = new QPlainTextEdit(QStringLiteral("select * from configs "), this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 14));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 12));
    RzBitBtn2 = new QPushButton(QStringLiteral("Run"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setToolTip(QStringLiteral("Ctrl+Enter or F5"));
    BtnExit = new QPushButton(QStringLiteral("Exit"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    for (QPushButton* b : {RzBitBtn2, BtnExit}) {
        b->setFont(ui::pixelFont(b->font(), 20, true));
        b->setMinimumSize(150, 56);
        b->setAutoDefault(false);
    }
    Query1 = new QStandardItemModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(Query1);
    DBGrid1->verticalHeader()->setDefaultSectionSize(34);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_esql::RzBitBtn2Click);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::accept);
    for (const QKeySequence& k : {QKeySequence(Qt::CTRL | Qt::Key_Return),
                                  QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::Key_F5)})
        connect(new QShortcut(k, this), &QShortcut::activated, this, &Tf_esql::RzBitBtn2Click);

    auto* top = new QHBoxLayout;
    top->addWidget(Memo1, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(RzBitBtn2);
    side->addWidget(BtnExit);
    side->addStretch();
    top->addLayout(side);
    top->addWidget(Memo2, 2);
    auto* topPanel = new QWidget(this);
    topPanel->setLayout(top);
    top->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(topPanel);
    split->addWidget(DBGrid1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->addWidget(split);
    Memo1->setFocus();
}

Tf_esql::~Tf_esql() {
    if (f_esql == this) f_esql = nullptr;
}

void Tf_esql::RzBitBtn2Click() {
    const QString text = Memo1->toPlainText();
    db::Result rows;
    const Outcome o = maintenance::runStatement(pos_, text, &rows);
    if (!o) {
        ui::show(o);
        return;
    }
    Query1->clear();
    QStringList headers;
    for (const db::ColumnInfo& c : rows.columns) headers << c.name;
    Query1->setHorizontalHeaderLabels(headers);
    for (const db::Row& row : rows.rows) {
        QList<QStandardItem*> cells;
        for (const db::Value& v : row) cells << new QStandardItem(Field::displayTextOf(v, QString()));
        Query1->appendRow(cells);
    }
    DBGrid1->resizeColumnsToContents();
    Memo2->appendPlainText(text.trimmed());
    Memo1->clear();
    Memo1->setFocus();
}
