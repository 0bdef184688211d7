/*
 * Reads and takes over the orders the mobile devices leave in state MOB. setUpWaitingOrders
 * prepares the read-only query behind the cards. takeOverMobileOrder walks the waiting orders in
 * table order through one TableSession and takes the first it can claim: it stands on it, prints
 * it when asked, sends it to the kitchen and posts the bill before letting it go. openMobileCard
 * and runOpenMobileCard handle a tap on a single card through the tables board's own session.
 */
#include "restaurant/mobileorders.h"

#include <QDebug>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "sale/bill.h"
#include "sale/tablesession.h"

using db::Value;

namespace restaurant {

namespace {

const QString kNotRead = QStringLiteral("The mobile orders could not be read.");
const QString kNotTaken = QStringLiteral("The mobile order could not be taken over.");

}  // namespace

void setUpWaitingOrders(Dataset& query2, Tposmodule& m) {
    query2.setConnection(&m.pos());
    query2.setSql({QStringLiteral("select * from currfac"),
                   QStringLiteral("where ") + sale::stateIn({sale::BillState::Mobile}),
                   QStringLiteral("order by tableno, id")});
    query2.setReadOnly(true);
    query2.setFieldDisplayFormat(QStringLiteral("TOTAL"), QStringLiteral("#,0.00;-#,0.00"));
}

TakeOver takeOverMobileOrder(Tposmodule& m, Trepmodule& rep) {
    TakeOver r;
    db::Result waiting;
    // The read is wrapped so that a database error becomes a failed outcome carrying kNotRead; on
    // that failure nothing has been claimed yet.
    r.outcome = attempt(kNotRead, [&] {
        waiting =
            m.pos().query(QStringLiteral("select ID, DOPRN, TABLENO from CURRFAC where ") +
                          sale::stateIn({sale::BillState::Mobile}) + QStringLiteral(" order by TABLENO, ID"));
    });
    if (!r.outcome) return r;
    sale::TableSession session(m);
    for (const db::Row& row : waiting.rows) {
        const Value id = row[0];
        // Another till may be taking it over right now, or have done so; its
        // table may be open on another till (it waits for the next tick).
        const sale::TableSession::TakenOver taken = session.takeOver(id);
        // A refused or empty takeover (another till has the order, or its table is busy) is
        // released and skipped; only a failed one ends the walk and returns that failure.
        if (!taken.outcome || taken.billId.isNull()) {
            session.release(id);
            if (!taken.outcome.isFailed()) continue;
            r.outcome = taken.outcome;
            return r;
        }
        r.outcome = session.standOn(taken.billId);
        // Standing on the bill failed, so the bill is closed and released, leaving no claim
        // behind, and the failure is returned.
        if (!r.outcome) {
            session.closeBill();
            session.release(taken.billId);
            return r;
        }
        r.billId = taken.billId;
        r.tableNo = row[2].toString();
        if (row[1].toString() == sale::kTrue) {
            const Outcome printed = sale::printTableBill(session, rep);
            r.printed = printed.ok();
            if (!printed) r.problems << printed.text();
        }
        const sale::CloseResult sent = sale::sendTableOrder(session, rep);
        r.sent = sent.status;
        r.problems << sent.problems;
        // Posts the edited bill; if posting throws, both the items and the bill are rolled back
        // before the exception is passed on, and attempt turns it into a failed outcome.
        const Outcome saved = attempt(kNotTaken, [&] {
            Dataset& bills = *m.CURRFAC;
            try {
                if (bills.isActive() && bills.isEditing()) bills.post();
            } catch (...) {
                sale::rollBack(*m.items);
                sale::rollBack(bills);
                throw;
            }
        });
        if (!saved) r.problems << saved.text();
        session.closeBill();
        session.release(r.billId);
        // Printing problems alone keep the outcome done. Only a failed or kitchen-pending send, or
        // an unsaved bill, fails it, with every problem joined line by line as the detail.
        if (sent.status == sale::CloseStatus::Failed || sent.status == sale::CloseStatus::KitchenPending ||
            !saved)
            r.outcome = Outcome::failed(QStringLiteral("The mobile order did not reach the kitchen."),
                                        r.problems.join(QLatin1Char('\n')));
        // Returns after the first order taken, so each call takes at most one order; the others
        // wait for a later call.
        return r;
    }
    return r;
}

TablesBoard::Opened openMobileCard(TablesBoard& board, const db::Value& orderId) {
    // The card's own order, whatever else its table number has.
    return board.session().openBill(orderId, false);
}

void runOpenMobileCard(TablesBoard& board, const db::Value& orderId, const TablesBoard::ShowBill& show) {
    const TablesBoard::Opened opened = openMobileCard(board, orderId);
    // The bill screen and finishTable run only when the open succeeded and gave a bill; in every
    // case the board's cards are read again afterwards.
    if (ui::show(opened.outcome) && !opened.billId.isNull()) {
        show(false);
        ui::show(board.finishTable(opened.billId));
    }
    ui::show(board.openCards());
}

}  // namespace restaurant
