// The sale screens' windows answering the question kinds named after them
// (see sale/dialogs_sale.h). A window is taken from its global when one
// exists, otherwise created for the one showing and freed afterwards.

#include "sale/dialogs_sale.h"

#include <QApplication>
#include <QDebug>
#include <memory>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "sale/p_helpdesk.h"
#include "ui/widgetdialogs.h"

namespace ui {

namespace {

Answer helpdesk(const Question& q) {
    if (!posmodule) {
        qWarning() << "no data module for" << q.kind;
        return {};
    }
    std::unique_ptr<Tf_helpdesk> owned;
    if (!f_helpdesk) owned = std::make_unique<Tf_helpdesk>(*posmodule, QApplication::activeWindow());
    Tf_helpdesk& w = *f_helpdesk;
    Answer a;
    a.accepted = w.exec() == QDialog::Accepted;
    try {
        const Dataset& bill = *posmodule->CURRFAC;
        for (const char* column : {"CASHIN", "CASHINUS", "CASHOUT"}) {
            const QString name = QString::fromLatin1(column);
            a.extra.insert(name, bill[name].asMoney().toExactString());
        }
    } catch (const std::exception& e) {
        qWarning() << "help desk:" << e.what();
    }
    return a;
}

}  // namespace

void registerSaleDialogs(WidgetDialogs& d) {
    d.add(QStringLiteral("helpdesk"), helpdesk);
    registerCustomerDialogs(d);
}

}  // namespace ui
