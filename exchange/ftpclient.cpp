#include "exchange/ftpclient.h"

#include <curl/curl.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>
#include <cstdio>
#include <memory>
#include <mutex>

namespace ftp {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// The URL of a file in the account's folder. Every part is percent-encoded, so a name is
// always one file name on the server; "%2F" keeps an absolute folder's leading slash.
QByteArray fileUrl(const Account& account, const QString& name) {
    QString host;
    int port = 21;
    splitHost(account.host, &host, &port, account.port);
    QString url = QStringLiteral("ftp://") + host + u':' + QString::number(port) + u'/';
    QString folder = account.folder.trimmed();
    folder.replace(u'\\', u'/');
    if (folder.startsWith(u'/')) url += QStringLiteral("%2F");
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts))
        url += QString::fromLatin1(QUrl::toPercentEncoding(part)) + u'/';
    return (url + QString::fromLatin1(QUrl::toPercentEncoding(name))).toUtf8();
}

struct Transfer {
    const Progress* progress = nullptr;
    int last = -1;
    QSaveFile* out = nullptr;
    CURLcode code = CURLE_OK;  // how the transfer ended
    Control* control = nullptr;
    bool moved = false;  // some of the file moved
};

size_t writeData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const qint64 n = qint64(size * count);
    return t->out->write(data, n) == n ? size_t(n) : 0;
}

int progressOf(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* t = static_cast<Transfer*>(user);
    if (dlNow > 0 || ulNow > 0) t->moved = true;
    if (t->control && t->control->stop && t->control->stop()) {
        t->control->stopped = true;
        return 1;  // ends the transfer
    }
    const curl_off_t total = dlTotal > 0 ? dlTotal : ulTotal;
    const curl_off_t now = dlTotal > 0 ? dlNow : ulNow;
    if (total > 0 && t->progress && *t->progress) {
        const int percent = int(now * 100 / total);
        if (percent != t->last) {
            t->last = percent;
            (*t->progress)(percent);
        }
    }
    return 0;
}

// The server's address as a message names it.
QString addressOf(const Account& account) {
    QString host;
    int port = 21;
    splitHost(account.host, &host, &port, account.port);
    return host + u':' + QString::number(port);
}

// Runs one transfer on a handle set up by the caller. Gives the error text, empty when it
// went through.
QString perform(CURL* c, const Account& account, const QByteArray& url, Transfer& transfer) {
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const std::unique_ptr<curl_slist, SlistDeleter> commands(curl_slist_append(nullptr, "TYPE L 8"));
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 0L);  // plain passive mode (PASV)
    curl_easy_setopt(c, CURLOPT_QUOTE, commands.get());
    // The connection, the greeting and the log-in, then every later command's answer.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(kAnswerSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(kAnswerSeconds));
    // A transfer that stalls is given up.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(kStallSeconds));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progressOf);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    QElapsedTimer clock;
    clock.start();
    const CURLcode rc = curl_easy_perform(c);
    transfer.code = rc;
    if (rc == CURLE_OK) return {};
    if (rc == CURLE_LOGIN_DENIED && transfer.control) transfer.control->loginRefused = true;
    if (transfer.control && transfer.control->stopped) return QStringLiteral("The transfer was stopped.");
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        // Said in the time really waited: the library's own text counts one phase only.
        const qint64 seconds = (clock.elapsed() + 500) / 1000;
        if (transfer.moved)
            return QStringLiteral(
                       "The transfer with the FTP server %1 stalled: no data moved for %2 s; it "
                       "was given up after %3 s.")
                .arg(addressOf(account))
                .arg(kStallSeconds)
                .arg(seconds);
        return QStringLiteral("The FTP server %1 did not answer; it was given up after %2 s.")
            .arg(addressOf(account))
            .arg(seconds);
    }
    return QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
}

// The name an upload travels under until it is complete.
QString partialName(const QString& remoteName) {
    return remoteName + QStringLiteral(".part") +
           QString::number(QRandomGenerator::global()->generate() % 1000000u).rightJustified(6, u'0');
}

curl_slist* renameCommands(const QString& from, const QString& to, bool removeTargetFirst = false) {
    curl_slist* list = nullptr;
    // A leading '*' lets the commands go on when the old file is not there to remove.
    if (removeTargetFirst) list = curl_slist_append(list, ("*DELE " + to.toUtf8()).constData());
    list = curl_slist_append(list, ("RNFR " + from.toUtf8()).constData());
    return curl_slist_append(list, ("RNTO " + to.toUtf8()).constData());
}

// Removes the partial upload `partial` from the server, when the server still answers; one
// that stays is logged.
void removePartial(const Account& account, const QString& partial) {
    const std::unique_ptr<CURL, CurlDeleter> cleanup(curl_easy_init());
    if (!cleanup) {
        qWarning("FTP: %s could not be removed from the server: the FTP client could not start",
                 qPrintable(partial));
        return;
    }
    const std::unique_ptr<curl_slist, SlistDeleter> remove(
        curl_slist_append(nullptr, ("DELE " + partial.toUtf8()).constData()));
    curl_easy_setopt(cleanup.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(cleanup.get(), CURLOPT_POSTQUOTE, remove.get());
    Transfer ignored;
    const QString left = perform(cleanup.get(), account, fileUrl(account, QString()), ignored);
    if (!left.isEmpty())
        qWarning("FTP: %s could not be removed from the server: %s", qPrintable(partial), qPrintable(left));
}

// Puts the complete upload `partial` in the place of `remoteName` by removing the old file
// first. When that fails too, the partial upload is removed. Gives the error text.
QString replaceRemote(const Account& account, const QString& partial, const QString& remoteName) {
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return QStringLiteral("The FTP client could not start.");
    const std::unique_ptr<curl_slist, SlistDeleter> commands(renameCommands(partial, remoteName, true));
    Transfer transfer;
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_POSTQUOTE, commands.get());
    const QString error = perform(curl.get(), account, fileUrl(account, QString()), transfer);
    if (!error.isEmpty()) removePartial(account, partial);
    return error;
}

}  // namespace

