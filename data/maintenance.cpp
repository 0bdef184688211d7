#include "data/maintenance.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/db/fbconnection.h"
#include "data/db/fbservices.h"
#include "data/p_posmodule.h"
#include "data/upgrade.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace maintenance {

namespace {

// Runs one statement on its own; its error is logged and otherwise ignored.
bool tryExec(db::Connection& c, const QString& sql, const QList<db::Value>& params = {}) {
    try {
        c.exec(sql, params);
        return true;
    } catch (const std::exception& e) {
        qWarning() << "maintenance:" << sql.simplified().left(80) << e.what();
        return false;
    }
}

db::FbServices services() {
    return db::FbServices(QString::fromLatin1(kDatabaseUser), QString::fromLatin1(kDatabasePassword));
}

Outcome fromService(const db::ServiceResult& r, const QString& what, QStringList* output) {
    if (output) *output = r.lines;
    if (r.ok) return Outcome::done();
    qWarning() << what << r.error;
    return Outcome::failed(what, r.error);
}

// The day number of a date: days since 30 December 1899.
int64_t dayNumber(QDate d) {
    return QDate(1899, 12, 30).daysTo(d);
}

}  // namespace

// ---------------------------------------------------------------------------
// Maintenance With New SN

QString newHeaderId(QDate today, const QString& sn) {
    return QStringLiteral("SIBm") + QString::number(dayNumber(today.addDays(-1))) + sn;
}

int keepOneDayHeader(db::Connection& pos) {
    // The row kept is the one the posting reads: the header the day's bills
    // carry, else the earliest.
    const db::Result r = pos.query(
        QStringLiteral("select h.id from invoice h "
                       "order by (select count(*) from currfac c where c.fno = h.id) desc, h.fdate, h.id"));
    int removed = 0;
    for (size_t i = 1; i < r.rows.size(); ++i)
        removed += int(pos.exec(QStringLiteral("delete from invoice where id = ?"), {r.rows[i][0]}));
    return removed;
}

Outcome withNewSN(db::Connection& pos, const QString& sn, QDate today) {
    try {
        keepOneDayHeader(pos);
    } catch (const std::exception& e) {
        qWarning() << "maintenance: day header:" << e.what();
    }
    ui::Question q;
    q.kind = QStringLiteral("confirm");
    q.text = QStringLiteral("Are you SURE to do The Maintenance?");
    q.icon = ui::Icon::Warning;
    q.choices = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    if (!ui::dialogs().ask(q).accepted) return Outcome::done();

    // A posted invoice's lines follow a change of its id.
    tryExec(pos, QStringLiteral("CREATE TRIGGER INVOICE2bumaint FOR INVOICE2 BEFORE UPDATE POSITION 0 AS\n"
                                "BEGIN\n"
                                "update items2 set mid=new.id where mid=old.id;\n"
                                "END"));
    const QString id = newHeaderId(today, sn);
    Outcome repaired = attempt(QStringLiteral("The maintenance could not be done."), [&] {
        db::inTransaction(pos, [&] {
            pos.exec(QStringLiteral(" update items set qty=1 where qty>1000000 "));
            pos.exec(QStringLiteral(" update items set allqty=1 where allqty>1000000 "));
            pos.exec(QStringLiteral("update items set pack=1 where pack>1000000"));
            pos.exec(QStringLiteral(" update items2 set qty=1 where qty>1000000 "));
            pos.exec(QStringLiteral(" update items2 set allqty=1 where allqty>1000000 "));
            pos.exec(QStringLiteral(" update items2 set pack=1 where pack>1000000 "));
            pos.exec(QStringLiteral(" update items2 set discount=0 where discount <-100 or discount>100"));
            pos.exec(QStringLiteral("update invoice set id=?"), {id});
            pos.exec(QStringLiteral("update items set mid=?"), {id});
            pos.exec(QStringLiteral("update CURRFAC set FNO=?"), {id});
            // Every line gets a new id; its note moves with it.
            pos.exec(
                QStringLiteral("EXECUTE BLOCK AS\n"
                               "DECLARE VARIABLE OLDID INTEGER;\n"
                               "DECLARE VARIABLE NEWID INTEGER;\n"
                               "BEGIN\n"
                               "  FOR SELECT ID FROM ITEMS INTO :OLDID DO\n"
                               "  BEGIN\n"
                               "    NEWID = GEN_ID(GENITEMS, 1);\n"
                               "    UPDATE ITEMS SET ID = :NEWID WHERE ID = :OLDID;\n"
                               "    UPDATE ITEMSINFO SET ID = :NEWID WHERE ID = :OLDID;\n"
                               "  END\n"
                               "END"));
            // Posted days waiting for the transfer keep their ids: the
            // back office knows a day it already holds by its id alone.
        });
    });
    if (repaired.ok()) {
        try {
            const db::Value rate = pos.scalar(QStringLiteral("select currval from curr where currid = 2"));
            if (!rate.isNull())
                pos.exec(QStringLiteral("update invoice2 set currvallc=? where currvallc=0"), {rate});
        } catch (const std::exception& e) {
            qWarning() << "maintenance: second currency:" << e.what();
        }
        ui::dialogs().message(QStringLiteral("The Maintenance is Done."));
    }
    upgrade::recreatePostingProcedure(pos);
    return repaired;
}

