#include "exchange/archivenames.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "platform/paths.h"
#include "platform/tillconfig.h"

namespace exchange {

namespace {

// Shared by every thread; each read or write of its fields holds mutex.
struct NameState {
    std::mutex mutex;
    QString codePage;       // empty: till.conf's archive_codepage
    QString programFolder;  // empty: "C:\" + the working folder's name
};

// A function-local static, built on first use.
NameState& state() {
    static NameState s;
    return s;
}

// Runs iconv over the whole input; an unconvertible character becomes '?' (one input unit is
// skipped). False when the conversion cannot be opened at all.
bool convert(const char* to, const char* from, const QByteArray& in, int unit, QByteArray& out) {
    // Output starts at twice the input plus 16 bytes and doubles whenever iconv reports E2BIG. The
    // position is kept as an offset because resize may move the data. `unit` is 2 for UTF-16LE
    // input, so a bad character skips a whole code unit.
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        // Any result other than -1 means all the input was consumed, so the loop ends.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1)) break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
            continue;
        }
        // Invalid or incomplete input: replace one unit and go on.
        const size_t skip = std::min(size_t(unit), srcLeft);
        src += skip;
        srcLeft -= skip;
        // The '?' needs one byte of room even when the failure left the buffer exactly full.
        if (dstLeft == 0) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() + 16);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
        }
        *dst++ = '?';
        --dstLeft;
        // Called with null buffers, iconv returns to its initial shift state, so the next call
        // starts clean after the skipped unit.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Cuts out down to the bytes actually produced.
    out.resize(dst - out.data());
    iconv_close(cd);
    return true;
}

// Only an ASCII letter followed by ':' counts, as in "C:" or "d:\x". A one-character string is
// never a drive.
bool isDrive(const QString& s) {
    return s.size() >= 2 && s[1] == u':' && s[0].isLetter() && s[0].unicode() < 128;
}

// "rest" of a local path below `root`, or a null string when it is not below it.
QString below(const QString& root, const QString& path) {
    // The root itself gives an empty but non-null string, so callers tell "the root" from "not
    // below" by isNull. The slash is required, so "/a/bc" is not below "/a/b". `path` must already
    // be cleaned.
    const QString r = QDir::cleanPath(root);
    if (path == r) return QStringLiteral("");
    if (path.startsWith(r + u'/')) return path.mid(r.size() + 1);
    return {};
}

}  // namespace

// The override is read under the lock; till.conf is read outside it. When till.conf cannot be
// read, a default-constructed TillConfig supplies the code page.
QString archiveCodePage() {
    {
        std::lock_guard lock(state().mutex);
        if (!state().codePage.isEmpty()) return state().codePage;
    }
    try {
        return platform::readTillConfig().archiveCodePage;
    } catch (const std::exception& e) {
        qWarning("archives: till.conf cannot be read, texts go in windows-1256: %s", e.what());
    }
    return platform::TillConfig().archiveCodePage;
}

void setArchiveCodePage(const QString& codePage) {
    std::lock_guard lock(state().mutex);
    state().codePage = codePage;
}

QByteArray encodeName(const QString& text, const QString& codePage) {
    QByteArray out;
    // The text's UTF-16 code units are handed to iconv two bytes per unit. The code page name
    // reaches iconv as Latin-1 bytes.
    const QByteArray utf16 = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (convert(codePage.toLatin1().constData(), "UTF-16LE", utf16, 2, out)) return out;
    return text.toLatin1();
}

QString decodeName(const QByteArray& bytes, const QString& codePage) {
    QByteArray out;
    // Decodes through UTF-8; each undecodable byte becomes '?'.
    if (convert("UTF-8", codePage.toLatin1().constData(), bytes, 1, out)) return QString::fromUtf8(out);
    return QString::fromLatin1(bytes);
}

QString programFolderName() {
    {
        std::lock_guard lock(state().mutex);
        if (!state().programFolder.isEmpty()) return state().programFolder;
    }
    // For a working folder "/home/till/POS" this gives "C:\POS".
    return QStringLiteral("C:\\") + QFileInfo(platform::workingFolder()).fileName();
}

// Trailing separators are cut and '/' becomes '\', so "D:/shop/" is stored as "D:\shop". A value
// that ends up empty brings the default back, because the getter treats empty as unset.
void setProgramFolderName(const QString& windowsPath) {
    QString p = windowsPath;
    while (p.endsWith(u'\\') || p.endsWith(u'/')) p.chop(1);
    std::lock_guard lock(state().mutex);
    state().programFolder = p.replace(u'/', u'\\');
}

