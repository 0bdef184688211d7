#include "backoffice/zedclose.h"

#include <QDebug>

#include "backoffice/closeddays.h"
#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "exchange/mallfiles.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/report/report.h"

namespace zed {

namespace {

const QString kUsersFile = QStringLiteral("user_.db");

void openUsers(Tposmodule& m, Dataset& users) {
    if (users.isActive()) return;
    users.setConnection(&m.local(kUsersFile));
    users.open();
}

void closeQuietly(Dataset& ds) {
    try {
        ds.close();
    } catch (const std::exception& e) {
        qWarning() << "closing" << ds.name() << e.what();
    }
}

// Runs a step whose failure does not stop the close; the failure is logged.
template <class F>
void ignoringErrors(const char* step, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        qWarning() << "end of day:" << step << "failed:" << e.what();
    }
}

// The day header carries today's date and the user closing the day: the
// one whose password authorised the close.
void stampDayHeader(Tposmodule& m, const QString& closedBy) {
    const AuthorisedBy by(m, closedBy);
    Dataset& header = *m.invoice;
    if (!header.isActive()) header.open();
    if (header.isEmpty()) {
        qWarning() << "end of day: there is no day header to stamp";
        return;
    }
    const QDate today = m.today();
    header.edit();
    try {
        header[QStringLiteral("FTYPE")].setValue(1);
        header[QStringLiteral("FDATE")].setValue(today);
        header[QStringLiteral("FIDATE")].setValue(today);
        header[QStringLiteral("USER_")].setValue(m.stampedUserName());
        header.post();
    } catch (const std::exception&) {
        header.cancel();
        throw;
    }
}

// The Z report goes to the printer its template names, else to the
// settings' receipt printer (PINVOICE); never to whatever printer the last
// document happened to use. With neither, the system's default printer.
QString zPrinter(Tposmodule& m, const report::Report& z) {
    if (!z.templatePrinter().trimmed().isEmpty()) return z.templatePrinter();
    const QString receipts = m.setting(QStringLiteral("PINVOICE")).trimmed();
    return receipts.isEmpty() ? QStringLiteral("Default") : receipts;
}

// The datasets of the day as the database now holds them.
void reopenDay(Tposmodule& m) {
    for (Dataset* ds : {m.invoice, m.CURRFAC}) {
        ignoringErrors("reopening the day", [&] {
            if (ds->isActive()) ds->close();
            ds->open();
        });
    }
}

}  // namespace

Outcome postDay(db::Connection& pos, const MallDay* mall) {
    db::TransactionOptions options;
    options.snapshot = true;
    options.lockTimeoutSeconds = kLockWaitSeconds;
    try {
        pos.begin(options);
        try {
            // Read in the posting's own snapshot: a bill that another till
            // opens after this moment is invisible to the posting and left
            // as it is; one already open stops it.
            if (pos.scalar(QStringLiteral("select count(*) from currfac where iactive in ('C', 'D')"))
                    .toInt() > 0) {
                pos.rollback();
                return Outcome::refused(kOpenBills);
            }
            if (mall) {
                const Outcome queued =
                    mall::prepareDocuments(pos, mall->cashName, mall->dayDate, mall->today);
                // Their bills could never be queued again once posted.
                if (!queued) {
                    qWarning() << "end of day: mall documents:" << queued.text();
                    pos.rollback();
                    return Outcome::refused(kMallNotPrepared.arg(queued.text()));
                }
            }
            // The old Z report shows this close again from its record.
            closeddays::recordClose(pos);
            pos.exec(QStringLiteral("execute procedure DOEMPTY"));
            pos.commit();
        } catch (const std::exception& e) {
            db::rollbackAfter(pos, e);
            throw;
        }
    } catch (const db::Error& e) {
        if (e.isLockConflict()) {
            qWarning() << "end of day: posting: a till holds the day's rows:" << e.what();
            return Outcome::refused(kTillBusy);
        }
        qWarning() << "end of day: posting:" << e.what();
        return Outcome::failed(kPostingFailed, e);
    } catch (const std::exception& e) {
        qWarning() << "end of day: posting:" << e.what();
        return Outcome::failed(kPostingFailed, e);
    }
    return Outcome::done();
}

