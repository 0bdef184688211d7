/*
 * Runs the table bill's chef and drawer commands. Both chef commands check the user's rights
 * first, then show the chef picker, and save through sale::changed, which edits the session's
 * bill, sets the field and posts it. The drawer commands send the fixed control lines to the
 * printer device. The table version also prints a drawer document through the report module and
 * then gives the report back its earlier printer.
 */
#include "restaurant/chefcommands.h"

#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "platform/prndevice.h"
#include "sale/bill.h"
#include "sale/touchsession.h"
#include "ui/p_mychef.h"
#include "ui/p_repmodule.h"
#include "ui/pickers.h"

namespace restaurant {

namespace {
const QString kDrawerNotPrinted = QStringLiteral("The drawer's document could not be printed.");
}  // namespace

// The explicit length of 10 is needed because the literal holds zero bytes, and a plain C-string
// constructor would stop at the first of them.
QByteArray drawerControlLines() {
    return QByteArray("\x07\x50\x00\r\n\x1b\x70\x00\r\n", 10);
}

bool changeChef(sale::TouchSession& s) {
    Tposmodule& m = s.m;
    const std::optional<QString> typed =
        ui::dialogs().password(QStringLiteral("Password:"), QStringLiteral("Password Dialog"));
    if (!typed) return false;
    try {
        // A password without the right ends the command with nothing changed. A check that throws
        // is reported and also gives false.
        if (!users::checkRight(*m.touser, *typed, QStringLiteral("esinv"))) return false;
    } catch (const std::exception& e) {
        sale::commandFailed(m, QStringLiteral("The password could not be checked."), e);
        return false;
    }
    ui::Question q;
    q.kind = QStringLiteral("mychef");
    q.caption = QStringLiteral("Chef");
    // A cancelled picker leaves the bill as it was. The name saved is whatever SelectedChefName
    // holds once the picker returns.
    if (!ui::pickChef(q)) return false;
    return sale::changed(m, QStringLiteral("The chef could not be saved."), [&] {
        sale::Bill bill = s.bill();
        bill.edit();
        bill.setChef(SelectedChefName);
        bill.post();
    });
}

bool changeChefUser(sale::TouchSession& s) {
    Tposmodule& m = s.m;
    // Unlike changeChef, this command is refused once the bill has been printed.
    if (s.printed()) return false;
    try {
        if (!users::mayCloseTables(*m.touser) || users::isWaiter(*m.touser)) return false;
    } catch (const std::exception& e) {
        sale::commandFailed(m, QStringLiteral("The user's rights could not be read."), e);
        return false;
    }
    ui::Question q;
    q.kind = QStringLiteral("mychef");
    q.caption = QStringLiteral("Chef");
    q.extra.insert(QStringLiteral("users"), true);
    if (!ui::pickChef(q)) return false;
    return sale::changed(m, QStringLiteral("The bill's user could not be saved."), [&] {
        sale::Bill bill = s.bill();
        bill.edit();
        bill.setUser(SelectedChefName);
        bill.post();
    });
}

Outcome hardwareCashOpen(Tposmodule& m) {
    // Any value but exactly "ON" counts as off, so the drawer is left alone and the command still
    // succeeds.
    if (m.setting(QStringLiteral("MYPRN")) != QLatin1String("ON")) return Outcome::done();
    return platform::writeToPrn(drawerControlLines());
}

Outcome openTableDrawer(Trepmodule& rep) {
    // The control lines first, whatever MYPRN holds; a device that cannot be
    // written still leaves the drawer's document to kick it.
    const Outcome kicked = platform::writeToPrn(drawerControlLines());
    if (!kicked) qWarning().noquote() << "drawer:" << kicked.text();
    report::Report& r = rep.frxReport1;
    // The report's printer name is saved here and set back after the attempt, whether or not the
    // print fails, so later documents keep their own printer.
    const QString before = r.printerName();
    report::PrintOutcome out;
    const Outcome o = attempt(kDrawerNotPrinted, [&] {
        // Not the printer the last document (a kitchen ticket) used: the
        // one the template names, else the default one.
        r.setPrinterName(QStringLiteral("Default"));
        out = r.printTemplate(report::PrintRequest(QStringLiteral("drawer.fr3")));
    });
    r.setPrinterName(before);
    // A print that throws returns the attempt's failure. A print that returns without printing is
    // failed with the report's own reason.
    if (!o) return o;
    if (!out.printed()) return Outcome::failed(kDrawerNotPrinted, out.reason);
    return Outcome::done();
}

}  // namespace restaurant
