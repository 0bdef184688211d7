/*
 * Runs the control panel's actions without its window. The search builders turn typed text into a
 * Search (a query line, a parameter name and a value), and applySearch puts it on a line of a
 * Dataset. Bill changes go through setBillState and forceCloseTemporary, each as one transaction
 * on CURRFAC. printCurrentInvoice first moves the data module's CURRFAC query to the bill with
 * moveToBill. It then either hands the bill to hash.exe through inv.txt, or prints posinv.fr3 and
 * marks the bill closed.
 */
#include "backoffice/controlpanel.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "backoffice/preview.h"
#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/money.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/report/report.h"

namespace control {

namespace {

// Accepts only text that parses, after trimming, as a whole number within 32-bit int range. "12 "
// gives 12; "1.5" and "3000000000" give nothing, and nothing leaves the search blank.
std::optional<int64_t> wholeNumber(const QString& typed) {
    bool ok = false;
    const qlonglong n = typed.trimmed().toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return n;
}

}  // namespace

Search billNumberSearch(const QString& typed) {
    Search s;
    if (const auto n = wholeNumber(typed)) {
        s.line = QStringLiteral("Where autono=:autono");
        s.param = QStringLiteral("autono");
        s.value = db::Value(*n);
    }
    return s;
}

Search amountSearch(const QString& typed) {
    Search s;
    const QString t = typed.trimmed();
    // Empty text keeps the default blank line, so the list shows every bill.
    if (t.isEmpty()) return s;
    // Not an amount: every bill.
    if (const std::optional<Money> amount = Money::tryParse(t)) {
        s.value = *amount;
        s.line = QStringLiteral("Where total=:total");
        s.param = QStringLiteral("total");
    }
    return s;
}

Search closedBillSearch(const QString& typed) {
    Search s;
    if (const auto n = wholeNumber(typed)) {
        s.line = QStringLiteral(" AND AUTOCURRFAC=:autono");
        s.param = QStringLiteral("autono");
        s.value = db::Value(*n);
    }
    return s;
}

void applySearch(Dataset& query, int line, const Search& s) {
    // The query is closed before its line is changed and reopened afterwards. The parameter is set
    // only when the search narrows, because the blank line has none.
    query.close();
    query.setSqlLine(line, s.line);
    if (s.narrows()) query.setParam(s.param, s.value);
    try {
        query.open();
    } catch (const std::exception& e) {
        qWarning() << query.name() << "search:" << e.what();
        // If the narrowed query fails to open, it reopens unnarrowed. An exception from this
        // second open reaches the caller.
        query.close();
        query.setSqlLine(line, QStringLiteral(" "));
        query.open();
    }
}

bool askTwice(const QString& first) {
    auto ask = [](const QString& text) {
        return ui::dialogs().confirm(ui::Icon::Warning, ui::Buttons::OkCancel, text);
    };
    // Because of &&, the second warning appears only after OK on the first.
    return ask(first) && ask(kSecondQuestion);
}

Outcome setBillState(db::Connection& pos, int billId, const QString& state) {
    return attempt(QStringLiteral("The bill could not be changed."), [&]() -> Outcome {
        int64_t changed = 0;
        db::inTransaction(pos, [&] {
            // `changed` is the number of rows the update touched. Zero means no CURRFAC row has
            // that ID, and this becomes a refusal once the transaction has ended.
            changed = pos.exec(QStringLiteral("update CURRFAC set iactive=? where id=?"),
                               {db::Value(state), db::Value(billId)});
        });
        if (changed == 0)
            return Outcome::refused(QStringLiteral("This bill is no longer in the day's bills."));
        return Outcome::done();
    });
}

Outcome forceCloseTemporary(db::Connection& pos) {
    return attempt(QStringLiteral("The bills could not be closed."), [&] {
        db::inTransaction(pos, [&] {
            // Under SQL rules, "<>" leaves out rows whose iactive is 'True' and also rows where it
            // is null.
            pos.exec(QStringLiteral("update CURRFAC set iactive='False' where (iactive<>'True')"));
        });
    });
}

Outcome moveToBill(Tposmodule& m, int billId) {
    return attempt(QStringLiteral("The bill could not be read."), [&]() -> Outcome {
        const QString gone = QStringLiteral("This bill is no longer in the day's bills.");
        // The database is asked first, so a bill gone from CURRFAC is refused without reopening
        // the query.
        if (m.pos().scalar(QStringLiteral("select count(*) from CURRFAC where ID = ?"), {billId}).toInt() ==
            0)
            return Outcome::refused(gone);
        Dataset& bills = *m.CURRFAC;
        if (!bills.isActive()) bills.open();
        if (bills.locate(QStringLiteral("ID"), db::Value(billId))) return Outcome::done();
        // A bill made after the query was opened (another till): look again.
        bills.close();
        bills.open();
        if (bills.locate(QStringLiteral("ID"), db::Value(billId))) return Outcome::done();
        return Outcome::refused(gone);
    });
}

bool hashProgramPresent() {
    return QFileInfo::exists(platform::localFile(QStringLiteral("hash.exe")));
}

Outcome printCurrentInvoice(Tposmodule& m, report::Report& r, int billId) {
    Outcome o = moveToBill(m, billId);
    if (!o) return o;
    if (!m.items->isActive()) {
        o = attempt(QStringLiteral("The bill's lines could not be read."), [&] { m.items->open(); });
        if (!o) return o;
    }
    // Runs on every path after moveToBill succeeds. A failure here is only logged, so it cannot
    // replace the print's outcome.
    auto toLast = [&m] {
        try {
            m.CURRFAC->last();
        } catch (const std::exception& e) {
            qWarning() << "bills:" << e.what();
        }
    };
    if (hashProgramPresent()) {
        // Another program prints the bill: it reads the bill's ID from inv.txt.
        QFile inv(platform::localFile(QStringLiteral("inv.txt")));
        // Truncates the file and writes the ID and a newline, e.g. "57\n".
        if (!inv.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
            inv.write(QByteArray::number(billId) + '\n') < 0) {
            toLast();
            return Outcome::failed(QStringLiteral("inv.txt could not be written."), inv.errorString());
        }
        inv.close();
        QProcess hash;
        hash.setWorkingDirectory(platform::workingFolder());
        hash.start(platform::localFile(QStringLiteral("hash.exe")), {});
        // waitForFinished(-1) has no time limit, so the call blocks until hash.exe exits. This
        // path leaves the bill's state unchanged.
        const bool ran = hash.waitForStarted() && hash.waitForFinished(-1);
        toLast();
        if (!ran) return Outcome::failed(QStringLiteral("hash.exe could not be run."), hash.errorString());
        return Outcome::done();
    }
    o = backoffice::printTemplate(r, QStringLiteral("posinv.fr3"));
    // The bill is marked closed ("False") only when the print succeeded.
    if (o) o = setBillState(m.pos(), billId, QStringLiteral("False"));
    toLast();
    return o;
}

}  // namespace control
