#pragma once
// The status bar of a touch sale screen: the clock, the key states, the
// user, the bill's total in the second currency (blinking when not zero)
// and the bill's sales person.

#include <QStatusBar>

#include "data/money.h"

class QLabel;
class QTimer;
class TBUBlinkingLabel;

namespace ui {
class KeyStates;
}

namespace touch {

class TouchStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TouchStatusBar(QWidget* parent);

    QLabel* sbClock = nullptr;
    ui::KeyStates* keyStates = nullptr;  // "CAPS" and "NUM"
    QLabel* sbUser = nullptr;
    TBUBlinkingLabel* us = nullptr;
    QLabel* sbSalesMan = nullptr;

    void showSecondCurrency(Money amount);
    void applyScale(double k);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void fitSecond();
    QTimer* clock_ = nullptr;
    double scale_ = 1.0;
};

}  // namespace touch
