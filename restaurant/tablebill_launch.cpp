/*
 * Opens the touch table-bill screen modally, or runs its Print without showing it. Each function
 * reuses an existing screen or builds one.
 */
#include "restaurant/tablebill_launch.h"

#include <QPointer>

#include "restaurant/p_touchinv.h"
#include "ui/fillscreen.h"

namespace restaurant {

bool showTableBill(Tposmodule& m, QWidget* parent, bool newTable) {
    if (!f_touchinv) new Tf_touchinv(m, parent);
    QPointer<Tf_touchinv> w = f_touchinv;
    NewTableOpened = newTable ? 1 : 0;
    ui::fillScreen(*w, parent);
    const bool ok = w->exec() == QDialog::Accepted;
    // QPointer is null if the screen destroyed itself, and deleting null does nothing.
    delete w.data();
    return ok;
}

void printTableBill(Tposmodule& m, QWidget* parent) {
    const bool created = !f_touchinv;
    if (created) new Tf_touchinv(m, parent);
    Tf_touchinv* w = f_touchinv;
    w->RzBitBtn1Click();
    // Only a screen this call built is deleted; one that already existed stays.
    if (created) delete w;
}

}  // namespace restaurant
