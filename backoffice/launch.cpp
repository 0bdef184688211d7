#include "backoffice/launch.h"

#include "backoffice/p_barprn.h"
#include "backoffice/p_control.h"

namespace backoffice {

void showControlPanel(Tposmodule& m, QWidget* parent) {
    Tf_control w(m, parent);
    w.exec();
}

void showLabelPrinting(Tposmodule& m, QWidget* parent) {
    Tf_barprn w(m, parent);
    w.exec();
}

}  // namespace backoffice
