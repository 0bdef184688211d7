/*
 * Opens the back-office windows modally, each on the stack and freed when exec returns. For the
 * external companies, EXTCOMP is opened before the window and closed after it. A failure to open
 * is shown and stops there; a failure to close is only logged.
 */
#include "backoffice/launch.h"

#include <QDebug>

#include "backoffice/p_barprn.h"
#include "backoffice/p_control.h"
#include "backoffice/p_extcomp.h"
#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"

namespace backoffice {

void showControlPanel(Tposmodule& m, QWidget* parent) {
    Tf_control w(m, parent);
    w.exec();
}

void showLabelPrinting(Tposmodule& m, QWidget* parent) {
    Tf_barprn w(m, parent);
    w.exec();
}

void showExternalCompanies(Tposmodule& m, QWidget* parent) {
    Dataset& codes = *m.EXTCOMP;
    if (!ui::show(
            attempt(QStringLiteral("The external company codes could not be read."), [&] { codes.open(); })))
        return;
    {
        Tf_extcomp w(m, parent);
        w.exec();
    }
    try {
        codes.close();
    } catch (const std::exception& e) {
        qWarning() << "external companies, closing:" << e.what();
    }
}

}  // namespace backoffice
