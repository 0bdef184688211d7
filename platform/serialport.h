#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

namespace platform {

// A serial port for the pole display, the scale and the caller-ID modem, opened by the COM port
// number the settings give or by device path, always 8 data bits, no parity, 1 stop bit, without
// flow control unless hardware flow control (RTS/CTS) is asked for. Received bytes arrive through
// dataReceived() while the event loop runs.
class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    // The device for COM port `com` (1-based): the one set by setPortDevice(), else the
    // environment variable TILL_COM<n>, else /dev/ttyS<n-1>. Empty for a number below 1.
    static QString portDevice(int com);
    // An empty device removes the mapping.
    static void setPortDevice(int com, const QString& device);

    enum class Flow { None, Hardware };
    bool open(int comNumber, int baud, Flow flow = Flow::None);
    bool open(const QString& device, int baud, Flow flow = Flow::None);
    void close();
    bool isOpen() const;

    // Writes and waits (briefly) until the bytes have left. The count written, or -1 when the
    // port is closed or the write fails.
    qint64 write(const QByteArray& data);

    QString device() const { return device_; }
    int baud() const { return baud_; }
    // The flow control the open port has (None when closed).
    Flow flow() const;
    QString errorString() const { return error_; }

signals:
    void dataReceived(const QByteArray& data);

private:
    void onReadyRead();

    QSerialPort* port_;
    QString device_;
    int baud_ = 0;
    QString error_;
};

}  // namespace platform
