#pragma once
// The add-on chooser, created at start-up and reused.

#include <QDialog>

class Tf_formula : public QDialog {
    Q_OBJECT
public:
    explicit Tf_formula(QWidget* parent = nullptr);
};
