#include "data/db/fbservices.h"

#include <ibase.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/db/fbconnection.h"
#include "data/db/fbenv.h"

namespace db {

namespace {

QString interpret(const ISC_STATUS* status) {
    QStringList lines;
    const ISC_STATUS* pv = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &pv) > 0) lines << QString::fromUtf8(buffer);
    return lines.join(u'\n');
}

bool failed(const ISC_STATUS* s) {
    return s[0] == 1 && s[1] != 0;
}

// A services parameter buffer: one-byte tags, then strings with a one-byte
// (attach) or two-byte (start) length, and four-byte numbers.
class Spb {
public:
    void tag(char t) { b_.append(t); }
    void shortString(char t, const QByteArray& v) {
        b_.append(t);
        b_.append(char(qMin<qsizetype>(v.size(), 255)));
        b_.append(v.left(255));
    }
    void string(char t, const QByteArray& v) {
        b_.append(t);
        b_.append(char(v.size() & 0xff));
        b_.append(char((v.size() >> 8) & 0xff));
        b_.append(v);
    }
    void number(char t, uint32_t v) {
        b_.append(t);
        for (int i = 0; i < 4; ++i) b_.append(char((v >> (8 * i)) & 0xff));
    }
    // A number with a two-byte length before it, as the items sent with a
    // query are written.
    void sizedNumber(char t, uint32_t v) {
        b_.append(t);
        b_.append(char(4));
        b_.append(char(0));
        for (int i = 0; i < 4; ++i) b_.append(char((v >> (8 * i)) & 0xff));
    }
    const char* data() const { return b_.constData(); }
    unsigned short size() const { return (unsigned short)b_.size(); }

private:
    QByteArray b_;
};

// The service manager that serves `database` and the database's name as that
// manager knows it.
struct Where {
    QString manager;
    QString path;
    bool remote = false;
};

Where where(const QString& database) {
    const FbConnection::Location loc = FbConnection::locate(database);
    if (!loc.remote) return {QStringLiteral("service_mgr"), loc.attachName, false};
    const int colon = database.indexOf(u':', 2);
    return {database.left(colon) + QStringLiteral(":service_mgr"), database.mid(colon + 1), true};
}

