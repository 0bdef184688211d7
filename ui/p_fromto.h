#pragma once
// The date-range dialog.

#include <QDialog>

class Tf_fromto : public QDialog {
    Q_OBJECT
public:
    explicit Tf_fromto(QWidget* parent = nullptr);
};
