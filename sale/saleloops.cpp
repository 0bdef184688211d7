#include "sale/saleloops.h"

#include <QDebug>
#include <QThread>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "sale/billsession.h"

namespace sale {

namespace {

const QString kErrorToSave = QStringLiteral("Error To Save!!!");

// A screen that ends by an error has not finished its work: the error is
// shown, and the bill is treated as the screen left it.
template <typename T, typename F>
T showing(F&& show, T fallback) {
    try {
        return show();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The sale screen stopped on an error."), e));
        return fallback;
    }
}

}  // namespace

void runCashInvoiceLoop(Tposmodule& m, const std::function<bool()>& showScreen) {
    BillSession session(m, BillKind::Cash);
    for (bool again = true; again;) {
        m.CurrentContactId = 0;
        // Without a bill there is nothing to show: stop rather than spin.
        if (!ui::show(session.openWaitingOrNew())) break;
        const bool closed = showing(showScreen, false);
        const BillSession::Left left = session.leave(false);
        ui::show(left.outcome);
        // Only a bill the showing closed is done with; any other end leaves
        // it open and parked, and ends the loop (the next showing would
        // take it up again at once).
        if (!closed) again = false;
        // A bill that cannot be saved would come back at every showing.
        if (!left.billSaved) again = false;
        if (!left.hasLines) {
            again = false;
            QThread::msleep(100);
        }
        const bool done = closed || !left.hasLines;
        ui::show(session.retire(done ? left.billId : db::Value()));
    }
    session.releaseBills();
}

void runTouchCash(Tposmodule& m, const std::function<bool(bool)>& showScreen, bool multiPriceAllowed) {
    const bool multiPrice = multiPriceAllowed && m.settingInt(QStringLiteral("MILTIPRICE")) != 0;
    BillSession session(m, multiPrice ? BillKind::MultiPrice : BillKind::TakeAway);
    Outcome started = attempt(kErrorToSave, [&] { session.showBills(); });
    if (started) started = session.startBill();
    if (!ui::show(started)) {
        session.releaseBills();
        return;
    }
    const bool ok = showing([&] { return showScreen(multiPrice); }, false);
    if (ok) {
        // The multi-price screen keeps an unfinished line out of the bill.
        if (multiPrice) rollBack(*m.items);
        const BillSession::Left left = session.leave(true);
        if (!left.outcome) {
            if (multiPrice) {
                rollBack(*m.items);
                rollBack(*m.CURRFAC);
            }
            ui::show(left.outcome);
        }
    }
    session.releaseBills();
}

}  // namespace sale
