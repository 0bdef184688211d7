/*
 * Shows the table bill screen modally on the current delivery bill, making the window when none
 * exists and deleting it afterwards.
 */
#include "restaurant/delivery_launch.h"

#include <QPointer>
#include <QPushButton>

#include "restaurant/p_touchinv.h"
#include "ui/fillscreen.h"

namespace restaurant {

bool billScreenOpen() {
    return f_touchinv && f_touchinv->isVisible();
}

bool showDeliveryBill(Tposmodule& m, QWidget* parent, bool newDelivery) {
    if (!f_touchinv) new Tf_touchinv(m, parent);
    QPointer<Tf_touchinv> w = f_touchinv;
    NewTableOpened = 0;
    if (newDelivery) {
        w->btnclose->hide();
        w->rzcedit->hide();
    }
    ui::fillScreen(*w, parent);
    const bool ok = w->exec() == QDialog::Accepted;
    // The QPointer is null if the window was destroyed during exec, and deleting null does
    // nothing.
    delete w.data();
    return ok;
}

}  // namespace restaurant