Result run(Tposmodule& m, Dataset& users, report::Report* zReport, const Hooks& hooks) {
    db::Connection& pos = m.pos();
    ui::Dialogs& dialogs = ui::dialogs();

    // A cash or delivery bill still being worked on keeps the day open. The
    // recompute below leaves the bills' states alone, so this is asked
    // first: a close refused here writes nothing another till could meet
    // while saving its bill.
    try {
        const db::Value busy =
            pos.scalar(QStringLiteral("select count(*) from currfac where iactive = 'C' or iactive = 'D'"));
        if (busy.toInt() > 0) {
            dialogs.message(kOpenBills, ui::Icon::Warning);
            return Result::Stopped;
        }
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The bills of the day could not be read."), e));
        return Result::Stopped;
    }

    ignoringErrors("recomputing the bills", [&] {
        // Bills other tills are saving meanwhile keep their totals: those
        // tills write them.
        const int64_t held = pos.scalar(QStringLiteral("execute procedure DOCHECK")).toInt();
        if (held > 0) qWarning() << "end of day:" << held << "bills held by other tills were not recomputed";
    });

    try {
        openUsers(m, users);
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The users table could not be opened."), e));
        return Result::Stopped;
    }
    const std::optional<QString> typed = dialogs.keypad();
    if (!typed) {
        closeQuietly(users);
        return Result::Stopped;
    }

    // A posted day later than today means the system's clock is wrong.
    try {
        const db::Value latest = pos.scalar(QStringLiteral("select max(fdate) from invoice2"));
        if (!latest.isNull() && m.today() < latest.toDate()) {
            closeQuietly(users);
            dialogs.message(kCheckDate, ui::Icon::Warning);
            return Result::Stopped;
        }
    } catch (const std::exception& e) {
        closeQuietly(users);
        ui::show(Outcome::failed(QStringLiteral("The posted days could not be read."), e));
        return Result::Stopped;
    }

    // Only a user with the close right goes on; anyone else ends here without a word.
    users::Authoriser closedBy;
    try {
        closedBy = users::authorise(users, *typed);
        if (!closedBy.hasRight(QStringLiteral("posclose"))) {
            closeQuietly(users);
            return Result::Stopped;
        }
    } catch (const std::exception& e) {
        qWarning() << "end of day: password check:" << e.what();
        closeQuietly(users);
        return Result::Stopped;
    }

    const bool fullReport = closedBy.hasRight(QStringLiteral("ACCREPRATIO"));
    ignoringErrors("stamping the day header", [&] { stampDayHeader(m, closedBy.name()); });
    ignoringErrors("reopening the day header", [&] {
        m.invoice->close();
        m.invoice->open();
        if (!m.CONFIGS->isActive()) m.CONFIGS->open();
    });

    // A mall till's documents are queued with the posting, for the bills
    // it posts; a name they cannot carry stops the close before anything
    // is printed or posted.
    const bool mallTill = m.setting(QStringLiteral("EXTYESNO")) == QLatin1String("cto");
    MallDay mallDay;
    if (mallTill) {
        mallDay.cashName = m.setting(QStringLiteral("CASHNAME"));
        mallDay.today = m.today();
        mallDay.dayDate = m.today();
        ignoringErrors("reading the day's date", [&] {
            if (!m.invoice->isEmpty()) mallDay.dayDate = (*m.invoice)[QStringLiteral("FDATE")].asDate();
        });
        const QString problem = mall::cashNameProblem(mallDay.cashName);
        if (!problem.isEmpty()) {
            closeQuietly(users);
            dialogs.message(problem, ui::Icon::Warning);
            return Result::Stopped;
        }
    }

    // The Z report reads the day before it is posted. One that does not
    // print does not stop the close; the manager is told, and "Print Old
    // Z-Report" shows the closed day afterwards.
    if (zReport) {
        QString notPrinted;
        const QString file = fullReport ? QStringLiteral("zed.fr3") : QStringLiteral("zedNO.fr3");
        try {
            if (!zReport->loadFromFile(file)) {
                notPrinted = QStringLiteral("File No Exist : %1").arg(file);
            } else {
                zReport->setPrinterName(zPrinter(m, *zReport));
                zReport->prepareReport();
                const report::PrintResult printed = zReport->print();
                if (!printed.ok) notPrinted = printed.error;
            }
        } catch (const std::exception& e) {
            notPrinted = QString::fromUtf8(e.what());
        }
        if (!notPrinted.isEmpty()) {
            qWarning() << "end of day: the Z report did not print:" << notPrinted;
            dialogs.message(kZNotPrinted.arg(notPrinted), ui::Icon::Warning);
        }
    }

    closeQuietly(users);
    const Outcome posted = postDay(pos, mallTill ? &mallDay : nullptr);
    reopenDay(m);
    if (posted.isRefused()) {
        // A till still at work, or mall documents that cannot be queued:
        // nothing was posted and nothing needs repair.
        dialogs.message(posted.message(), ui::Icon::Warning);
        return Result::Stopped;
    }
    if (!posted) {
        dialogs.message(kPostingFailed, ui::Icon::Error);
        return Result::PostingFailed;
    }

    // The posting is committed: nothing after this undoes it.
    if (mallTill) {
        ignoringErrors("sending the mall documents", [&] {
            const Outcome sent =
                mall::uploadDocuments(pos, mall::configuredAccount(), platform::workingFolder());
            if (!sent) {
                qWarning() << "end of day: mall documents:" << sent.text();
                dialogs.message(kMallNotSent.arg(sent.text()), ui::Icon::Warning);
            }
        });
    }

    if (users::isYes(m.setting(QStringLiteral("TRSERVER")))) {
        if (hooks.transfer)
            ignoringErrors("the transfer to the back office", [&] { hooks.transfer(); });
        else
            qWarning() << "end of day: the transfer to the back office is not available yet";
    }

    if (m.setting(QStringLiteral("EXTYESNO")) == QLatin1String("YES")) {
        if (hooks.exportSales) ignoringErrors("the till export", [&] { hooks.exportSales(); });
        return Result::Exported;
    }

    if (m.setting(QStringLiteral("FTPAUTO")) == QLatin1String("AUTO")) {
        if (hooks.ftpWindow)
            ignoringErrors("the FTP exchange", [&] { hooks.ftpWindow(); });
        else
            qWarning() << "end of day: no FTP exchange window is set";
    }
    return Result::Closed;
}

}  // namespace zed
