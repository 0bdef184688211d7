#pragma once
// The main window: shows the till's name and launches every screen.

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

class Tposmodule;

class Tf_pospr : public QMainWindow {
    Q_OBJECT
public:
    explicit Tf_pospr(Tposmodule& module, QWidget* parent = nullptr);

private slots:
    void Exit1Click();

private:
    Tposmodule& posmodule_;
    QLabel* cashName = nullptr;
    QLabel* userName = nullptr;
    QPushButton* RzBitBtn1 = nullptr;  // Exit
};

extern Tf_pospr* f_pospr;
