/*
 * Carries out the day-report commands. Each one first checks a keypad password against a users
 * table through askReportRight. The X report then copies the till's items table into a local file,
 * and the chosen template is previewed while a ReportUser swaps in the report's dataset registry
 * for the length of the call. printInvoiceByNumber instead locates a bill by AUTONO in the
 * module's CURRFAC dataset and prints the invoice template through printTemplate. Failures come
 * back as Outcome values, and attempt turns thrown exceptions into failures.
 */
#include "backoffice/dayreports.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "backoffice/preview.h"
#include "data/batchmove.h"
#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "ui/reportdata.h"

namespace dayreports {

namespace {

// For the length of one report, its user ("frxuser_") is the row of
// `userName` in the main window's own users table, the user whose password
// printed it, in place of the logged-in user.
class ReportUser {
public:
    // Copies the report's current registry, when it has one, so the report's other datasets stay
    // reachable, then adds frxuser_ for the located users row. If the name is not found, the copy
    // is installed without frxuser_ and a warning is logged.
    ReportUser(report::Report& r, Dataset& users, const QString& userName)
        : r_(r), previous_(r.datasets()), source_(users, false) {
        if (previous_) sources_ = *previous_;
        if (!users.isActive()) users.open();
        if (users.locate(QStringLiteral("USERNAME"), db::Value(userName)))
            sources_.add(QStringLiteral("frxuser_"), &source_);
        else
            qWarning() << "day report: the user" << userName << "is no longer in the users table";
        r.setDatasets(&sources_);
    }
    // Restores the previous registry pointer, which may be null, and closes the users table. A
    // close that throws is only logged, because a destructor must not let the exception out.
    ~ReportUser() {
        r_.setDatasets(previous_);
        try {
            source_.dataset().close();
        } catch (const std::exception& e) {
            qWarning() << "closing the user table:" << e.what();
        }
    }
    // Not copyable: a copy would restore and close a second time, and the report holds a pointer
    // to this object's sources_.
    ReportUser(const ReportUser&) = delete;
    ReportUser& operator=(const ReportUser&) = delete;

private:
    report::Report& r_;
    const report::DatasetRegistry* previous_;
    report::DatasetRegistry sources_;
    ui::DatasetSource source_;
};

}  // namespace

// The switch has no default, so a value outside the enum gives an empty template name.
QString templateOf(DayReport which) {
    switch (which) {
        case DayReport::X:
            return QStringLiteral("zreport.fr3");
        case DayReport::Detail:
            return QStringLiteral("zdetails.fr3");
        case DayReport::Chef:
            return QStringLiteral("chef.fr3");
        case DayReport::OldZ:
            return QStringLiteral("oldzreport.fr3");
    }
    return QString();
}

// Only the old Z report needs the old-invoice right; the X, detail and chef reports share
// posreport.
QString rightOf(DayReport which) {
    return which == DayReport::OldZ ? kOldInvoiceRight : kReportRight;
}

// A cancelled keypad returns refused with an empty message and touches no table. Past the keypad,
// users is opened on user_.db only when it is closed, but it is closed afterwards in every case,
// including when it was already open before the call.
Outcome askReportRight(Tposmodule& m, Dataset& users, const QString& right, QString* authorisedBy) {
    const std::optional<QString> typed = ui::dialogs().keypad();
    if (!typed) return Outcome::refused(QString());
    Outcome o = attempt(QStringLiteral("The password could not be checked."), [&] {
        if (!users.isActive()) {
            users.setConnection(&m.local(QStringLiteral("user_.db")));
            users.open();
        }
        const users::Authoriser by = users::authorise(users, *typed);
        if (!by) return Outcome::refused(kWrongPassword);
        if (!by.hasRight(right)) return Outcome::refused(kNoPermission);
        if (authorisedBy) *authorisedBy = by.name();
        return Outcome::done();
    });
    try {
        users.close();
    } catch (const std::exception& e) {
        qWarning() << "closing the user table:" << e.what();
    }
    return o;
}

Outcome snapshotDayLines(Tposmodule& m) {
    // Opens the till connection if needed and creates an empty file at the local path when none
    // exists. It then copies every row of items with batch Copy into the table named by the file's
    // base name, "items".
    return attempt(QStringLiteral("The day's lines could not be copied to %1.").arg(kSnapshotFile), [&] {
        if (!m.pos().isOpen()) m.pos().open();
        // The local table is made on its first copy.
        const QString path = platform::localFile(kSnapshotFile);
        if (!QFileInfo::exists(path)) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                throw std::runtime_error(QStringLiteral("Cannot create %1").arg(path).toStdString());
        }
        Dataset Query2(QStringLiteral("Query2"));
        Query2.setConnection(&m.pos());
        Query2.setSql({QStringLiteral("select * from items ")});
        Query2.setReadOnly(true);
        batch::Options copy;
        copy.mode = batch::Mode::Copy;
        // One transaction: a copy that fails leaves the old table whole.
        batch::move(Query2, m.local(kSnapshotFile), QFileInfo(kSnapshotFile).completeBaseName(), copy);
        Query2.close();
    });
}

