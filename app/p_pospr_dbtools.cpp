// The main window's database tools: the repairs, the counter reset, the
// schema upgrade, the database window, emptying the history and the SQL
// console. The work itself lives in data/maintenance and data/upgrade.

#include <QApplication>
#include <QDebug>

#include "app/p_pospr.h"
#include "data/dataset.h"
#include "data/maintenance.h"
#include "data/p_posmodule.h"
#include "data/upgrade.h"
#include "platform/dialogs.h"
#include "ui/p_esql.h"
#include "ui/p_validate.h"

namespace {

// The POS database attached, also after a start-up that failed before it.
bool ensurePos(Tposmodule& m) {
    if (m.posConnected()) return true;
    return ui::show(
        attempt(QStringLiteral("The POS database could not be opened."), [&] { m.connectPos(); }));
}

// The day header and the bills as the database now holds them.
void reopenDay(Tposmodule& m) {
    for (Dataset* ds : {m.invoice, m.CURRFAC}) {
        try {
            if (ds->isActive()) {
                ds->close();
                ds->open();
            }
        } catch (const std::exception& e) {
            qWarning() << "reopening" << ds->name() << e.what();
        }
    }
}

}  // namespace

void Tf_pospr::Maintenance1Click() {
    if (!ensurePos(posmodule_)) return;
    ui::show(maintenance::withNewSN(posmodule_.pos(), posmodule_.setting(QStringLiteral("SN")),
                                    posmodule_.today()));
    reopenDay(posmodule_);
}

void Tf_pospr::MaintenanceOfNextnvoice1Click() {
    if (ensurePos(posmodule_)) ui::show(maintenance::resetCounters(posmodule_.pos()));
    close();
}

void Tf_pospr::Upgradeto20181Click() {
    if (!ensurePos(posmodule_)) return;
    db::Connection* office = nullptr;
    try {
        office = &posmodule_.server();
    } catch (const std::exception& e) {
        qWarning() << "upgrade: back office not reached:" << e.what();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const upgrade::Report r = upgrade::run(posmodule_.pos(), office);
    QApplication::restoreOverrideCursor();
    qInfo() << "upgrade:" << r.done << "statements ran," << r.failed << "failed," << r.skipped << "left out";
    DatabaseMaintenance1Click();
    close();
}

void Tf_pospr::UpdatePerformance1Click() {
    if (ensurePos(posmodule_)) maintenance::updatePerformance(posmodule_.pos());
}

void Tf_pospr::DatabaseMaintenance1Click() {
    posmodule_.disconnectPos();
    {
        Tf_validate window(this);
        window.exec();
    }
    ui::dialogs().message(QStringLiteral("Press ok To Exit The Program..."));
    close();
}

void Tf_pospr::EmptyPosdata1Click() {
    if (!ensurePos(posmodule_)) return;
    ui::show(maintenance::emptyPosData(posmodule_.pos(), *posmodule_.touser, posmodule_.today()));
    reopenDay(posmodule_);
}

void Tf_pospr::showSqlConsole() {
    if (!ensurePos(posmodule_)) return;
    upgrade::createRestoreProcedure(posmodule_.pos());
    Tf_esql console(posmodule_.pos(), this);
    console.exec();
}
