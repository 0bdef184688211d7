/*
 * Reads till.conf into a TillConfig that starts from its defaults, so a setting absent from the
 * file keeps its default, and a name given twice keeps its last value. Each line is checked as it
 * is read, and the first problem throws std::runtime_error naming the file and the line. A missing
 * file gives the defaults, while an unreadable one throws. archive_codepage is checked by probing
 * iconv with a letter and with every high byte.
 */
#include "platform/tillconfig.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include <iconv.h>

#include <cerrno>

#include "platform/paths.h"

namespace platform {

namespace {

// Converts the message to UTF-8 for the exception text.
[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// Whether iconv knows `name` as a single-byte code page: a letter is written as one byte, and
// no byte is the start of a longer character (as in UTF-8 or the double-byte code pages).
bool isSingleByteCodePage(const QString& name) {
    // A name that is not Latin-1 comes out of toLatin1() with '?' in place of its other
    // characters, so iconv_open is given that altered name.
    if (name.isEmpty()) return false;
    const QByteArray page = name.toLatin1();
    // Converts inLength bytes into a 16-byte buffer. It returns 0 on success or the errno of the
    // failure, and reports the bytes produced through `written`.
    const auto run = [](iconv_t cd, char* in, size_t inLength, size_t* written) {
        char out[16] = {};
        char* dst = out;
        size_t dstLeft = sizeof out;
        size_t srcLeft = inLength;
        // Resets the converter's shift state, so each probe starts fresh.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool ok = iconv(cd, &in, &srcLeft, &dst, &dstLeft) != size_t(-1);
        // errno is read at once, before any other call can overwrite it.
        const int error = ok ? 0 : errno;
        *written = size_t(dst - out);
        return error;
    };
    iconv_t to = iconv_open(page.constData(), "UTF-8");
    if (to == iconv_t(-1)) return false;
    char letter[] = "A";
    size_t written = 0;
    // First test: the UTF-8 "A" must become exactly one byte. A page that writes it with two or
    // more bytes fails here.
    const bool oneByte = run(to, letter, 1, &written) == 0 && written == 1;
    iconv_close(to);
    if (!oneByte) return false;
    iconv_t from = iconv_open("UTF-8", page.constData());
    if (from == iconv_t(-1)) return false;
    bool single = true;
    // Second test: each byte from 0x80 to 0xFF is decoded alone. EINVAL means an incomplete
    // sequence, so that byte starts a longer character. EILSEQ, a byte the page leaves undefined,
    // is accepted.
    for (int b = 0x80; b <= 0xFF && single; ++b) {
        char byte = char(b);
        single = run(from, &byte, 1, &written) != EINVAL;
    }
    iconv_close(from);
    return single;
}

}  // namespace

TillConfig readTillConfig() {
    TillConfig config;
    const QString file = localFile(QString::fromLatin1(kTillConfigFile));
    // A missing file is not an error, and every default stays.
    if (!QFileInfo::exists(file)) return config;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        QString line = QString::fromUtf8(f.readLine());
        // Only the first line can carry a byte order mark.
        if (lineNo == 1 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
        line = line.trimmed();
        // A '#' counts only as the first non-blank character. In "prn_device = /dev/lp0 #
        // printer", the value is "/dev/lp0 # printer".
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const auto where = [&] { return QStringLiteral("%1, line %2").arg(file).arg(lineNo); };
        const int eq = int(line.indexOf(u'='));
        // eq < 0 means there is no '=', and eq == 0 means an empty name. Splitting at the first
        // '=' lets a value contain '=', as a password might.
        if (eq <= 0) fail(QStringLiteral("%1: expected \"name = value\"").arg(where()));
        // Names are matched case-insensitively, and values keep their case.
        const QString name = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (name == QLatin1String("connect_timeout")) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            if (!ok || seconds < 1 || seconds > 600)
                fail(QStringLiteral("%1: connect_timeout must be whole seconds from 1 to 600, not \"%2\"")
                         .arg(where(), value));
            config.connectTimeoutSeconds = seconds;
        } else if (name == QLatin1String("database_password")) {
            // An empty password is rejected. Leaving the line out keeps the default.
            if (value.isEmpty()) fail(QStringLiteral("%1: database_password is empty").arg(where()));
            config.databasePassword = value;
        } else if (name == QLatin1String("mall_ftp_host")) {
            // An empty host is accepted and means the server is not configured.
            config.mallFtpHost = value;
        } else if (name == QLatin1String("mall_ftp_port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            if (!ok || port < 1 || port > 65535)
                fail(QStringLiteral("%1: mall_ftp_port must be a port from 1 to 65535, not \"%2\"")
                         .arg(where(), value));
            config.mallFtpPort = port;
        } else if (name == QLatin1String("sheet_ftp_host")) {
            config.sheetFtpHost = value;
        } else if (name == QLatin1String("sheet_ftp_port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            if (!ok || port < 1 || port > 65535)
                fail(QStringLiteral("%1: sheet_ftp_port must be a port from 1 to 65535, not \"%2\"")
                         .arg(where(), value));
            config.sheetFtpPort = port;
        } else if (name == QLatin1String("archive_codepage")) {
            // For example, windows-1256 passes and utf-8 fails the second test.
            if (!isSingleByteCodePage(value))
                fail(QStringLiteral("%1: archive_codepage must be a single-byte code page such as "
                                    "windows-1256, not \"%2\"")
                         .arg(where(), value));
            config.archiveCodePage = value;
        } else if (name == QLatin1String("prn_device")) {
            if (value.isEmpty()) fail(QStringLiteral("%1: prn_device is empty").arg(where()));
            config.prnDevice = value;
        } else {
            // An unknown name is fatal, so a misspelt setting never silently keeps its default.
            fail(QStringLiteral("%1: unknown setting \"%2\"").arg(where(), name));
        }
    }
    // atEnd() can also end the loop on a read error, which is caught here.
    if (f.error() != QFileDevice::NoError)
        fail(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
    return config;
}

}  // namespace platform
