// The table bill's "Change Chef" (password with ESINV, then the chef),
// "Change Chef  User" (the bill handed to another user) and "Hardware Cash
// open" (the drawer's control lines to the printer device).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtTest>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/brokenpipes.h"
#include "platform/prndevice.h"
#include "restaurant/chefcommands.h"
#include "restaurant/p_touchinv.h"
#include "sale/closebill.h"
#include "tabletill.h"

namespace {

void writeTillConf(OpenTableTill& t, const QString& line) {
    QFile conf(t.folder.file("till.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write((line + "\n").toUtf8());
}

// The drawer's control lines as the device receives them.
const QByteArray kKick("07 50 00 0d 0a 1b 70 00 0d 0a");

// A named pipe standing for the drawer's device, with a reader or without,
// and full (its reader reads nothing) or not.
struct Pipe {
    int reader = -1;
    bool make(const QString& path, bool withReader, bool full) {
        const QByteArray name = QFile::encodeName(path);
        if (mkfifo(name.constData(), 0600) != 0) return false;
        if (!withReader) return true;
        reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader < 0 || !full) return reader >= 0;
        const int filler = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (filler < 0) return false;
        const char byte = 0;
        while (::write(filler, &byte, 1) == 1) {
        }
        const bool filled = errno == EAGAIN;
        ::close(filler);
        return filled;
    }
    QByteArray readAll() {
        QByteArray got;
        char buf[64];
        ssize_t n;
        while ((n = ::read(reader, buf, sizeof buf)) > 0) got.append(buf, n);
        return got;
    }
    void closeReader() {
        if (reader >= 0) ::close(reader);
        reader = -1;
    }
    ~Pipe() { closeReader(); }
};

}  // namespace

class TestChefCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        initTestEnvironment();
        // As the till's main() does: a reader that goes is a failed write.
        platform::ignoreBrokenPipes();
    }

    // Only a password whose user may reopen bills (ESINV) changes the chef,
    // printed bill or not.
    void changeChef_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("changes");
        QTest::newRow("manager") << "1234" << false << true;
        QTest::newRow("manager, printed bill") << "1234" << true << true;
        QTest::newRow("cashier without ESINV") << "1111" << false << false;
        QTest::newRow("unknown password") << "9999" << false << false;
    }
    void changeChef() {
        QFETCH(QString, password);
        QFETCH(bool, printed);
        QFETCH(bool, changes);
        OpenTableTill t;
        QVERIFY(t.ready);
        t.enter("3005");
        if (printed) QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        t.dlg.ok("password", password).ok("mychef", "Chef Karim");
        QCOMPARE(restaurant::changeChef(*t.s), changes);
        QCOMPARE(t.storedBill("CHEF") == "Chef Karim", changes);
    }

    // The bill's USER_ from the user names: not on a printed bill, nor for a
    // user who may not close tables or who is a waiter.
    void changeChefUser_data() {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("changes");
        QTest::newRow("manager") << ""
                                 << "" << false << true;
        QTest::newRow("printed bill") << ""
                                      << "" << true << false;
        QTest::newRow("may not close tables") << "CLOSETABLE"
                                              << "False" << false << false;
        QTest::newRow("waiter") << "ALLTABLE"
                                << "NO" << false << false;
    }
    void changeChefUser() {
        QFETCH(QString, right);
        QFETCH(QString, value);
        QFETCH(bool, printed);
        QFETCH(bool, changes);
        OpenTableTill t;
        QVERIFY(t.ready);
        t.enter("3005");
        if (printed) QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        if (!right.isEmpty()) t.setRight(right.toLatin1().constData(), value);
        t.dlg.ok("mychef", "Waiter");
        QCOMPARE(restaurant::changeChefUser(*t.s), changes);
        QCOMPARE(t.storedBill("USER_") == "Waiter", changes);
        if (changes) QCOMPARE(t.dlg.asked.last().extra.value("users").toBool(), true);
    }

    // The control lines go to the device of till.conf only with the printer
    // on. The device is opened, never made, and must be one: a character
    // device or a pipe. Where it is missing, is something else, takes nothing
    // at once (a pipe without a reader), takes nothing within the write's
    // limit (a reader that never reads) or goes while it waits (a reader that
    // closes), the command fails, says why and leaves nothing behind.
    void hardwareCashOpen_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("error");  // the end of the error; empty when written
        const auto system = [](int e) { return QString::fromLocal8Bit(std::strerror(e)); };
        QTest::newRow("character device") << "/dev/null"
                                          << "";
        QTest::newRow("pipe with a reader") << "fifo+reader"
                                            << "";
        QTest::newRow("missing, folder there") << "missing" << system(ENOENT);
        QTest::newRow("missing folder") << "missing/folder" << system(ENOENT);
        QTest::newRow("regular file") << "file"
                                      << "is a regular file, not a character device";
        QTest::newRow("directory") << "folder"
                                   << "is a directory, not a character device";
        QTest::newRow("pipe without a reader") << "fifo" << system(ENXIO);
        QTest::newRow("pipe whose reader never reads")
            << "fifo+full"
            << QString("the device did not take the bytes within %1 seconds (is the printer offline?)")
                   .arg(platform::kPrnWriteLimit.count() / 1000);
        QTest::newRow("pipe whose reader goes away") << "fifo+full+gone" << system(EPIPE);
    }
    void hardwareCashOpen() {
        QFETCH(QString, device);
        QFETCH(QString, error);
        OpenTableTill t;
        QVERIFY(t.ready);
        const QString path = device.startsWith('/')       ? device
                             : device == "missing/folder" ? t.folder.file("gone/prn")
                                                          : t.folder.file("prn");
        writeTillConf(t, "prn_device = " + path);
        Pipe pipe;
        if (device == "file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (device.startsWith("fifo")) {
            QVERIFY(pipe.make(path, device != "fifo", device.contains("+full")));
        } else if (device == "folder") {
            QVERIFY(QDir().mkpath(path));
        }
        const QFileInfo before(path);

        t.set("MYPRN", "OFF");
        QVERIFY(restaurant::hardwareCashOpen(*t.m).ok());
        QCOMPARE(QFileInfo(path).exists(), before.exists());

        t.set("MYPRN", "ON");
        // The reader that goes away closes while the write waits for room.
        std::thread closer;
        if (device.endsWith("+gone"))
            closer = std::thread([&pipe] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                pipe.closeReader();
            });
        const Outcome o = restaurant::hardwareCashOpen(*t.m);
        if (closer.joinable()) closer.join();
        QVERIFY2(o.ok() == error.isEmpty(), qPrintable(o.text()));
        if (error.isEmpty()) {
            if (pipe.reader >= 0) QCOMPARE(pipe.readAll().toHex(' '), kKick);
            return;
        }
        QVERIFY(o.isFailed());
        QCOMPARE(o.message(), QString("The cash drawer could not be opened."));
        QCOMPARE(o.error(), path + ": " + error);
        // Nothing was made or written in the device's place.
        QCOMPARE(QFileInfo(path).exists(), before.exists());
        if (before.isFile()) QCOMPARE(QFileInfo(path).size(), before.size());
    }

    // F12 on the table bill with no device there, or one that takes nothing:
    // the cashier is told, no file takes the device's name, and the bill goes
    // on.
    void hardwareCashOpenKey_data() {
        QTest::addColumn<bool>("stuck");
        QTest::newRow("no device") << false;
        QTest::newRow("a device that takes nothing") << true;
    }
    void hardwareCashOpenKey() {
        QFETCH(bool, stuck);
        OpenTableTill t;
        QVERIFY(t.ready);
        const QString path = t.folder.file("lp0");
        writeTillConf(t, "prn_device = " + path);
        Pipe pipe;
        if (stuck) QVERIFY(pipe.make(path, true, true));
        t.set("MYPRN", "ON");
        Tf_touchinv w(*t.m);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key_F12);
        const QString said = t.dlg.messages().join('\n');
        QVERIFY2(said.contains("The cash drawer could not be opened."), qPrintable(said));
        QVERIFY2(said.contains(stuck ? "did not take the bytes" : "No such file"), qPrintable(said));
        QCOMPARE(QFileInfo::exists(path), stuck);
        QVERIFY(w.isVisible());
    }

    // "Open Drawer": the control lines to "prn" with the printer off too,
    // then the drawer's document on the printer its template names, not on
    // the one the last document used; a missing device leaves the document
    // to do it.
    void openDrawer() {
        OpenTableTill t;
        QVERIFY(t.ready);
        QFile conf(t.folder.file("till.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("prn_device = drawer.out\n");
        conf.close();
        Pipe device;
        QVERIFY(device.make(t.folder.file("drawer.out"), true, false));
        const QString drawerPrinter = t.folder.file("drawerprinter");
        QVERIFY(QDir().mkpath(drawerPrinter));
        QFile tmpl(t.folder.file("drawer.fr3"));
        QVERIFY(tmpl.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tmpl.write(
            ("page size=roll80\nprinter " + drawerPrinter + "\nband title\n  text | Drawer opened\nend\n")
                .toUtf8());
        tmpl.close();
        t.set("MYPRN", "OFF");
        const QString kitchen = t.folder.file("kitchenprinter");
        t.rep->frxReport1.setPrinterName(kitchen);
        QVERIFY(restaurant::openTableDrawer(*t.rep).ok());
        QCOMPARE(device.readAll().toHex(' '), kKick);
        QCOMPARE(QDir(drawerPrinter).entryList(QDir::Files).size(), 1);
        QVERIFY(!QDir(kitchen).exists());
        QCOMPARE(t.rep->frxReport1.printerName(), kitchen);

        // Without the device the document still kicks the drawer, and no
        // file takes the device's place.
        QVERIFY(QFile::remove(t.folder.file("drawer.out")));
        QVERIFY(restaurant::openTableDrawer(*t.rep).ok());
        QCOMPARE(QDir(drawerPrinter).entryList(QDir::Files).size(), 2);
        QVERIFY(!QFileInfo::exists(t.folder.file("drawer.out")));
    }
};

QTEST_MAIN(TestChefCommands)
#include "tst_chefcommands.moc"