void splitHost(const QString& text, QString* host, int* port, int defaultPort) {
    const QString t = text.trimmed();
    const qsizetype colon = t.lastIndexOf(u':');
    bool ok = false;
    const int p = colon > 0 ? t.mid(colon + 1).toInt(&ok) : 0;
    if (ok && p > 0 && p < 65536) {
        *host = t.left(colon);
        *port = p;
    } else {
        *host = t;
        *port = defaultPort;
    }
}

Outcome runTransfer(const Runner& run, const std::function<Outcome(Control&)>& transfer,
                    const Progress& progress) {
    if (run) return run(transfer);
    Control here;
    here.progress = progress;
    return transfer(here);
}

Outcome download(const Account& account, const QString& remoteName, const QString& localPath,
                 const Progress& callerProgress, Control* control) {
    const Progress& progress = control && control->progress ? control->progress : callerProgress;
    const QString what = QStringLiteral("The file %1 could not be downloaded.").arg(remoteName);
    if (account.host.trimmed().isEmpty())
        return Outcome::failed(what, QStringLiteral("No FTP server is set."));
    if (remoteName.trimmed().isEmpty())
        return Outcome::failed(what, QStringLiteral("No file name is set for the download."));
    initCurlOnce();
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return Outcome::failed(what, QStringLiteral("The FTP client could not start."));

    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly)) return Outcome::failed(what, out.errorString());
    Transfer transfer{&progress, -1, &out, CURLE_OK, control};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &writeData);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    const QString error = perform(curl.get(), account, fileUrl(account, remoteName), transfer);
    if (!error.isEmpty()) {
        out.cancelWriting();
        qWarning("FTP download of %s failed: %s", qPrintable(remoteName), qPrintable(error));
        return Outcome::failed(what, error);
    }
    if (!out.commit()) return Outcome::failed(what, out.errorString());
    if (progress) progress(100);
    return Outcome::done();
}

Outcome upload(const Account& account, const QString& localPath, const QString& remoteName,
               const Progress& callerProgress, Control* control) {
    const Progress& progress = control && control->progress ? control->progress : callerProgress;
    const QString what = QStringLiteral("The file %1 could not be uploaded.").arg(remoteName);
    if (account.host.trimmed().isEmpty())
        return Outcome::failed(what, QStringLiteral("No FTP server is set."));
    if (remoteName.trimmed().isEmpty() || remoteName.contains(u'/') || remoteName.contains(u'\\') ||
        remoteName.contains(u'\r') || remoteName.contains(u'\n'))
        return Outcome::failed(what, QStringLiteral("The name is no single file name on the server."));
    initCurlOnce();
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return Outcome::failed(what, QStringLiteral("The FTP client could not start."));
    const std::unique_ptr<FILE, FileCloser> in(std::fopen(QFile::encodeName(localPath).constData(), "rb"));
    if (!in) return Outcome::failed(what, QStringLiteral("%1 cannot be read.").arg(localPath));

    // The file goes up under a name of its own and takes the real name only once it is all
    // there: a transfer cut midway never replaces the file that is on the server now.
    const QString partial = partialName(remoteName);
    const std::unique_ptr<curl_slist, SlistDeleter> rename(renameCommands(partial, remoteName));
    Transfer transfer{&progress, -1, nullptr, CURLE_OK, control};
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, in.get());
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(QFileInfo(localPath).size()));
    curl_easy_setopt(curl.get(), CURLOPT_POSTQUOTE, rename.get());
    QString error = perform(curl.get(), account, fileUrl(account, partial), transfer);
    curl_off_t sent = -1;
    curl_easy_getinfo(curl.get(), CURLINFO_SIZE_UPLOAD_T, &sent);
    // Only the commands after a complete transfer (the rename) failed.
    if (transfer.code == CURLE_QUOTE_ERROR && sent == curl_off_t(QFileInfo(localPath).size())) {
        // All of it arrived but the rename was refused: some servers never rename over an
        // existing file, so the old one goes first and the rename is tried once more.
        qWarning("FTP upload of %s: the rename was refused (%s); replacing the old file",
                 qPrintable(remoteName), qPrintable(error));
        error = replaceRemote(account, partial, remoteName);
    } else if (!error.isEmpty() && transfer.code != CURLE_LOGIN_DENIED &&
               transfer.code != CURLE_COULDNT_CONNECT && transfer.code != CURLE_OPERATION_TIMEDOUT &&
               !(transfer.code == CURLE_ABORTED_BY_CALLBACK && !transfer.moved)) {
        // A transfer cut midway may have left its part on the server. A server that stopped
        // answering is not asked again (a part left there keeps a name of its own and never
        // replaces the file), nor one stopped before any of the file moved.
        removePartial(account, partial);
    }
    if (!error.isEmpty()) {
        qWarning("FTP upload of %s failed: %s", qPrintable(remoteName), qPrintable(error));
        return Outcome::failed(what, error);
    }
    if (progress) progress(100);
    return Outcome::done();
}

}  // namespace ftp
