/*
 * Hands a delivery bill to a driver and closes a delivery bill, each as one guarded update on
 * CURRFAC whose count of changed rows tells the caller whether it took effect.
 */
#include "sale/deliverybills.h"

#include "data/db/connection.h"
#include "sale/bill.h"

namespace sale {

bool giveDeliveryToDriver(db::Connection& pos, int64_t autoNo, const QString& driver) {
    // The IACTIVE guard limits the change to a bill that is still a delivery in progress; any
    // changed row counts as given.
    return pos.exec(QStringLiteral("update CURRFAC set CHEF = ? where AUTONO = ? and IACTIVE = ?"),
                    {driver, autoNo, billstate::kDelivery}) > 0;
}

bool closeDelivery(db::Connection& pos, const db::Value& id) {
    // Success needs exactly one changed row, so a bill that is held, already closed or no delivery
    // returns false.
    return pos.exec(QStringLiteral(
                        "update CURRFAC set IACTIVE = ? where ID = ? and IACTIVE = ? and (HELDBY is null or "
                        "HELDBY = CURRENT_CONNECTION or not exists (select 1 from MON$ATTACHMENTS a "
                        "where a.MON$ATTACHMENT_ID = CURRFAC.HELDBY))"),
                    {billstate::kClosed, id, billstate::kDelivery}) == 1;
}

}  // namespace sale
