#include "sale/cashinv_launch.h"

#include <QPointer>
#include <memory>

#include "sale/p_cashinv.h"
#include "ui/fillscreen.h"
#include "ui/p_repmodule.h"

namespace {

QPointer<Tf_cashinv>& window() {
    static QPointer<Tf_cashinv> w;
    return w;
}

}  // namespace

bool showCashInvoiceScreen(Tposmodule& m, QWidget* parent) {
    QPointer<Tf_cashinv>& w = window();
    if (!w) {
        // The program makes the report module before any window; a screen opened without
        // one gets its own, which lives as long as the screen.
        std::unique_ptr<Trepmodule> own;
        if (!repmodule) own = std::make_unique<Trepmodule>(m);
        w = new Tf_cashinv(m, own ? *own : *repmodule, parent);
        if (own) own.release()->setParent(w);
    }
    ui::fillScreen(*w, parent);
    return w->exec() == QDialog::Accepted;
}

void freeCashInvoiceScreen() {
    delete window().data();
}
