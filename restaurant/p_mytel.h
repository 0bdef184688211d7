#pragma once
// The incoming-call window "Ringing", shown on F9 or when a call arrives.

#include <QDialog>

class Tf_mytel : public QDialog {
    Q_OBJECT
public:
    explicit Tf_mytel(QWidget* parent = nullptr);
};
