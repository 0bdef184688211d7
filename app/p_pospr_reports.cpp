// The main window's day reports: the X report, the detail and chef reports,
// the old Z report and the receipt of a bill found by its number. The work
// lives in backoffice/dayreports; the window shows what came of it.

#include "app/p_pospr.h"
#include "backoffice/dayreports.h"
#include "platform/dialogs.h"
#include "ui/p_repmodule.h"

namespace {

// A cancelled keypad or number box has nothing to say.
void showReportOutcome(const Outcome& o) {
    if (!o.ok() && !o.message().isEmpty()) ui::show(o);
}

}  // namespace

void Tf_pospr::previewDayReport(int which) {
    if (!repmodule) return;
    showReportOutcome(dayreports::previewDayReport(posmodule_, *touser, repmodule->frxReport1,
                                                   static_cast<dayreports::DayReport>(which), this));
}

void Tf_pospr::PrintZReport1Click() {
    previewDayReport(int(dayreports::DayReport::X));
}

void Tf_pospr::PrintDetailReport1Click() {
    previewDayReport(int(dayreports::DayReport::Detail));
}

void Tf_pospr::PrintChefDetail1Click() {
    previewDayReport(int(dayreports::DayReport::Chef));
}

void Tf_pospr::PrintOldZReport1Click() {
    previewDayReport(int(dayreports::DayReport::OldZ));
}

void Tf_pospr::PrintInvoiceByNo1Click() {
    if (!repmodule) return;
    showReportOutcome(dayreports::printInvoiceByNumber(posmodule_, *touser, repmodule->frxReport1));
}
