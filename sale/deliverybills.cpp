#include "sale/deliverybills.h"

#include "data/db/connection.h"
#include "sale/bill.h"

namespace sale {

bool giveDeliveryToDriver(db::Connection& pos, int64_t autoNo, const QString& driver) {
    return pos.exec(QStringLiteral("update CURRFAC set CHEF = ? where AUTONO = ? and IACTIVE = ?"),
                    {driver, autoNo, billstate::kDelivery}) > 0;
}

}  // namespace sale