QString toWindowsPath(const QString& localPath) {
    // A relative path is resolved against the working folder before any matching.
    const QString path = QDir::cleanPath(QDir(platform::workingFolder()).absoluteFilePath(localPath));
    auto windows = [](const QString& prefix, const QString& rest) {
        QString r = rest;
        r.replace(u'/', u'\\');
        return r.isEmpty() ? prefix + u'\\' : prefix + u'\\' + r;
    };
    // Drive folders first: they lie inside the working folder by default.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const QString rest = below(platform::driveRoot(letter), path);
        if (!rest.isNull()) return windows(QString(QChar(letter)).toUpper() + u':', rest);
    }
    const QString rest = below(platform::workingFolder(), path);
    if (!rest.isNull()) return windows(programFolderName(), rest);
    // Any other absolute path loses its leading '/' and goes below "C:", so "/tmp/x.db" becomes
    // "C:\tmp\x.db".
    return windows(QStringLiteral("C:"), path.mid(1));
}

// The program folder is matched, ignoring case, before any drive. With program folder "C:\POS",
// "c:\pos\export\a.db" comes back as the working folder plus "/export/a.db". Other drive paths
// keep their drive letter and pass through mapLocalPath; names without a drive are mapped as
// relative. Every branch drops "." and ".." parts.
QString fromWindowsPath(const QString& windowsPath) {
    QString p = windowsPath.trimmed();
    p.replace(u'/', u'\\');
    const QString program = programFolderName();
    if (p.compare(program, Qt::CaseInsensitive) == 0) return platform::workingFolder();
    if (p.startsWith(program + u'\\', Qt::CaseInsensitive)) {
        const QString rest = storedRelativePath(p.mid(program.size() + 1));
        return rest.isEmpty() ? platform::workingFolder() : platform::workingFolder() + u'/' + rest;
    }
    if (isDrive(p)) return platform::mapLocalPath(p.left(2) + u'\\' + storedRelativePath(p));
    return platform::mapLocalPath(storedRelativePath(p));
}

QString storedFilePart(const QString& storedName) {
    const qsizetype cut = std::max(storedName.lastIndexOf(u'\\'), storedName.lastIndexOf(u'/'));
    QString part = storedName.mid(cut + 1);
    // Only a name without any separator loses a leading drive, so "C:stock.db" gives "stock.db". A
    // name ending in a separator gives an empty part, which restoreEntry skips.
    if (isDrive(part) && cut < 0) part = part.mid(2);  // "C:name"
    return part;
}

// "C:\a\..\b\.\c" becomes "a/b/c": the ".." is dropped, not resolved.
QString storedRelativePath(const QString& storedName) {
    QString p = storedName;
    p.replace(u'\\', u'/');
    if (isDrive(p)) p = p.mid(2);
    QStringList parts;
    for (const QString& part : p.split(u'/', Qt::SkipEmptyParts))
        if (part != u"." && part != u"..") parts.append(part);
    return parts.join(u'/');
}

// The high word holds the year since 1980 from bit 9, the month in bits 5 to 8 and the day in bits
// 0 to 4. The low word holds the hour, the minute and the seconds halved, so odd seconds round
// down. For 14 March 2021 10:31:45 the date word is 41<<9 | 3<<5 | 14, and the seconds are stored
// as 22.
qint32 toDosTime(const QDateTime& t) {
    QDateTime local = t.toLocalTime();
    const QDate d = local.date();
    // An invalid date or one before 1980 gives the earliest value: year offset 0, month 1, day 1,
    // at midnight.
    if (!d.isValid() || d.year() < 1980) return qint32((0u << 25) | (1u << 21) | (1u << 16));
    if (d.year() > 2107) return qint32(0xFF9FBF7Du);  // 31/12/2107 23:59:58
    const QTime tm = local.time();
    const quint32 date = quint32(d.year() - 1980) << 9 | quint32(d.month()) << 5 | quint32(d.day());
    const quint32 time = quint32(tm.hour()) << 11 | quint32(tm.minute()) << 5 | quint32(tm.second() / 2);
    return qint32(date << 16 | time);
}

// Out-of-range fields, such as month 0 or hour 25, give an invalid QDateTime. A valid result is
// built in local time.
QDateTime fromDosTime(qint32 dos) {
    const quint32 v = quint32(dos);
    const quint32 date = v >> 16, time = v & 0xFFFF;
    const QDate d(int(date >> 9) + 1980, int((date >> 5) & 15), int(date & 31));
    const QTime tm(int(time >> 11), int((time >> 5) & 63), int(time & 31) * 2);
    if (!d.isValid() || !tm.isValid()) return {};
    return QDateTime(d, tm);
}

}  // namespace exchange
