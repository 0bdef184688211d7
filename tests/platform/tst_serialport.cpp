/*
 * Tests SerialPort against real pseudo-terminals: each test starts socat to link two pty devices,
 * opens SerialPort on one end and a QSerialPort peer on the other, and checks bytes in both
 * directions. The COM-number mapping is covered as well: the default ttyS device, TILL_COMn
 * environment overrides and explicit setPortDevice mappings. cleanup stops socat and clears the
 * COM7 and COM9 mappings that tests set, so none leaks into the next test. The tests need socat on
 * the PATH.
 */
#include "platform/serialport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

// Each test gets a fresh pair of linked pseudo-terminals from socat: what is written to A comes
// out of B and the other way round, as with a null-modem cable between two COM ports.
class tst_serialport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writeReachesPeer_data();
    void writeReachesPeer();
    void peerDataIsReceived();
    void openByComNumber();
    void comNumberMapping();
    void failures();

private:
    QByteArray readFromPeer(QSerialPort& peer, int size);
    bool openPeer(QSerialPort& peer);

    // runtime_ lives for the whole run, so the XDG_RUNTIME_DIR path set from it stays valid. dir_
    // is recreated for each test and holds the A and B links, whose paths are in a_ and b_.
    QTemporaryDir runtime_;
    std::unique_ptr<QTemporaryDir> dir_;
    QProcess socat_;
    QString a_, b_;
};

void tst_serialport::initTestCase() {
    // Only when the variable is unset, a private runtime directory readable, writable and
    // searchable by the owner alone is created and used.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QVERIFY(runtime_.isValid());
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    // Failing here stops the run, instead of every test failing in init.
    if (QStandardPaths::findExecutable("socat").isEmpty()) QFAIL("socat is not installed");
}

void tst_serialport::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    a_ = dir_->filePath("A");
    b_ = dir_->filePath("B");
    // The "raw,echo=0" options pass bytes through unchanged and echo nothing back. Two "-d" flags
    // make socat log its pty setup to stderr.
    socat_.start("socat", {"-d", "-d", "pty,raw,echo=0,link=" + a_, "pty,raw,echo=0,link=" + b_});
    QVERIFY(socat_.waitForStarted(5000));
    // socat creates the links asynchronously, so the test polls for both. If the wait times out,
    // socat's stderr is shown.
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(a_) && QFileInfo::exists(b_),
                              socat_.readAllStandardError().constData(), 10000);
}

void tst_serialport::cleanup() {
    // If socat does not exit after terminate, it is killed. The temporary directory is removed
    // only after socat has exited.
    socat_.terminate();
    if (!socat_.waitForFinished(5000)) {
        socat_.kill();
        socat_.waitForFinished(5000);
    }
    // An empty device clears the COM7 mapping, so portDevice falls back to its default again.
    SerialPort::setPortDevice(7, QString());
    qunsetenv("TILL_COM9");
    dir_.reset();
}

bool tst_serialport::openPeer(QSerialPort& peer) {
    peer.setPortName(b_);
    return peer.open(QIODevice::ReadWrite) && peer.setBaudRate(9600);
}

QByteArray tst_serialport::readFromPeer(QSerialPort& peer, int size) {
    QByteArray got;
    const QDeadlineTimer deadline(10000);
    while (got.size() < size && !deadline.hasExpired()) {
        // The test blocks only when nothing is buffered. It stops when `size` bytes have arrived
        // or after 10 seconds, and a short result shows what did arrive.
        if (peer.bytesAvailable() == 0) peer.waitForReadyRead(int(deadline.remainingTime()));
        got += peer.readAll();
    }
    return got;
}

void tst_serialport::writeReachesPeer_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("baud");
    // A pole display line: clear screen, cursor home, 20 columns of text.
    QTest::newRow("pole display text") << QByteArray("\x0C\x0BTOTAL        125.50") << 9600;
    // All 256 byte values show that no byte is translated or dropped on the way.
    QTest::newRow("all byte values") << [] {
        QByteArray all;
        for (int i = 0; i < 256; ++i) all.append(char(i));
        return all;
    }() << 19200;
    QTest::newRow("line ends kept") << QByteArray("ATZ\r\nOK\r\n") << 2400;
    QTest::newRow("larger block") << QByteArray(4096, 'x') << 115200;
}

