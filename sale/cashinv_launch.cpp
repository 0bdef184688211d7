#include "sale/cashinv_launch.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "sale/p_cashinv.h"
#include "ui/p_repmodule.h"

namespace {

QPointer<Tf_cashinv>& window() {
    static QPointer<Tf_cashinv> w;
    return w;
}

}  // namespace

void showCashInvoiceScreen(Tposmodule& m, QWidget* parent) {
    QPointer<Tf_cashinv>& w = window();
    if (!w) w = new Tf_cashinv(m, *repmodule, parent);
    // Fill the screen also where no window manager maximises windows.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        w->setGeometry(screen->availableGeometry());
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
    w->exec();
}

void freeCashInvoiceScreen() {
    delete window().data();
}
