#include "restaurant/p_mytel.h"

Tf_mytel::Tf_mytel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_mytel"));
    setWindowTitle(QStringLiteral("Ringing"));
}
