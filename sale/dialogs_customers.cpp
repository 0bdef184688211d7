// The customer window, the local customer window, the stock list, the
// barcode list and the item editor answering the modal seam:
//
//  "telep2"     Tf_telep2 on "CONTACTLIST.db". Out: accepted = a contact
//               was saved; index = its ID; text = its NAME.
//  "stocklist"  Tf_stocklist on the data module's item query `stock`, which
//               the caller has opened. Out: accepted = OK; text = the ITEM
//               of the row chosen (the query stands on it).
//  "stocklist2" Tf_stocklist2. Out: accepted = OK; text = the BARCODE of
//               the row chosen.
//  "item"       Tf_item. In: extra "item" (text). Out: accepted = "Save All"
//               wrote the item.
//
// The customer window Tf_telep itself is the sale layer's customerWindow().

#include <QApplication>
#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "sale/dialogs_sale.h"
#include "sale/linecommands.h"
#include "sale/p_item.h"
#include "sale/p_stocklist.h"
#include "sale/p_stocklist2.h"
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

Answer stocklist(const Question& q) {
    if (!posmodule) {
        qWarning() << "no data module for" << q.kind;
        return {};
    }
    Tf_stocklist w(*posmodule, QApplication::activeWindow());
    Answer a;
    a.accepted = w.exec() == QDialog::Accepted;
    Dataset& stock = *posmodule->stock;
    if (a.accepted && stock.isActive() && !stock.isEmpty()) a.text = stock[QStringLiteral("ITEM")].asString();
    return a;
}

Answer stocklist2(const Question& q) {
    if (!posmodule) {
        qWarning() << "no data module for" << q.kind;
        return {};
    }
    Tf_stocklist2 w(*posmodule, QApplication::activeWindow());
    Answer a;
    a.accepted = w.exec() == QDialog::Accepted;
    if (a.accepted) a.text = w.chosenBarcode();
    return a;
}

Answer item(const Question& q) {
    if (!posmodule) {
        qWarning() << "no data module for" << q.kind;
        return {};
    }
    Tf_item w(*posmodule, q.extra.value(QStringLiteral("item")).toString(), QApplication::activeWindow());
    Answer a;
    a.accepted = w.exec() == QDialog::Accepted;
    return a;
}

}  // namespace

void registerCustomerDialogs(WidgetDialogs& d) {
    d.add(QStringLiteral("telep2"), telep2);
    d.add(QStringLiteral("stocklist"), stocklist);
    d.add(QStringLiteral("stocklist2"), stocklist2);
    d.add(QStringLiteral("item"), item);
    sale::customerWindow() = customer;
}

}  // namespace ui
