/*
 * Maps COM numbers to device paths and runs one QSerialPort per object, created as its Qt child,
 * at 8 data bits, no parity and 1 stop bit, with optional RTS/CTS flow control. The COM-to-device
 * overrides live in one process-wide table behind a mutex and are shared by every SerialPort. Both
 * open() overloads close any earlier connection first, and a failure leaves the port closed with
 * the reason in error_. write() blocks briefly until the bytes drain, while incoming bytes arrive
 * through readyRead, which onReadyRead turns into dataReceived.
 */
#include "platform/serialport.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSerialPort>

#include <mutex>

namespace platform {

namespace {

// Longest time write() waits for queued bytes to leave. Once it passes, write() still returns the
// count, even though some bytes may still be pending.
constexpr int kWriteTimeoutMs = 500;

// Overrides set by setPortDevice(). The mutex lets portDevice() and setPortDevice() run from
// different threads.
struct PortMap {
    std::mutex mutex;
    QHash<int, QString> devices;
};

PortMap& portMap() {
    // A function-local static is built on first use, and C++ makes that construction thread-safe.
    static PortMap map;
    return map;
}

}  // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent), port_(new QSerialPort(this)) {
    connect(port_, &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
}

SerialPort::~SerialPort() {
    close();
}

QString SerialPort::portDevice(int com) {
    // A number below 1 has no device. open(int) turns the empty result into a "There is no serial
    // port" error.
    if (com < 1) return QString();
    {
        PortMap& map = portMap();
        std::lock_guard lock(map.mutex);
        const auto it = map.devices.constFind(com);
        if (it != map.devices.constEnd()) return *it;
    }
    // The lock is already released here. For example, COM2 with no mapping and no TILL_COM2
    // variable gives /dev/ttyS1.
    const QByteArray fromEnv = qgetenv(QByteArray("TILL_COM") + QByteArray::number(com));
    if (!fromEnv.isEmpty()) return QString::fromLocal8Bit(fromEnv);
    return QStringLiteral("/dev/ttyS%1").arg(com - 1);
}

void SerialPort::setPortDevice(int com, const QString& device) {
    PortMap& map = portMap();
    std::lock_guard lock(map.mutex);
    if (device.isEmpty())
        map.devices.remove(com);
    else
        map.devices.insert(com, device);
}

SerialPort::Flow SerialPort::flow() const {
    return port_->isOpen() && port_->flowControl() == QSerialPort::HardwareControl ? Flow::Hardware
                                                                                   : Flow::None;
}

bool SerialPort::open(int comNumber, int baud, Flow flow) {
    const QString dev = portDevice(comNumber);
    if (dev.isEmpty()) {
        close();
        error_ = QStringLiteral("There is no serial port COM%1").arg(comNumber);
        return false;
    }
    return open(dev, baud, flow);
}

bool SerialPort::open(const QString& device, int baud, Flow flow) {
    // device_ and baud_ are recorded even if opening then fails, so device() and later messages
    // name the port that was tried.
    close();
    error_.clear();
    device_ = device;
    baud_ = baud;

    port_->setPortName(device);
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = QStringLiteral("Cannot open serial port %1: %2").arg(device, port_->errorString());
        return false;
    }
    // The && chain stops at the first setter that fails, so port_->errorString() describes that
    // setter.
    const bool configured = port_->setBaudRate(baud) && port_->setDataBits(QSerialPort::Data8) &&
                            port_->setParity(QSerialPort::NoParity) &&
                            port_->setStopBits(QSerialPort::OneStop) &&
                            port_->setFlowControl(flow == Flow::Hardware ? QSerialPort::HardwareControl
                                                                         : QSerialPort::NoFlowControl);
    if (!configured) {
        error_ = QStringLiteral("Cannot set serial port %1 to %2 baud 8N1: %3")
                     .arg(device)
                     .arg(baud)
                     .arg(port_->errorString());
        // A port that opened but cannot be configured is closed, so isOpen() reports false after a
        // false return.
        port_->close();
        return false;
    }
    return true;
}

void SerialPort::close() {
    if (port_->isOpen()) port_->close();
}

bool SerialPort::isOpen() const {
    return port_->isOpen();
}

qint64 SerialPort::write(const QByteArray& data) {
    if (!port_->isOpen()) {
        error_ = QStringLiteral("Serial port %1 is not open").arg(device_);
        return -1;
    }
    const qint64 written = port_->write(data);
    if (written < 0) {
        error_ = QStringLiteral("Cannot write to serial port %1: %2").arg(device_, port_->errorString());
        return -1;
    }
    // flush() pushes Qt's buffer toward the device without blocking. Each wait in the loop gets
    // only the time left, and a failed wait ends the loop, so the whole call stays near
    // kWriteTimeoutMs.
    port_->flush();
    const QDeadlineTimer deadline(kWriteTimeoutMs);
    while (port_->bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!port_->waitForBytesWritten(int(deadline.remainingTime()))) break;
    }
    return written;
}

void SerialPort::onReadyRead() {
    // Whatever has arrived so far comes out at once. One signal may carry part of a message or
    // several messages.
    const QByteArray data = port_->readAll();
    if (!data.isEmpty()) emit dataReceived(data);
}

}  // namespace platform
