#pragma once
// A label that blinks: shown for BlinkingTime, hidden for BlinkingDelay, in
// turn, on a timer of the user-interface thread. Switching Blinking off
// leaves it shown. While hidden it keeps its place in a layout.

#include <QTimer>

#include "ui/bulabel.h"

class TBUBlinkingLabel : public TBULabel {
    Q_OBJECT
    Q_PROPERTY(bool Blinking READ Blinking WRITE setBlinking)
    Q_PROPERTY(uint BlinkingDelay READ BlinkingDelay WRITE setBlinkingDelay)
    Q_PROPERTY(int BlinkingTime READ BlinkingTime WRITE setBlinkingTime)
public:
    explicit TBUBlinkingLabel(QWidget* parent = nullptr);
    explicit TBUBlinkingLabel(const QString& text, QWidget* parent = nullptr);
    ~TBUBlinkingLabel() override;

    // Whether the label blinks (default true). Off: the timer stops and the
    // label is shown.
    bool Blinking() const { return blinking_; }
    void setBlinking(bool on);
    // Milliseconds hidden (default 400); also the first interval. Takes
    // effect at once.
    uint BlinkingDelay() const { return delay_; }
    void setBlinkingDelay(uint ms);
    // Milliseconds shown (default 200); takes effect at the next tick that
    // shows the label.
    int BlinkingTime() const { return time_; }
    void setBlinkingTime(int ms) { time_ = ms; }

    // The blinking timer, for whoever needs to see its state.
    const QTimer& blinkTimer() const { return timer_; }

private slots:
    void timerTick();

private:
    void init();

    QTimer timer_;
    bool blinking_ = true;
    uint delay_ = 400;
    int time_ = 200;
};
