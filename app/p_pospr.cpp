#include "app/p_pospr.h"

#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"

Tf_pospr* f_pospr = nullptr;

Tf_pospr::Tf_pospr(Tposmodule& module, QWidget* parent) : QMainWindow(parent), posmodule_(module) {
    setObjectName(QStringLiteral("f_pospr"));
    setWindowTitle(QStringLiteral("-"));
    auto* central = new QWidget(this);
    auto* box = new QVBoxLayout(central);
    cashName = new QLabel(module.setting(QStringLiteral("CASHNAME")), central);
    cashName->setObjectName(QStringLiteral("cashName"));
    cashName->setAlignment(Qt::AlignCenter);
    QFont big = cashName->font();
    big.setPointSize(28);
    big.setBold(true);
    cashName->setFont(big);
    userName = new QLabel(module.CurrentUserName, central);
    userName->setObjectName(QStringLiteral("userName"));
    userName->setAlignment(Qt::AlignCenter);
    RzBitBtn1 = new QPushButton(QStringLiteral("Exit"), central);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setMinimumHeight(64);
    box->addStretch();
    box->addWidget(cashName);
    box->addWidget(userName);
    box->addStretch();
    box->addWidget(RzBitBtn1);
    setCentralWidget(central);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_pospr::Exit1Click);
    if (!f_pospr) f_pospr = this;
}

void Tf_pospr::Exit1Click() {
    if (ui::dialogs().confirm(QStringLiteral("Are you sure To exit???"))) close();
}
