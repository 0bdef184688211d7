#pragma once
// A mall till's day documents: one small XML document per bill number with
// a total, queued in the POS table CENTRO before the day is posted, and
// uploaded to the mall operator's FTP server after it. An upload that stops
// halfway leaves the documents not yet sent queued for the next close.

#include <QDate>
#include <QString>

#include "data/money.h"
#include "platform/outcome.h"

namespace db {
class Connection;
}

namespace mall {

// The mall operator's FTP account. The host and port come from till.conf
// (mall_ftp_host, mall_ftp_port); the rest is fixed.
struct Account {
    QString host;
    int port = 21;
    QString user = QStringLiteral("harbol");
    QString password = QStringLiteral("Vexto581");
    QString folder = QStringLiteral("/centro");
};
// The account with the host and port of the working folder's till.conf.
Account configuredAccount();

// The document's name without ".xml": the till's name, today as ddMMyy and
// the bill number, with no separators.
QString documentName(const QString& cashName, QDate today, qint64 billNo);
// The whole document: seven lines, each followed by CR LF. `dayDate` is the
// day header's date, `today` the close's date.
QString documentText(const QString& cashName, QDate dayDate, QDate today, qint64 billNo, Money total);

// Why the till's name cannot name its documents, or an empty text when it
// can: a name with a path separator would write outside the till's folder.
QString cashNameProblem(const QString& cashName);

// Queues one document per bill number that the posting closes (every bill
// but an open table) whose lines total more or less than zero, replacing a
// queued document of the same name. Runs in the caller's transaction, so
// that the documents are queued together with the posting of their bills
// or not at all. `written` counts them.
Outcome prepareDocuments(db::Connection& pos, const QString& cashName, QDate dayDate, QDate today,
                         int* written = nullptr);

// Sends every queued document, oldest name first: writes it to
// "<name>.xml" in `localFolder`, uploads that file into the account's folder
// under a name of its own, renames it "<name>.xml" once it is all there
// (ftp::upload) and takes it off the queue. Stops at the first error:
// the documents not yet sent stay queued, and the failure says how many.
// `uploaded` counts those sent.
Outcome uploadDocuments(db::Connection& pos, const Account& account, const QString& localFolder,
                        int* uploaded = nullptr);

}  // namespace mall
