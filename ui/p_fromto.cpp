#include "ui/p_fromto.h"

Tf_fromto::Tf_fromto(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_fromto"));
    setWindowTitle(QStringLiteral("From Date To .."));
}
