/*
 * Refreshes the till's stock table from the back office. refreshStock closes the three stock
 * datasets and reattaches to the server. replaceTable then deletes the table's rows and runs the
 * named batch move, with raisePrices applied in the same transaction. locstock is reopened
 * whatever happened, and an earlier failure takes precedence over a reopen failure in the returned
 * Outcome.
 */
#include "data/stockrefresh.h"

#include "data/batchmove.h"
#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"

using db::Value;

namespace refresh {

Outcome reconnectServer(Tposmodule& m) {
    try {
        m.disconnectServers();
        m.server();
        return Outcome::done();
    } catch (const std::exception& e) {
        qWarning("refresh: %s", e.what());
        return Outcome::failed(
            QStringLiteral("No Connection To server ") + m.serverDatabaseName() + QStringLiteral(" !!!!"), e);
    }
}

void raisePrices(Tposmodule& m) {
    const Money over = m.settingMoney(QStringLiteral("OVERPRICE"));
    if (over.isZero()) return;
    // OVERPRICE is a percent. 10 gives a factor of 0.1, so a price of 50 becomes 50 + 50 * 0.1 =
    // 55.
    const Value rise(over / Money::fromInt(100));
    m.pos().exec(QStringLiteral("update stock set posprice1=posprice1+posprice1 *? ,"
                                " price1=price1+price1 *?   , price2=price2+price2 *? ,"
                                " price3=price3+price3 *? ,price4=price4+price4 *? "),
                 {rise, rise, rise, rise, rise});
}

void replaceTable(Tposmodule& m, const QString& table, const QString& move,
                  const std::function<void()>& also) {
    db::Connection& pos = m.pos();
    if (!pos.isOpen()) pos.open();
    // The delete, the batch move and also run inside one inTransaction call.
    db::inTransaction(pos, [&] {
        pos.exec(QStringLiteral("delete from ") + table);
        batch::run(m, move);
        if (also) also();
    });
}

Outcome refreshStock(Tposmodule& m) {
    if (m.setting(QStringLiteral("EXTYESNO")) == QLatin1String("YES")) return Outcome::refused(QString());
    // A failed close is only logged, so one dataset that will not close does not stop the refresh.
    for (Dataset* ds : {m.stock, m.locstock, m.tostock}) {
        try {
            ds->close();
        } catch (const std::exception& e) {
            qWarning("stock refresh: closing %s: %s", qPrintable(ds->name()), e.what());
        }
    }
    Outcome o = reconnectServer(m);
    if (o.ok())
        o = attempt(kStockRefreshError, [&] {
            replaceTable(m, QStringLiteral("stock"), QStringLiteral("bmstock"), [&] { raisePrices(m); });
        });
    const Outcome reopened =
        attempt(QStringLiteral("The item list could not be opened again."), [&] { m.locstock->open(); });
    return o.ok() ? reopened : o;
}

}  // namespace refresh
