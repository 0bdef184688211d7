// The main window's back-office commands: the transfer of the posted days
// and the refreshes of the till's copies. The work lives in backoffice/.

#include <QGuiApplication>

#include "app/p_pospr.h"
#include "backoffice/refresh.h"
#include "backoffice/transfer.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"

namespace {

// The user waits while the databases work.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Shows what a command left to say: `complete` when it ran through (when
// given), its failure or refusal otherwise; nothing for a command that had
// nothing to do.
void report(const Outcome& o, const QString& complete = {}) {
    if (o.ok()) {
        if (!complete.isEmpty()) ui::dialogs().message(complete);
    } else if (!o.message().isEmpty()) {
        ui::show(o);
    }
}

}  // namespace

void Tf_pospr::TransferdatetoServer1Click() {
    Outcome o;
    QString note;
    {
        BusyCursor busy;
        o = backoffice::transferToServer(posmodule_, &note);
    }
    backoffice::reportTransfer(o, note, false);
}

void Tf_pospr::AdvGlassButton9Click() {
    const Outcome o = backoffice::refreshStockOnly(posmodule_, [this] { Ftp1Click(); });
    report(o, backoffice::kRefreshComplete);
}

void Tf_pospr::RzBitBtn5Click() {
    const Outcome o = backoffice::refreshAll(posmodule_, [this] { Ftp1Click(); });
    refreshDisplay();
    report(o, backoffice::kRefreshComplete);
}

void Tf_pospr::RzBitBtn7Click() {
    Outcome o;
    {
        BusyCursor busy;
        o = backoffice::loadImages(posmodule_);
    }
    report(o);
}

void Tf_pospr::StockRefres1Click() {
    Outcome o;
    {
        BusyCursor busy;
        o = backoffice::refreshStock(posmodule_);
    }
    report(o);
}

void Tf_pospr::CopyStock1Click() {
    Outcome o;
    {
        BusyCursor busy;
        o = backoffice::copyStock(posmodule_);
    }
    report(o);
}