class Service {
public:
    Service(const Where& w, const QString& user, const QString& password) {
        prepareEmbeddedEngine();
        Spb spb;
        spb.tag(isc_spb_version);
        spb.tag(isc_spb_current_version);
        spb.shortString(isc_spb_user_name, w.remote ? user.toUtf8() : QByteArray("SYSDBA"));
        spb.shortString(isc_spb_password, password.toUtf8());
        // The client's own limit on a server that takes the connection and
        // does not answer (its default is minutes).
        if (w.remote)
            spb.shortString(isc_spb_config,
                            QByteArray("ConnectionTimeout = ") + QByteArray::number(kServiceConnectSeconds));
        const QByteArray name = w.manager.toUtf8();
        QElapsedTimer clock;
        clock.start();
        isc_service_attach(status_, (unsigned short)name.size(), name.constData(), &handle_, spb.size(),
                           spb.data());
        if (!failed(status_)) return;
        handle_ = 0;
        error_ = interpret(status_);
        // A server that took the connection and never answered: said in the time waited.
        if (w.remote && clock.elapsed() >= kServiceConnectSeconds * 1000 - 250)
            error_ = QStringLiteral("The database server %1 did not answer; it was given up after %2 s.")
                         .arg(w.manager.left(w.manager.lastIndexOf(u':')))
                         .arg((clock.elapsed() + 500) / 1000);
    }
    ~Service() {
        if (!handle_) return;
        ISC_STATUS_ARRAY st;
        isc_service_detach(st, &handle_);
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Starts the action and collects its output until it ends, or until `stop` says so.
    ServiceResult run(const Spb& request, const StopFlag& stop = {}) {
        ServiceResult r;
        if (!error_.isEmpty()) {
            r.error = error_;
            return r;
        }
        isc_service_start(status_, &handle_, nullptr, request.size(), request.data());
        if (failed(status_)) {
            r.error = interpret(status_);
            return r;
        }
        // Each read waits at most a second for a line, so that a service that
        // goes quiet (or hangs in the engine) can still be stopped.
        Spb wait;
        wait.sizedNumber(isc_info_svc_timeout, 1);
        const char ask[] = {isc_info_svc_line};
        char buffer[16384];
        for (;;) {
            if (stop && stop()) {
                r.stopped = true;
                r.error = QStringLiteral("The service was stopped before it ended.");
                return r;
            }
            isc_service_query(status_, &handle_, nullptr, wait.size(), wait.data(), sizeof ask, ask,
                              sizeof buffer, buffer);
            if (failed(status_)) {
                r.error = interpret(status_);
                return r;
            }
            // The answer: a line (empty at the end of the output), and a mark
            // when the wait ran out before a line came.
            QString line;
            bool gotLine = false, waiting = false;
            for (const char* p = buffer; p < buffer + sizeof buffer && *p != isc_info_end;) {
                const char item = *p++;
                if (item == isc_info_svc_line) {
                    const int length = isc_vax_integer(p, 2);
                    p += 2;
                    if (length > 0) {
                        line = QString::fromUtf8(p, length);
                        gotLine = true;
                    }
                    p += length;
                } else if (item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
                    waiting = true;
                } else if (item == isc_info_truncated) {
                    continue;
                } else {
                    break;
                }
            }
            if (gotLine) {
                r.lines << line;
                continue;
            }
            if (waiting) continue;
            break;  // the service has ended
        }
        r.ok = true;
        return r;
    }

private:
    ISC_STATUS_ARRAY status_{};
    isc_svc_handle handle_ = 0;
    QString error_;
};

// An output line that reports an error: gbak's "ERROR:" lines, the
// validation's error summary and counts.
void checkOutput(ServiceResult& r) {
    static const QRegularExpression bad(QStringLiteral("\\berror|\\bcorrupt|consistency check|wrong page"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (!r.ok) return;
    for (const QString& line : r.lines) {
        if (bad.match(line).hasMatch()) {
            r.ok = false;
            r.error = line.trimmed();
            return;
        }
    }
}

}  // namespace

FbServices::FbServices(QString user, QString password)
    : user_(std::move(user)), password_(std::move(password)) {}

ServiceResult FbServices::validate(const QString& database, const StopFlag& stop) const {
    const Where w = where(database);
    Service s(w, user_, password_);
    Spb spb;
    spb.tag(isc_action_svc_repair);
    spb.string(isc_spb_dbname, w.path.toUtf8());
    spb.number(isc_spb_options, isc_spb_rpr_check_db | isc_spb_rpr_ignore_checksum |
                                    isc_spb_rpr_kill_shadows | isc_spb_rpr_validate_db | isc_spb_rpr_full);
    ServiceResult r = s.run(spb, stop);
    checkOutput(r);
    return r;
}

ServiceResult FbServices::backup(const QString& database, const QString& backupFile, bool salvage,
                                 const StopFlag& stop) const {
    const Where w = where(database);
    Service s(w, user_, password_);
    Spb spb;
    spb.tag(isc_action_svc_backup);
    spb.string(isc_spb_dbname, w.path.toUtf8());
    spb.string(isc_spb_bkp_file, backupFile.toUtf8());
    spb.tag(isc_spb_verbose);
    uint32_t options = isc_spb_bkp_no_garbage_collect;
    if (salvage) options |= isc_spb_bkp_ignore_checksums | isc_spb_bkp_ignore_limbo;
    spb.number(isc_spb_options, options);
    ServiceResult r = s.run(spb, stop);
    checkOutput(r);
    if (r.ok && !w.remote && QFileInfo(backupFile).size() <= 0) {
        r.ok = false;
        r.error = QStringLiteral("The backup file was not written: ") + backupFile;
    }
    return r;
}

ServiceResult FbServices::restore(const QString& backupFile, const QString& database,
                                  const StopFlag& stop) const {
    const Where w = where(database);
    Service s(w, user_, password_);
    Spb spb;
    spb.tag(isc_action_svc_restore);
    spb.string(isc_spb_bkp_file, backupFile.toUtf8());
    spb.string(isc_spb_dbname, w.path.toUtf8());
    spb.tag(isc_spb_verbose);
    spb.number(isc_spb_options, isc_spb_res_replace | isc_spb_res_use_all_space);
    ServiceResult r = s.run(spb, stop);
    checkOutput(r);
    // A backup cut short makes the restore stop and wait for the next volume
    // without raising an error: only the closing line says it went through.
    static const QRegularExpression finished(QStringLiteral("finishing, closing, and going home"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (r.ok && r.lines.filter(finished).isEmpty()) {
        r.ok = false;
        r.error = QStringLiteral("The restore did not finish: the backup file is incomplete or damaged.");
    }
    return r;
}

ServiceResult FbServices::addUser(const QString& database, const QString& name,
                                  const QString& password) const {
    const Where w = where(database);
    Service s(w, user_, password_);
    Spb spb;
    spb.tag(isc_action_svc_add_user);
    spb.string(isc_spb_sec_username, name.toUtf8());
    spb.string(isc_spb_sec_password, password.toUtf8());
    ServiceResult r = s.run(spb);
    // The user exists already (the security database's key on the name).
    if (!r.ok && (r.error.contains(QStringLiteral("already exists"), Qt::CaseInsensitive) ||
                  r.error.contains(QStringLiteral("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive))) {
        Service again(w, user_, password_);
        Spb modify;
        modify.tag(isc_action_svc_modify_user);
        modify.string(isc_spb_sec_username, name.toUtf8());
        modify.string(isc_spb_sec_password, password.toUtf8());
        r = again.run(modify);
    }
    return r;
}

}  // namespace db