// ---------------------------------------------------------------------------
// Maintenance Of Next Invoice

Outcome resetCounters(db::Connection& pos) {
    Outcome bills = attempt(QStringLiteral("The next bill number could not be set."), [&] {
        // After a close the bills of the day are in the history only: their
        // numbers stay taken, or two bills of one day would share a number.
        const int64_t top = pos.scalar(QStringLiteral("select max(id) from  currfac")).toInt();
        const int64_t posted = pos.scalar(QStringLiteral("select max(currfac) from items3 "
                                                         "where fdate = (select max(fdate) from items3)"))
                                   .toInt();
        pos.exec(QStringLiteral("update nextc set next_=?"), {std::max(top, posted) + 1});
    });
    Outcome lines = attempt(QStringLiteral("The next line number could not be set."), [&] {
        const int64_t a = pos.scalar(QStringLiteral("select max(id) from items")).toInt();
        const int64_t b = pos.scalar(QStringLiteral("select max(id) from items3")).toInt();
        // Moves the generator by the difference, which sets it to a + b.
        auto st = pos.prepare(QStringLiteral(
            "select gen_id(GENITEMS, cast(? as bigint) - gen_id(GENITEMS, 0)) from rdb$database"));
        st->bind(0, db::Value(a + b));
        st->execute();
        st->fetch();
        st->reset();
    });
    return bills.ok() ? lines : bills;
}

// ---------------------------------------------------------------------------
// Empty Pos data

int accessCode(QDate today) {
    // A code the support desk works out from the date alone.
    return today.day() * 1000 + today.month() * 37 + today.year() % 100;
}

QString newSafetyCopyFile(const QDateTime& now) {
    const QString stem =
        platform::mapLocalPath(QStringLiteral("c:\\") + now.toString(QStringLiteral("yyyyMMdd-hhmmsszzz")));
    QString file = stem + QStringLiteral("POSLUMERIA.gdb.fbk");
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral("POSLUMERIA.gdb.fbk");
    return file;
}

Outcome makeSafetyCopy(const QString& database, const QDateTime& now, QString* made) {
    if (made) made->clear();
    // Every run gets a copy of its own: a copy made earlier the same day
    // lacks what was posted since.
    const QString file = newSafetyCopyFile(now);
    QDir().mkpath(QFileInfo(file).absolutePath());
    const db::ServiceResult r = services().backup(database, file);
    if (r.ok && QFileInfo(file).isFile() && QFileInfo(file).size() > 0) {
        if (made) *made = file;
        return Outcome::done();
    }
    QFile::remove(file);
    qWarning() << "safety copy:" << r.error;
    return Outcome::failed(
        QStringLiteral("The safety copy of the database could not be made, nothing was deleted."), r.error);
}

Outcome deleteHistory(db::Connection& pos, QDate today) {
    return attempt(QStringLiteral("The posted data could not be deleted."), [&] {
        db::inTransaction(pos, [&] {
            pos.exec(QStringLiteral("delete from invoice2"));
            // Tables an older database may lack.
            tryExec(pos, QStringLiteral("delete from invoice3"));
            tryExec(pos, QStringLiteral("delete from iTEMSH WHERE FDATE<?"), {today});
            tryExec(pos, QStringLiteral("delete from items2"));
            pos.exec(QStringLiteral("delete from items3"));
            tryExec(pos, QStringLiteral("delete from itemsinfo"));
            pos.exec(QStringLiteral("delete from currfac where id not in (select currfac from items)"));
        });
    });
}

