#include "sale/touchcash_launch.h"

#include <QPushButton>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "sale/closebill.h"
#include "sale/p_touchcash2.h"
#include "sale/p_touchcash3.h"
#include "sale/touchsession.h"
#include "ui/fillscreen.h"
#include "ui/p_repmodule.h"

namespace {

bool showMultiPrice(Tposmodule& m, QWidget* parent) {
    Tf_touchcash3 w(m, parent);
    w.cashAndPrint = [](Tf_touchcash3& s) {
        sale::multiPriceCashAndPrint(s.session, *repmodule);
        s.RzDBGrid1Exit();
    };
    w.creditCardAndPrint = [](Tf_touchcash3& s) {
        sale::multiPriceCardAndPrint(s.session, *repmodule);
        s.RzDBGrid1Exit();
    };
    w.btnprint->hide();
    ui::fillScreen(w, parent);
    return w.exec() == QDialog::Accepted;
}

}  // namespace

bool showTouchCashScreen(Tposmodule& m, QWidget* parent, bool multiPrice) {
    if (multiPrice) return showMultiPrice(m, parent);
    Tf_touchcash2 w(m, parent);
    w.showTender = [](Tf_touchcash2&) {
        ui::Question q;
        q.kind = QStringLiteral("helpdesk");
        q.caption = QStringLiteral("Help Desk");
        return ui::dialogs().ask(q).accepted;
    };
    // After a close the bill on the screen is another one: re-total it so
    // the labels do not keep the closed bill's figures.
    w.cashAndPrint = [](Tf_touchcash2& s) {
        sale::cashAndPrint(s.posmodule, *repmodule);
        s.RzDBGrid1Exit();
        s.refreshNow();
    };
    w.creditCardAndPrint = [](Tf_touchcash2& s) {
        sale::CloseOptions o;
        // The entry's last message goes before the tender shows the bill.
        o.beforeTender = [&s] { s.showMessage(QString(), sale::kLabelColour, false); };
        sale::creditCardAndPrint(s.posmodule, *repmodule, o);
        s.RzDBGrid1Exit();
        s.refreshNow();
    };
    w.btnprint->hide();
    ui::fillScreen(w, parent);
    return w.exec() == QDialog::Accepted;
}
