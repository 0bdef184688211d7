#include "sale/cashinv_launch.h"

#include <QPointer>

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
    if (!w) w = new Tf_cashinv(m, *repmodule, parent);
    ui::fillScreen(*w, parent);
    return w->exec() == QDialog::Accepted;
}

void freeCashInvoiceScreen() {
    delete window().data();
}
