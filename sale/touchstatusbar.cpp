/*
 * Builds the touch sale status bar and keeps it current. The constructor adds the clock, key
 * states, user, second-currency label and sales person, and a one-second timer rewrites the clock.
 * applyScale sets every font from one factor and the bar's height from the largest font.
 * showSecondCurrency, applyScale and resizeEvent each end with fitSecond, so the amount label is
 * refitted after every change of text, font or width.
 */
#include "sale/touchstatusbar.h"

#include <QLabel>
#include <QTime>
#include <QTimer>

#include "ui/bublinkinglabel.h"
#include "ui/keystates.h"
#include "ui/theme.h"

namespace touch {

TouchStatusBar::TouchStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    ui::theme::setLook(this, "touchStatus");
    setSizeGripEnabled(false);
    sbClock = new QLabel(this);
    sbClock->setObjectName(QStringLiteral("sbClock"));
    keyStates = new ui::KeyStates(this);
    sbUser = new QLabel(this);
    sbUser->setObjectName(QStringLiteral("sbUser"));
    us = new TBUBlinkingLabel(this);
    us->setObjectName(QStringLiteral("us"));
    us->setBlinking(false);
    sbSalesMan = new QLabel(this);
    sbSalesMan->setObjectName(QStringLiteral("sbSalesMan"));
    addWidget(sbClock);
    addWidget(keyStates);
    addWidget(sbUser);
    // Stretch 1 gives the amount label the space the other widgets leave, which is the width
    // fitSecond fits into.
    addWidget(us, 1);
    // A permanent widget, so the sales person stays at the right end of the bar.
    addPermanentWidget(sbSalesMan);
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    auto tick = [this] { sbClock->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))); };
    connect(clock_, &QTimer::timeout, this, tick);
    clock_->start();
    // Called once by hand, so the clock shows the time at once instead of after the first second.
    tick();
    // Fonts and the fixed height are set before the first show.
    applyScale(1.0);
}

void TouchStatusBar::showSecondCurrency(Money amount) {
    us->setText(QStringLiteral("US$ ") + amount.format(QStringLiteral("0.00")));
    // The label blinks only for a nonzero amount.
    us->setBlinking(!amount.isZero());
    fitSecond();
}

void TouchStatusBar::applyScale(double k) {
    scale_ = k;
    for (QLabel* l : {sbClock, sbUser, sbSalesMan}) l->setFont(ui::theme::font(qRound(12 * k)));
    for (QLabel* l : {keyStates->sbCaps, keyStates->sbNum}) l->setFont(ui::theme::font(qRound(12 * k), true));
    us->setFont(ui::theme::font(qRound(13 * k), true));
    // The height is the bold 13-point font at scale plus a margin. For example, at k = 1.5 the
    // font size is qRound(19.5) = 20 and the margin is 12.
    setFixedHeight(QFontMetrics(ui::theme::font(qRound(13 * k), true)).height() + qRound(8 * k));
    fitSecond();
}

void TouchStatusBar::resizeEvent(QResizeEvent* e) {
    QStatusBar::resizeEvent(e);
    fitSecond();
}

void TouchStatusBar::fitSecond() {
    // The amount is never cut: the label shrinks its font.
    ui::theme::fitText(us, qRound(13 * scale_), 8);
}

}  // namespace touch
