#include "ui/p_companye.h"

Tf_mycompany::Tf_mycompany(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_mycompany"));
    setWindowTitle(QStringLiteral("External Company"));
}