Outcome emptyPosData(db::Connection& pos, const Dataset& users, QDate today) {
    if (!users.isActive() || !users::hasRight(users, QStringLiteral("UDESIGN"), users::Reading::YesNo))
        return Outcome::refused(QStringLiteral("You dont Have permission!!!"));
    const auto typed = ui::dialogs().password(QStringLiteral("ENTER THE PASSWORD"));
    if (!typed) return Outcome::done();
    bool number = false;
    const int code = typed->trimmed().toInt(&number);
    if (!number || code != accessCode(today))
        return Outcome::refused(QStringLiteral("Not Correct Bye Bye!!"));
    const Outcome copy = makeSafetyCopy(pos.databaseName(), QDateTime(today, QTime::currentTime()), nullptr);
    if (!copy) return copy;
    const Outcome deleted = deleteHistory(pos, today);
    if (deleted) ui::dialogs().message(QStringLiteral("The Delete Operation Is Complete"));
    return deleted;
}

// ---------------------------------------------------------------------------
// Update Performance

bool updatePerformance(db::Connection& pos) {
    return upgrade::runChain(pos, {QStringLiteral("drop TRIGGER ITEMSTRIGGER4"),
                                   QStringLiteral("drop TRIGGER ITEMSTRIGGER5")}) == 2;
}

// ---------------------------------------------------------------------------
// Validation window

QString backupFile() {
    return platform::mapLocalPath(QStringLiteral("c:\\mybrask1.bcp"));
}

Outcome validateDatabase(const QString& database, QStringList* output, const db::StopFlag& stop) {
    db::ServiceResult r = services().validate(database, stop);
    if (r.stopped)
        r.error = QStringLiteral("The validation was stopped before it ended: the database was not checked.");
    return fromService(r, QStringLiteral("Error to Validate!!"), output);
}

Outcome backupDatabase(const QString& database, QStringList* output, const db::StopFlag& stop) {
    const QString file = backupFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    db::ServiceResult r = services().backup(database, file, false, stop);
    if (r.stopped) {
        r.error = QStringLiteral("The backup was stopped before it ended: no backup was made.");
    } else if (!r.ok) {
        // A damaged database may still be read past its checksums and limbo
        // transactions, when nobody else has it attached.
        QFile::remove(file);
        db::ServiceResult salvage = services().backup(database, file, true, stop);
        if (salvage.ok) r = salvage;
    }
    const Outcome o = fromService(r, QStringLiteral("Error to Backup!"), output);
    if (!o) QFile::remove(file);  // never leave a partial backup to restore from
    return o;
}

namespace {

// The tables and row counts a verbose restore reports ("restoring data for
// table X" followed by "N records restored").
QList<QPair<QString, int64_t>> restoredCounts(const QStringList& lines) {
    static const QRegularExpression table(QStringLiteral("restoring data for table (\\S+)"));
    static const QRegularExpression rows(QStringLiteral("(\\d+) records? restored"));
    QList<QPair<QString, int64_t>> counts;
    QString current;
    for (const QString& line : lines) {
        if (const auto t = table.match(line); t.hasMatch()) {
            current = t.captured(1);
            counts.append({current, 0});
        } else if (const auto n = rows.match(line); n.hasMatch() && !current.isEmpty()) {
            counts.last().second = n.captured(1).toLongLong();
            current.clear();
        }
    }
    return counts;
}

// The restored file opens and holds the rows the restore reported; an
// empty string when it does, otherwise what is wrong.
QString checkRestored(const QString& file, const QStringList& lines) {
    try {
        db::FbConnection c(file);
        c.open();
        const auto counts = restoredCounts(lines);
        if (counts.isEmpty()) return QStringLiteral("The restore reported no table.");
        for (const auto& [table, expected] : counts) {
            const int64_t found =
                c.scalar(
                     QStringLiteral("select count(*) from \"%1\"").arg(QString(table).replace(u'"', "\"\"")))
                    .toInt();
            if (found != expected)
                return QStringLiteral("Table %1 holds %2 rows after the restore instead of %3.")
                    .arg(table)
                    .arg(found)
                    .arg(expected);
        }
        if (c.scalar(QStringLiteral("select count(*) from configs")).toInt() < 1)
            return QStringLiteral("The restored database has no settings row.");
        return QString();
    } catch (const std::exception& e) {
        return QStringLiteral("The restored database cannot be opened: ") + QString::fromUtf8(e.what());
    }
}

// Another program has the database open: a swap would pull it from under it.
bool inUseElsewhere(const QString& file) {
    if (!QFileInfo::exists(file)) return false;
    try {
        db::FbConnection c(file);
        c.open();
        return c.scalar(
                    QStringLiteral("select count(*) from mon$attachments "
                                   "where mon$attachment_id <> current_connection and mon$system_flag = 0"))
                   .toInt() > 0;
    } catch (const std::exception& e) {
        // A damaged file may not open at all, which is why it is restored;
        // an engine of another program holding it refuses with these words.
        const QString why = QString::fromUtf8(e.what());
        return why.contains(QStringLiteral("already opened"), Qt::CaseInsensitive) ||
               why.contains(QStringLiteral("in use"), Qt::CaseInsensitive) ||
               why.contains(QStringLiteral("lock"), Qt::CaseInsensitive);
    }
}

}  // namespace

