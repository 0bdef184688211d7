/*
 * Links the tables board to the caller-ID modem: the constructor readies the port, MYTEL and the
 * status bar's click watch, and open() then opens the port. Received chunks go through the parser,
 * and each complete number marks the "New Delivery" button, is remembered, and refreshes the
 * incoming-call window. The destructor closes the port and hands the window back to its owner.
 */
#include "restaurant/callerlink.h"

#include <QDebug>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "restaurant/p_mytel.h"
#include "restaurant/p_mytoush.h"
#include "ui/theme.h"

namespace restaurant {

CallerIdLink::CallerIdLink(Tf_mytoush& board)
    : QObject(&board),
      nrComm1(this),
      board_(board),
      statusPanel_(board.RzPanel3),
      log_(platform::localFile(kCommLogName)) {
    setObjectName(QStringLiteral("callerId"));
    connect(&nrComm1, &platform::SerialPort::dataReceived, this, &CallerIdLink::nrComm1AfterReceive);
    // eventFilter() compares against statusPanel_, the pointer kept at construction, not against
    // board_.RzPanel3.
    board.RzPanel3->installEventFilter(this);
    // "New Delivery" answers the call: the button is no longer red.
    connect(board.RzBitBtn4, &QPushButton::clicked, this,
            [this] { ui::theme::setState(board_.RzBitBtn4, "ringing", false); });
    Dataset& tel = *board.board.m.MYTEL;
    // A failure to open MYTEL is only written as a warning; the link is still built.
    const Outcome o = attempt(QStringLiteral("Error:"), [&] {
        if (!tel.isActive()) tel.open();
    });
    if (!o) qWarning() << o.text();
}

CallerIdLink::~CallerIdLink() {
    if (nrComm1.isOpen()) {
        nrComm1.close();
        // "closed" is logged only when the port had been open.
        log_.write(QStringLiteral("closed"));
    }
    release();
}

void CallerIdLink::release() {
    // Without an incoming-call window there is nothing to close or give back.
    if (!f_mytel) return;
    f_mytel->close();
    // Standing over the board, it is its owner's again.
    if (f_mytel->parentWidget() == &board_) f_mytel->giveBack();
}

void CallerIdLink::showRinging() {
    if (!f_mytel) return;
    // Refreshed before showInCorner() so adjustSize() fits the new number.
    f_mytel->refreshNumber();
    showInCorner();
    f_mytel->raise();
}

void CallerIdLink::showInCorner() {
    // Above the status bar at the right, over the mobile orders: the tables
    // and the delivery cards stay in sight.
    if (board_.isVisible()) {
        f_mytel->adjustSize();
        const QPoint corner = board_.RzPanel3->mapToGlobal(QPoint(board_.RzPanel3->width(), 0));
        const QSize size = f_mytel->frameGeometry().size();
        // The window's lower right corner lands 8 pixels left of and above the status bar's top
        // right corner; with that corner at (1024, 740) and a 300 by 200 frame, it moves to (716,
        // 532).
        f_mytel->move(corner.x() - size.width() - 8, corner.y() - size.height() - 8);
    }
    f_mytel->show();
}

Outcome CallerIdLink::open() {
    // With any other MODEMID the port stays closed and nothing is logged, yet the result is a
    // success.
    if (board_.board.m.settingInt(QStringLiteral("MODEMID")) != 1) return Outcome::done();
    const QString port =
        QStringLiteral("COM%1 (%2)").arg(kCallerIdPort).arg(platform::SerialPort::portDevice(kCallerIdPort));
    if (!nrComm1.open(kCallerIdPort, kCallerIdBaud, platform::SerialPort::Flow::Hardware)) {
        log_.write(port + QStringLiteral(" not opened: ") + nrComm1.errorString());
        return Outcome::failed(QStringLiteral("Error:"), nrComm1.errorString());
    }
    log_.write(port + QStringLiteral(" opened, %1 baud, hardware flow control").arg(kCallerIdBaud));
    // A short write of the switch-on command counts as a failure; the port is left open.
    if (nrComm1.write(kCallerIdOn) != kCallerIdOn.size()) {
        log_.write(
            QStringLiteral("not sent %1: %2").arg(CommLog::readable(kCallerIdOn), nrComm1.errorString()));
        return Outcome::failed(QStringLiteral("Error:"), nrComm1.errorString());
    }
    log_.write(QStringLiteral("sent ") + CommLog::readable(kCallerIdOn));
    return Outcome::done();
}

void CallerIdLink::nrComm1AfterReceive(const QByteArray& bytes) {
    log_.write(QStringLiteral("received ") + CommLog::readable(bytes));
    for (const QString& number : parser_.feed(bytes)) {
        log_.write(QStringLiteral("caller ") + number);
        // One chunk may complete several lines, or none.
        ringing(number);
    }
}

void CallerIdLink::ringing(const QString& number) {
    // The button turns red for every caller, even when the number is already held.
    ui::theme::setState(board_.RzBitBtn4, "ringing", true);
    bool isNew = false;
    const Outcome o =
        attempt(QStringLiteral("Error:"), [&] { isNew = rememberCaller(board_.board.m, number); });
    // Goes on only when ui::show(o) gives true, the number is new and the window exists; a
    // repeated number changes only the button.
    if (!ui::show(o) || !isNew || !f_mytel) return;
    f_mytel->refreshNumber();
    // When the board is not the active window, only the number is refreshed, with the window left
    // as it is.
    if (board_.isActiveWindow()) {
        f_mytel->close();
        showInCorner();
    }
}

void CallerIdLink::RzPanel3Click() {
    if (!f_mytel) return;
    if (f_mytel->isVisible())
        f_mytel->hide();
    else
        showInCorner();
}

bool CallerIdLink::eventFilter(QObject* watched, QEvent* event) {
    // Only left-button releases on the status bar toggle the window; the event is passed on, never
    // consumed.
    if (watched == statusPanel_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        RzPanel3Click();
    return QObject::eventFilter(watched, event);
}

}  // namespace restaurant
