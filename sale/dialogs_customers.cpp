// The customer windows answering the modal seam:
//
//  "telep2"     Tf_telep2 on "CONTACTLIST.db". Out: accepted = a contact
//               was saved; index = its ID; text = its NAME.
//
// The customer window Tf_telep itself is the sale layer's customerWindow().

#include <QApplication>
#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "sale/dialogs_sale.h"
#include "sale/linecommands.h"
#include "sale/p_telep.h"
#include "sale/p_telep2.h"
#include "ui/widgetdialogs.h"

namespace ui {

namespace {

std::optional<sale::ChosenCustomer> customer(Tposmodule& m) {
    Tf_telep w(m, QApplication::activeWindow());
    if (w.exec() != QDialog::Accepted || !w.contact()) return std::nullopt;
    const sale::Contact& c = *w.contact();
    return sale::ChosenCustomer{int(c.id), c.name, c.balance()};
}

Answer telep2(const Question& q) {
    if (!posmodule) {
        qWarning() << "no data module for" << q.kind;
        return {};
    }
    Tf_telep2 w(*posmodule, QApplication::activeWindow());
    Answer a;
    a.accepted = w.exec() == QDialog::Accepted && w.contact();
    if (a.accepted) {
        a.index = int(w.contact()->id);
        a.text = w.contact()->name;
    }
    return a;
}

}  // namespace

void registerCustomerDialogs(WidgetDialogs& d) {
    d.add(QStringLiteral("telep2"), telep2);
    sale::customerWindow() = customer;
}

}  // namespace ui