Outcome previewDayReport(Tposmodule& m, Dataset& users, report::Report& r, DayReport which, QWidget* parent) {
    // authorisedBy is filled only when the right is granted, so the ReportUser below always
    // receives the name of the granting user.
    QString authorisedBy;
    Outcome o = askReportRight(m, users, rightOf(which), &authorisedBy);
    if (!o) return o;
    if (which == DayReport::X) {
        // The report's queries of the last template may still read the old
        // copy (an X report printed before), which would keep its table
        // from being replaced.
        r.clear();
        // An X report of an older copy would be wrong figures: nothing shows.
        o = snapshotDayLines(m);
        if (!o) return o;
    }
    // The ReportUser lives inside the lambda, so the registry is restored and the users table is
    // closed before attempt returns, even when the preview throws.
    return attempt(QStringLiteral("The report could not be shown."), [&] {
        const ReportUser user(r, users, authorisedBy);
        return backoffice::previewTemplate(r, templateOf(which), parent, true);
    });
}

Outcome printInvoiceByNumber(Tposmodule& m, Dataset& users, report::Report& r) {
    // No name is asked for here, so the granting user is not kept. After trimming, an entry that
    // does not parse as an integer, such as "12a", is refused before any dataset is touched.
    Outcome o = askReportRight(m, users, kReportRight);
    if (!o) return o;
    const std::optional<QString> typed =
        ui::dialogs().input(QStringLiteral("Print Invoice By No"), QStringLiteral("Invoice No:"));
    if (!typed) return Outcome::refused(QString());
    bool isNumber = false;
    const int number = typed->trimmed().toInt(&isNumber);
    if (!isNumber) return Outcome::refused(QStringLiteral("Type the invoice's number."));

    Dataset& bills = *m.CURRFAC;
    o = attempt(QStringLiteral("The invoice could not be printed."), [&] {
        // The bills dataset is reopened with its filter off, so locate searches every bill rather
        // than the filtered subset.
        bills.setFiltered(false);
        bills.close();
        bills.open();
        if (!bills.locate(QStringLiteral("AUTONO"), db::Value(number)))
            return Outcome::refused(QStringLiteral("No invoice of the day has the number %1.").arg(number));
        if (!m.items->isActive()) m.items->open();
        report::PrintRequest request(kInvoiceTemplate);
        const QString printer = m.setting(QStringLiteral("PINVOICE")).trimmed();
        if (!printer.isEmpty()) request.printer = printer;
        request.whenFileExists();
        const report::PrintOutcome out = r.printTemplate(request);
        // A Skipped status is reported as the template file missing; any other status that did not
        // print is a failure carrying the print's reason.
        if (out.printed()) return Outcome::done();
        if (out.status == report::PrintOutcome::Status::Skipped)
            return Outcome::refused(QStringLiteral("File No Exist : %1").arg(kInvoiceTemplate));
        return Outcome::failed(QStringLiteral("%1 was not printed.").arg(kInvoiceTemplate), out.reason);
    });
    // Lines and bills are closed whatever the outcome, success included. A close that throws is
    // only logged, so o is still returned.
    try {
        m.items->close();
        bills.close();
    } catch (const std::exception& e) {
        qWarning() << "closing the bills:" << e.what();
    }
    return o;
}

}  // namespace dayreports
