#include "ui/p_formula.h"

Tf_formula::Tf_formula(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_formula"));
    setWindowTitle(QStringLiteral("Formula"));
}
