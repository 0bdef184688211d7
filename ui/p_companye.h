#pragma once
// The external-company amount dialog, created at start-up and reused.

#include <QDialog>

class Tf_mycompany : public QDialog {
    Q_OBJECT
public:
    explicit Tf_mycompany(QWidget* parent = nullptr);
};
