/*
 * Loads report templates into a report and either previews or prints them, turning each result
 * into an Outcome. Previews go through one replaceable function that, by default, shows a modal
 * full-screen window; preparing and showing run inside attempt, so an exception becomes that
 * Outcome.
 */
#include "backoffice/preview.h"

#include "platform/report/report.h"
#include "ui/fillscreen.h"
#include "ui/reportpreview.h"

namespace backoffice {

Previewer& previewer() {
    // Built on the first call and returned by reference, so assigning through previewer() replaces
    // it for every later preview.
    static Previewer p = [](report::Report& r, QWidget* parent) {
        ui::PreviewWindow w(r, parent);
        // The whole screen: room for every key and the page.
        ui::fillScreen(w);
        w.exec();
    };
    return p;
}

Outcome previewTemplate(report::Report& r, const QString& templateFile, QWidget* parent, bool mustExist) {
    const bool found = r.loadFromFile(templateFile);
    if (!found && mustExist) return Outcome::refused(QStringLiteral("File No Exist : %1").arg(templateFile));
    return attempt(QStringLiteral("The report could not be shown."), [&] {
        r.prepareReport();
        previewer()(r, parent);
    });
}

Outcome printTemplate(report::Report& r, const QString& templateFile) {
    // Whether the template was found is not checked here; only a failed print is reported.
    r.loadFromFile(templateFile);
    const report::PrintResult res = r.print();
    if (!res.ok) return Outcome::failed(QStringLiteral("%1 was not printed.").arg(templateFile), res.error);
    return Outcome::done();
}

}  // namespace backoffice
