/*
 * Draws the waiting mobile orders as cards and gives their query an elapsed-time column.
 * MobileCardModel reads each card's values straight from the orders dataset it shares with the
 * panel. It answers the colour and text-line roles itself and leaves every other role to
 * TableCardModel. setUpMobileCards builds on setUpWaitingOrders and adds the calculated "mytime"
 * field, which is filled from the injected clock each time the dataset calculates its fields.
 */
#include "restaurant/mobilecards.h"

#include "platform/translator.h"
#include "restaurant/mobileorders.h"
#include "sale/bill.h"

using db::Value;

namespace restaurant {

MobileCardModel::MobileCardModel(Dataset& orders, QObject* parent)
    : TableCardModel(orders, parent), orders_(orders) {}

QVariant MobileCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !orders_.isActive()) return {};
    const int row = index.row();
    // Looks the column up by name on each call; a column the query lacks gives a null Value, so a
    // missing field shows as empty text rather than failing.
    auto v = [&](const char* column) {
        const Field* f = orders_.findField(QString::fromLatin1(column));
        return f ? orders_.valueAt(row, f->index()) : Value();
    };
    if (role == ColourRole)
        return windowsColour(v("DOPRN").toString() == sale::kTrue ? mobilecolour::kPrint
                                                                  : mobilecolour::kPlain);
    if (role == LinesRole) {
        const Value created = v("CREATETIME");
        // CREATETIME may come back as a time or as a date-time, so the time part is taken from
        // whichever is valid; when neither is, the third line stays empty.
        const QTime t = created.toTime().isValid() ? created.toTime() : created.toDateTime().time();
        const Captions& c = captions();
        // Each card has four lines: the net total with two decimals, the elapsed time, the
        // creation time in the translator's format, and the chef.
        return QStringList{c.net + figure(Field::displayTextOf(v("TOTAL"), QStringLiteral("#,0.00;-#,0.00"))),
                           figure(v("mytime").toString()),
                           figure(t.isValid() ? platform::translator().timeText(this, t) : QString()),
                           c.chef + v("CHEF").toString()};
    }
    return TableCardModel::data(index, role);
}

void setUpMobileCards(Dataset& query2, Tposmodule& m, std::function<QDateTime()> now) {
    setUpWaitingOrders(query2, m);
    // A calculated text field of length 5, computed on the client rather than read from the table.
    query2.addCalculatedField(QStringLiteral("mytime"), db::Type::Text, 5);
    // The clock is moved into the handler, so each recalculation asks `now` afresh; elapsed gets
    // only the creation time and the current time of day, without their dates.
    query2.onCalcFields = [now = std::move(now)](Dataset& d) {
        d[QStringLiteral("mytime")].setValue(
            elapsed(d.fieldByName(QStringLiteral("CREATETIME")).asTime(), now().time()));
    };
}

}  // namespace restaurant