Outcome restoreDatabase(const QString& database, QStringList* output, QString* safetyCopy,
                        const db::StopFlag& stop) {
    if (output) output->clear();
    if (safetyCopy) safetyCopy->clear();
    if (!QFileInfo::exists(backupFile()))
        return Outcome::refused(QStringLiteral("There is no backup to restore: ") + backupFile());
    const db::FbConnection::Location loc = db::FbConnection::locate(database);
    if (loc.remote)
        return Outcome::refused(QStringLiteral("Only a database file of this computer can be restored."));
    // A copy of the file as it is, under a name no earlier copy has.
    const QFileInfo source(loc.attachName);
    const QString folder = platform::mapLocalPath(QStringLiteral("c:\\"));
    QDir().mkpath(folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString copy = QDir(folder).filePath(stamp + QLatin1Char('-') + source.fileName());
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = QDir(folder).filePath(stamp + QLatin1Char('-') + QString::number(n) + QLatin1Char('-') +
                                     source.fileName());
    if (source.exists() && !QFile::copy(source.absoluteFilePath(), copy))
        return Outcome::failed(
            QStringLiteral("The database could not be copied before the restore; nothing was restored."),
            copy);
    if (safetyCopy) *safetyCopy = source.exists() ? copy : QString();

    // The backup goes into a new file beside the database; the database is
    // replaced only by a restore that finished and whose rows are all there.
    const QString target = source.absoluteFilePath();
    QString fresh = target + QStringLiteral(".restoring-") + stamp;
    for (int n = 2; QFileInfo::exists(fresh); ++n)
        fresh = target + QStringLiteral(".restoring-") + stamp + QLatin1Char('-') + QString::number(n);
    const db::ServiceResult r = services().restore(backupFile(), fresh, stop);
    if (output) *output = r.lines;
    auto fail = [&](const QString& why) {
        QFile::remove(fresh);
        qWarning() << "restore:" << why;
        return Outcome::failed(QStringLiteral("Error to Restore!"),
                               why + QStringLiteral("\nThe database was not changed."));
    };
    if (r.stopped) return fail(QStringLiteral("The restore was stopped before it ended."));
    if (!r.ok) return fail(r.error);
    if (const QString wrong = checkRestored(fresh, r.lines); !wrong.isEmpty()) return fail(wrong);
    if (inUseElsewhere(target))
        return fail(QStringLiteral("The database is open in another program; close it and restore again."));
    std::error_code ec;
    std::filesystem::rename(fresh.toStdString(), target.toStdString(), ec);  // replaces it in one step
    if (ec)
        return fail(QStringLiteral("The restored database could not take the place of the old one: ") +
                    QString::fromStdString(ec.message()));
    return Outcome::done();
}

Outcome addDatabaseUser(const QString& database) {
    // The server's own administrator account, as a new server has it.
    const db::FbServices admin(QStringLiteral("sysdba"), QStringLiteral("masterkey"));
    return fromService(
        admin.addUser(database, QString::fromLatin1(kDatabaseUser), QString::fromLatin1(kDatabasePassword)),
        QStringLiteral("The database user could not be added."), nullptr);
}

// ---------------------------------------------------------------------------
// SQL console

Outcome runStatement(db::Connection& pos, const QString& text, db::Result* rows) {
    const QString sql = text.trimmed();
    if (sql.isEmpty()) return Outcome::refused(QStringLiteral("Error"));
    return attempt(QStringLiteral("Error"), [&] {
        db::inTransaction(pos, [&] {
            if (sql.startsWith(u'S') || sql.startsWith(u's')) {
                db::Result r = pos.query(sql);
                if (rows) *rows = std::move(r);
            } else {
                pos.exec(sql);
                if (rows) *rows = db::Result();
            }
        });
    });
}

}  // namespace maintenance
