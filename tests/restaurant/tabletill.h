#pragma once
// The demo till with a table's open bill as the tables board opens it: the
// bill posted, its lines in cached updates, a table-bill session on it and
// the report module.

#include <memory>

#include "sale/itementry.h"
#include "sale/saletill.h"
#include "ui/p_repmodule.h"

struct OpenTableTill : SaleTill {
    std::unique_ptr<Trepmodule> rep;
    db::Value id;

    // Logs in with `password` (Manager by default).
    explicit OpenTableTill(const QString& password = QStringLiteral("1234")) : SaleTill(password) {
        if (!ready) return;
        s.reset();
        Dataset& bills = *m->CURRFAC;
        bills.close();
        bills.setSqlLine(1, QStringLiteral(" WHERE iactive='True'"));
        bills.open();
        bills.append();
        bills[QStringLiteral("TABLENO")].setValue(QStringLiteral("12"));
        bills[QStringLiteral("IACTIVE")].setValue(QStringLiteral("True"));
        bills.post();
        id = bills[QStringLiteral("ID")].value();
        // Opening the lines turns their cache off: it is turned on after.
        m->items->close();
        m->items->open();
        m->items->setCachedUpdates(true);
        s = std::make_unique<sale::TouchSession>(*m, pending, balance, sale::BillKind::Table);
        s->entry = sale::EntryOptions::tableBill();
        s->commands = sale::CommandOptions::tableBill();
        s->totalsOptions = sale::TotalsOptions::tableBill();
        rep = std::make_unique<Trepmodule>(*m);
    }
    QString storedBill(const char* column) {
        return m->pos()
            .scalar(QStringLiteral("select %1 from CURRFAC where ID = ?").arg(QString::fromLatin1(column)),
                    {id})
            .toString();
    }
    void enter(const char* code) {
        QCOMPARE(int(sale::enterCode(*s, QString::fromLatin1(code)).outcome), int(sale::EntryOutcome::Line));
    }
    // A right of the current user's row, changed in memory.
    void setRight(const char* column, const QString& value) {
        m->touser->edit();
        (*m->touser)[QString::fromLatin1(column)].setValue(value);
        m->touser->post();
    }
};