void tst_serialport::writeReachesPeer() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, baud);

    QSerialPort peer;
    QVERIFY2(openPeer(peer), qPrintable(peer.errorString()));

    SerialPort port;
    QVERIFY2(port.open(a_, baud), qPrintable(port.errorString()));
    QVERIFY(port.isOpen());
    QCOMPARE(port.device(), a_);
    QCOMPARE(port.baud(), baud);

    QCOMPARE(port.write(bytes), qint64(bytes.size()));
    QCOMPARE(readFromPeer(peer, bytes.size()), bytes);
}

void tst_serialport::peerDataIsReceived() {
    QSerialPort peer;
    QVERIFY2(openPeer(peer), qPrintable(peer.errorString()));
    SerialPort port;
    QVERIFY2(port.open(a_, 1200), qPrintable(port.errorString()));

    QByteArray received;
    // Data may arrive in several signals, so the pieces are collected until the whole message has
    // come through.
    connect(&port, &SerialPort::dataReceived, this, [&](const QByteArray& d) { received += d; });
    const QByteArray call("RING\r\n\r\nNMBR = 0123456789\r\n");
    peer.write(call);
    QVERIFY(peer.waitForBytesWritten(5000));
    QTRY_COMPARE_WITH_TIMEOUT(received, call, 10000);

    port.close();
    QVERIFY(!port.isOpen());
    // Writing after close returns -1 instead of writing anything.
    QCOMPARE(port.write("x"), qint64(-1));
}

void tst_serialport::openByComNumber() {
    QSerialPort peer;
    QVERIFY2(openPeer(peer), qPrintable(peer.errorString()));

    // Maps COM7 to pty A, so opening by number reaches the same device as opening by path.
    SerialPort::setPortDevice(7, a_);
    SerialPort port;
    QVERIFY2(port.open(7, 9600), qPrintable(port.errorString()));
    QCOMPARE(port.device(), a_);
    QCOMPARE(port.write("COM7"), qint64(4));
    QCOMPARE(readFromPeer(peer, 4), QByteArray("COM7"));

    // Reopening on another port closes the first.
    qputenv("TILL_COM9", a_.toLocal8Bit());
    // COM9 is mapped only through TILL_COM9, and to the same pty as COM7.
    QVERIFY2(port.open(9, 4800), qPrintable(port.errorString()));
    QCOMPARE(port.baud(), 4800);
    QCOMPARE(port.write("COM9"), qint64(4));
    QCOMPARE(readFromPeer(peer, 4), QByteArray("COM9"));
}

void tst_serialport::comNumberMapping() {
    qunsetenv("TILL_COM3");
    // Without a mapping, COMn becomes /dev/ttyS(n-1).
    QCOMPARE(SerialPort::portDevice(1), QString("/dev/ttyS0"));
    QCOMPARE(SerialPort::portDevice(3), QString("/dev/ttyS2"));
    // Numbers below 1 have no device.
    QCOMPARE(SerialPort::portDevice(0), QString());
    QCOMPARE(SerialPort::portDevice(-1), QString());

    qputenv("TILL_COM9", "/dev/ttyUSB0");
    QCOMPARE(SerialPort::portDevice(9), QString("/dev/ttyUSB0"));
    SerialPort::setPortDevice(9, "/dev/ttyACM1");  // an explicit mapping wins over the environment
    QCOMPARE(SerialPort::portDevice(9), QString("/dev/ttyACM1"));
    // Clearing the explicit mapping falls back to the environment variable, not to the default
    // device.
    SerialPort::setPortDevice(9, QString());
    QCOMPARE(SerialPort::portDevice(9), QString("/dev/ttyUSB0"));
}

void tst_serialport::failures() {
    SerialPort port;
    QVERIFY(!port.open(dir_->filePath("no-such-port"), 9600));
    QVERIFY(!port.isOpen());
    QVERIFY(port.errorString().contains("no-such-port"));
    // COM0 has no device, so opening fails, and the error names the port as COM0.
    QVERIFY(!port.open(0, 9600));
    QVERIFY(port.errorString().contains("COM0"));
    QCOMPARE(port.write("x"), qint64(-1));
}

QTEST_GUILESS_MAIN(tst_serialport)
#include "tst_serialport.moc"
