/*
 * Builds a mall till's per-bill XML day documents, queues them in the POS table CENTRO, and
 * uploads them to the mall's FTP server. prepareDocuments queues one document per bill with a
 * nonzero total, inside the caller's transaction. uploadDocuments later drains the queue in
 * filename order, writing each document to a local file, uploading it, and deleting its queue row
 * only after the upload succeeded. cashNameProblem guards both steps, so no path separator ever
 * reaches a file name, and the stopped helper reports how many documents remain queued.
 */
#include "exchange/mallfiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include "data/db/connection.h"
#include "exchange/ftpclient.h"
#include "platform/tillconfig.h"

namespace mall {

namespace {

// Every document line, the last one included, ends in CR LF.
const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

// Only the host and port come from the till's configuration; the user, password and folder keep
// Account's defaults.
Account configuredAccount() {
    Account a;
    const platform::TillConfig config = platform::readTillConfig();
    a.host = config.mallFtpHost;
    a.port = config.mallFtpPort;
    return a;
}

QString documentName(const QString& cashName, QDate today, qint64 billNo) {
    return cashName + today.toString(QStringLiteral("ddMMyy")) + QString::number(billNo);
}

// The two dates use different formats: zdate is MM/dd/yyyy, while invoice_no is ddMMyy, a space
// and the bill number. Joining the seven lines with CR LF and appending one more ends the last
// line too.
QString documentText(const QString& cashName, QDate dayDate, QDate today, qint64 billNo, Money total) {
    const QStringList lines = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?> "),
        QStringLiteral("<zed> "),
        QStringLiteral("<no>") + cashName + QStringLiteral("</no>"),
        QStringLiteral("<zdate>") + dayDate.toString(QStringLiteral("MM/dd/yyyy")) +
            QStringLiteral("</zdate>"),
        QStringLiteral("<invoice_no>") + today.toString(QStringLiteral("ddMMyy")) + u' ' +
            QString::number(billNo) + QStringLiteral("</invoice_no>"),
        QStringLiteral("<amount>") + total.toExactString() + QStringLiteral("</amount>"),
        QStringLiteral("</zed>")};
    return lines.join(kCrLf) + kCrLf;
}

// Only separators are checked; an empty name passes.
QString cashNameProblem(const QString& cashName) {
    if (cashName.contains(u'/') || cashName.contains(u'\\'))
        return QStringLiteral(
                   "The till's mall name \"%1\" holds a path separator (/ or \\): the mall documents "
                   "cannot be named by it. Correct CASHNAME in the settings; the day was not closed.")
            .arg(cashName);
    return QString();
}

Outcome prepareDocuments(db::Connection& pos, const QString& cashName, QDate dayDate, QDate today,
                         int* written) {
    // The name is refused before any database work, so nothing is queued under a bad name.
    if (written) *written = 0;
    const QString problem = cashNameProblem(cashName);
    if (!problem.isEmpty()) return Outcome::refused(problem);
    return attempt(QStringLiteral("The mall documents could not be prepared."), [&] {
        // Sums item totals per bill number, skipping bills whose iactive is 'True', in bill-number
        // order.
        const db::Result bills =
            pos.query(QStringLiteral("select currfac.autono, sum(items.total) as mytotal "
                                     "from currfac, items "
                                     "where currfac.id = items.currfac "
                                     "and (currfac.iactive is null or currfac.iactive <> 'True') "
                                     "group by currfac.autono "
                                     "order by currfac.autono"));
        for (const db::Row& row : bills.rows) {
            const Money total = row[1].toMoney();
            // Bills totalling zero get no document; negative totals are kept.
            if (total.isZero()) continue;
            const qint64 billNo = row[0].toInt();
            // Matching on filename replaces a document already queued for the same bill on the
            // same day.
            pos.exec(QStringLiteral(
                         "update or insert into centro (filename, mytext) values (?, ?) matching (filename)"),
                     {documentName(cashName, today, billNo),
                      documentText(cashName, dayDate, today, billNo, total)});
            if (written) ++*written;
        }
    });
}

Outcome uploadDocuments(db::Connection& pos, const Account& account, const QString& localFolder,
                        int* uploaded) {
    if (uploaded) *uploaded = 0;
    db::Result queue;
    // A queue that cannot be read fails before anything is sent.
    try {
        queue = pos.query(QStringLiteral("select filename, mytext from centro order by filename"));
    } catch (const std::exception& e) {
        qWarning() << "mall upload:" << e.what();
        return Outcome::failed(QStringLiteral("The mall documents could not be read."), e);
    }
    int sent = 0;
    // A failure, with how many documents it leaves queued.
    auto stopped = [&](const QString& what, const QString& why) {
        // left is the queued count minus those sent: with 5 queued and 2 sent, the message says 3
        // documents stay queued.
        const int left = int(queue.rows.size()) - sent;
        return Outcome::failed(
            what + u' ' +
                (left == 1 ? QStringLiteral("1 mall document stays queued for the next close.")
                           : QStringLiteral("%1 mall documents stay queued for the next close.").arg(left)),
            why);
    };
    // An empty queue succeeds even when no host is configured.
    if (queue.rows.empty()) return Outcome::done();
    if (account.host.isEmpty())
        return stopped(QStringLiteral("The mall documents were not sent."),
                       QStringLiteral("No mall FTP server is set (mall_ftp_host in till.conf)."));
    const ftp::Account server{account.host, account.port, account.user, account.password, account.folder};

    try {
        for (const db::Row& row : queue.rows) {
            // A name from an older queue that would leave the folder is
            // never written.
            const QString problem = cashNameProblem(row[0].toString());
            if (!problem.isEmpty())
                return stopped(QStringLiteral("The mall document %1 has a name with a path separator.")
                                   .arg(row[0].toString()),
                               problem);
            const QString name = row[0].toString() + QStringLiteral(".xml");
            const QString local = QDir(localFolder).filePath(name);
            {
                // QSaveFile commits the whole file or nothing, so a partly written local document
                // is never uploaded. The stored text is written with one more CR LF.
                QSaveFile f(local);
                if (!f.open(QIODevice::WriteOnly) || f.write((row[1].toString() + kCrLf).toUtf8()) < 0 ||
                    !f.commit())
                    return stopped(QStringLiteral("The mall document %1 could not be written.").arg(name),
                                   f.errorString());
            }
            // Sent under a name of its own and renamed once whole, so the mall
            // never reads a cut-off document.
            const Outcome up = ftp::upload(server, local, name);
            if (!up) {
                qWarning() << "mall upload of" << name << "failed:" << up.error();
                return stopped(QStringLiteral("The mall document %1 could not be sent.").arg(name),
                               up.error());
            }
            // The queue row is deleted only after the upload succeeded, and sent counts only
            // deleted rows.
            pos.exec(QStringLiteral("delete from centro where filename = ?"), {row[0]});
            ++sent;
            if (uploaded) ++*uploaded;
        }
    } catch (const std::exception& e) {
        qWarning() << "mall upload:" << e.what();
        return stopped(QStringLiteral("The mall documents were not all sent."), ::errorText(e));
    }
    return Outcome::done();
}

}  // namespace mall
