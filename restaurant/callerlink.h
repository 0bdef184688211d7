#pragma once
// The tables board's caller-ID modem: while the board is open and the
// settings' MODEMID is 1, the modem's port (COM7, 115200 baud) is open and
// told to report callers. Each caller turns "New Delivery" red and, when
// the number is new, is kept as the last caller and brought up in the
// incoming-call window. A click on the board's status bar shows or hides
// that window.

#include <QObject>
#include <QWidget>

#include "platform/outcome.h"
#include "platform/serialport.h"
#include "restaurant/callerid.h"
#include "restaurant/commlog.h"

class Tf_mytoush;

namespace restaurant {

inline constexpr int kCallerIdPort = 7;
inline constexpr int kCallerIdBaud = 115200;

class CallerIdLink : public QObject {
    Q_OBJECT
public:
    explicit CallerIdLink(Tf_mytoush& board);
    ~CallerIdLink() override;

    platform::SerialPort nrComm1;

    // Opens the port and switches caller ID on, when MODEMID is 1.
    Outcome open();
    // Handles received bytes (the port's chunks).
    void nrComm1AfterReceive(const QByteArray& bytes);
    // The status bar's click: the incoming-call window shown, or hidden
    // when it is showing.
    void RzPanel3Click();
    // The incoming-call window shown, modeless.
    void showRinging();
    // The incoming-call window closed and given back to its owner (the main
    // window); the board calls this before it goes.
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ringing(const QString& number);
    // Shows the incoming-call window in the board's lower right corner.
    void showInCorner();
    Tf_mytoush& board_;
    // The status bar whose clicks are watched. Held apart from the board: the
    // board's own members are gone while its base destructor still sends events.
    QObject* statusPanel_;
    CallerIdParser parser_;
    CommLog log_;
};

}  // namespace restaurant
