/*
 * Implements the multi-price screen's own commands on a TouchSession. Each one reports its
 * problems through the session's dialogs and returns whether the screen should go on. A bill is
 * turned into a delivery bill by editing the session's bill and posting it, and unsaved line edits
 * are saved before a new delivery bill or the change dialog.
 */
#include "sale/multiprice.h"

#include <QDebug>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "sale/bill.h"
#include "sale/linecommands.h"
#include "sale/touchsession.h"

namespace sale {

bool mayLeaveMultiPrice(TouchSession& s) {
    // A bill whose table number is kDeliveryTable may be left even with lines; otherwise the
    // dialog is shown and false keeps the caller on the screen.
    if (!s.hasLines() || s.bill().tableNo() == kDeliveryTable) return true;
    ui::Question q;
    q.kind = QStringLiteral("msgdlg");
    q.text = kInvoiceNotEmpty;
    ui::dialogs().ask(q);
    return false;
}

bool deliveryCustomer(TouchSession& s) {
    // An empty customer window means the command is not available, so nothing on the bill changes.
    const auto& window = customerWindow();
    if (!window) {
        notAvailable(QStringLiteral("Info :Tel ,Name"));
        return false;
    }
    std::optional<ChosenCustomer> c;
    try {
        c = window(s.m);
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The customer window stopped on an error."), e));
        return false;
    }
    // An empty result means no customer was chosen; the bill stays untouched and false is
    // returned.
    if (!c) return false;
    // Any throw between edit and post is reported through commandFailed and answers false.
    try {
        Bill bill = s.bill();
        bill.edit();
        bill.setName(c->name);
        bill.setContact(c->id);
        bill.setTableNo(kDeliveryTable);
        bill.setState(billstate::kDelivery);
        bill.post();
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The customer could not be put on the bill."), e);
        return false;
    }
    return true;
}

bool newDeliveryBill(TouchSession& s) {
    // A failed save stops here, before a new delivery bill is started.
    if (!ui::show(s.saveEdits())) return false;
    return ui::show(s.startDeliveryBill());
}

void showChange(TouchSession& s) {
    if (!ui::show(s.saveEdits())) return;
    ui::Question q;
    q.kind = QStringLiteral("helpdesk");
    q.caption = kHelpDeskCaption;
    ui::dialogs().ask(q);
}

int priceLevelOf(const QString& box) {
    const QString t = box.trimmed();
    // Only an exact 1, 2 or 3 after trimming counts: " 2 " gives 2, while "02" or "4" give 0.
    if (t == QLatin1String("1") || t == QLatin1String("2") || t == QLatin1String("3")) return t.toInt();
    return 0;
}

}  // namespace sale
