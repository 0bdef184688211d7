#include "restaurant/mobileorders.h"

#include <QDebug>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "sale/bill.h"
#include "sale/billsession.h"

using db::Value;

namespace restaurant {

namespace {

const QString kNotRead = QStringLiteral("The mobile orders could not be read.");
const QString kNotTaken = QStringLiteral("The mobile order could not be taken over.");
// The hall whose mobile orders the board's cards open.
constexpr int kMobileHall = 1;

void closeBills(Tposmodule& m) {
    dropUnsavedLines(m);
    sale::closeQuietly(*m.CURRFAC);
}

// The bill `id` current on the bills query, made an open table.
Outcome standOnOpened(Tposmodule& m, const Value& id) {
    return attempt(kNotTaken, [&] {
        sale::showEveryBill(m);
        Dataset& bills = *m.CURRFAC;
        // Whatever screen narrowed the bills query last, every bill.
        bills.setSqlLine(1, QStringLiteral(" "));
        bills.open();
        if (!bills.locate(QStringLiteral("ID"), id)) throw DatasetError(QStringLiteral("The order is gone."));
        sale::Bill bill(bills);
        try {
            bill.edit();
            bill.setState(tablestate::kOpen);
            bill.post();
        } catch (...) {
            sale::rollBack(bills);
            throw;
        }
        Dataset& lines = *m.items;
        lines.close();
        lines.open();
        lines.setCachedUpdates(true);
    });
}

bool stillWaiting(Tposmodule& m, const Value& id) {
    return m.pos().scalar(QStringLiteral("select IACTIVE from CURRFAC where ID = ?"), {id}).toString() ==
           tablestate::kMobile;
}

}  // namespace

void setUpWaitingOrders(Dataset& query2, Tposmodule& m) {
    query2.setConnection(&m.pos());
    query2.setSql({QStringLiteral("select * from currfac"), QStringLiteral("where (iactive='MOB' )  "),
                   QStringLiteral("order by tableno, id")});
    query2.setReadOnly(true);
    query2.setFieldDisplayFormat(QStringLiteral("TOTAL"), QStringLiteral("#,0.00;-#,0.00"));
}

TakeOver takeOverMobileOrder(Tposmodule& m, Trepmodule& rep) {
    TakeOver r;
    db::Result waiting;
    r.outcome = attempt(kNotRead, [&] {
        waiting =
            m.pos().query(QStringLiteral("select ID, DOPRN, TABLENO from CURRFAC where IACTIVE = 'MOB' "
                                         "order by TABLENO, ID"));
    });
    if (!r.outcome) return r;
    sale::BillSession session(m, sale::BillKind::Table);
    for (const db::Row& row : waiting.rows) {
        const Value id = row[0];
        // Another till may be taking it over right now, or have done so.
        if (!session.claim(id)) continue;
        bool waits = false;
        r.outcome = attempt(kNotRead, [&] { waits = stillWaiting(m, id); });
        if (!r.outcome || !waits) {
            session.release(id);
            if (!r.outcome) return r;
            continue;
        }
        r.outcome = standOnOpened(m, id);
        if (!r.outcome) {
            closeBills(m);
            session.release(id);
            return r;
        }
        r.billId = id;
        r.tableNo = row[2].toString();
        if (row[1].toString() == sale::kTrue) {
            const Outcome printed = sale::printTableBill(session, rep);
            r.printed = printed.ok();
            if (!printed) r.problems << printed.text();
        }
        const sale::CloseResult sent = sale::sendTableOrder(session, rep);
        r.sent = sent.status;
        r.problems << sent.problems;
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
        closeBills(m);
        session.release(id);
        if (sent.status == sale::CloseStatus::Failed || sent.status == sale::CloseStatus::KitchenPending ||
            !saved)
            r.outcome = Outcome::failed(QStringLiteral("The mobile order did not reach the kitchen."),
                                        r.problems.join(QLatin1Char('\n')));
        return r;
    }
    return r;
}

TablesBoard::Opened openMobileCard(TablesBoard& board, const QString& tableNo) {
    Tposmodule& m = board.m;
    TablesBoard::Opened r;
    Value found;
    r.outcome = attempt(kNotRead, [&] { found = board.findBill(tableNo, kMobileHall); });
    if (!r.outcome || found.isNull()) return r;
    sale::BillSession session(m, sale::BillKind::Table);
    r.outcome = session.claim(found);
    if (!r.outcome) return r;
    r.outcome = standOnOpened(m, found);
    if (!r.outcome) {
        closeBills(m);
        session.release(found);
        return r;
    }
    r.billId = found;
    return r;
}

void runOpenMobileCard(TablesBoard& board, const QString& tableNo, const TablesBoard::ShowBill& show) {
    const TablesBoard::Opened opened = openMobileCard(board, tableNo);
    if (ui::show(opened.outcome) && !opened.billId.isNull()) {
        show(false);
        ui::show(board.finishTable(opened.billId));
    }
    ui::show(board.openCards());
}

}  // namespace restaurant
