/*
 * Blinks a TBULabel by flipping its visibility at each tick of a QTimer. After each flip it sets
 * the next interval for the phase just entered: delay_ after hiding, time_ after showing. Both
 * constructors share init(), which starts the timer at once because blinking_ starts true.
 */
#include "ui/bublinkinglabel.h"

TBUBlinkingLabel::TBUBlinkingLabel(QWidget* parent) : TBULabel(parent) {
    init();
}

TBUBlinkingLabel::TBUBlinkingLabel(const QString& text, QWidget* parent) : TBULabel(text, parent) {
    init();
}

TBUBlinkingLabel::~TBUBlinkingLabel() {
    timer_.stop();
}

void TBUBlinkingLabel::init() {
    // Hidden, the label keeps its room: the text around it does not jump.
    QSizePolicy sp = sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    setSizePolicy(sp);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(int(delay_));
    connect(&timer_, &QTimer::timeout, this, &TBUBlinkingLabel::timerTick);
    if (blinking_) timer_.start();
}

void TBUBlinkingLabel::setBlinking(bool on) {
    blinking_ = on;
    if (on) {
        if (!timer_.isActive()) timer_.start();
    } else {
        timer_.stop();
        setHidden(false);
    }
}

void TBUBlinkingLabel::setBlinkingDelay(uint ms) {
    delay_ = ms;
    timer_.setInterval(int(ms));
}

void TBUBlinkingLabel::timerTick() {
    setHidden(!isHidden());
    // With the defaults, the label stays hidden for 400 ms, then shown for 200 ms.
    timer_.setInterval(isHidden() ? int(delay_) : time_);
}
