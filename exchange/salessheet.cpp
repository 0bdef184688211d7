#include "exchange/salessheet.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "platform/paths.h"
#include "platform/tillconfig.h"

namespace salessheet {

namespace {

// The organisation's account, fixed; only where its server is may change.
const QString kOutsideHost = QStringLiteral("ftp.salesfeed.example");
const QString kOutsideUser = QStringLiteral("quenmarsales");   // 12 characters
const QString kOutsidePassword = QStringLiteral("Rk4vT9mzQ");  // 9 characters

// Lines not sent yet. A line that was never flagged has no PRN at all.
const QString kUnsent = QStringLiteral(" where fdate between ? and ? and coalesce(prn, '') <> 'FTP'");
// How long a till waits for lines that another till's sheet holds.
constexpr int kLockWaitSeconds = 5;

// Ends the sheet's transaction without an error of its own (the outcome says why).
struct Abandoned : std::runtime_error {
    Abandoned() : std::runtime_error("sales sheet abandoned") {}
};

struct Contact {
    db::Value cradno, wphone, fax;
};

lxw_datetime toLxw(const QDate& d, const QTime& t) {
    lxw_datetime out{};
    if (d.isValid()) {
        out.year = d.year();
        out.month = d.month();
        out.day = d.day();
    }
    out.hour = t.hour();
    out.min = t.minute();
    out.sec = t.second() + t.msec() / 1000.0;
    return out;
}

struct Workbook {
    lxw_workbook* book = nullptr;
    explicit Workbook(const QByteArray& path) : book(workbook_new(path.constData())) {}
    ~Workbook() {
        if (book) workbook_close(book);  // only when close() was not reached
    }
    void close() {
        lxw_error e = workbook_close(book);
        book = nullptr;
        if (e != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(e));
    }
};

void check(lxw_error e) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(e));
}

// One cell from a database value. The workbook format keeps numbers as binary floating point,
// so an exact amount becomes a double only here, at the file's boundary.
void writeCell(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const db::Value& v, lxw_format* date,
               lxw_format* time, lxw_format* stamp, lxw_format* money) {
    switch (v.type()) {
        case db::Type::Null:
            return;
        case db::Type::Int:
            check(worksheet_write_number(ws, r, c, double(v.toInt()), nullptr));
            return;
        case db::Type::Money:
            check(worksheet_write_number(ws, r, c, v.toMoney().toDouble(), money));
            return;
        case db::Type::Double:
            check(worksheet_write_number(ws, r, c, v.toDouble(), nullptr));
            return;
        case db::Type::Date: {
            lxw_datetime d = toLxw(v.toDate(), QTime(0, 0));
            check(worksheet_write_datetime(ws, r, c, &d, date));
            return;
        }
        case db::Type::Time: {
            lxw_datetime d = toLxw(QDate(), v.toTime());
            check(worksheet_write_datetime(ws, r, c, &d, time));
            return;
        }
        case db::Type::Timestamp: {
            const QDateTime t = v.toDateTime();
            lxw_datetime d = toLxw(t.date(), t.time());
            check(worksheet_write_datetime(ws, r, c, &d, stamp));
            return;
        }
        case db::Type::Text:
        case db::Type::Blob:
            check(worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), nullptr));
            return;
    }
}

}  // namespace

ftp::Account outsideAccount() {
    ftp::Account a;
    a.host = kOutsideHost;
    a.user = kOutsideUser;
    a.password = kOutsidePassword;
    try {
        const platform::TillConfig config = platform::readTillConfig();
        if (!config.sheetFtpHost.isEmpty()) a.host = config.sheetFtpHost;
        a.port = config.sheetFtpPort;
    } catch (const std::exception& e) {
        qWarning("sales sheet: till.conf: %s", e.what());
    }
    return a;
}

QString sheetName(const QString& cashName, const QDate& to, const QDateTime& now) {
    return cashName + u'_' + to.toString(QStringLiteral("yyyyMMdd")) + u'_' +
           now.toString(QStringLiteral("HHmm"));
}

// The outside organisation takes the sheet by the name it has always had
// (".xls"); the workbook inside is the current Excel format, which Excel
// opens after a note about the name.
QString sheetFile(const QString& name) {
    return name + QStringLiteral(".xls");
}

namespace {

// The lines of a sheet and what it shows beside them.
struct SheetLines {
    db::Result lines;
    QHash<qint64, Contact> contacts;  // CONTACTLIST by ID
    db::Value rate;                   // the second currency's rate
};

// Reads the lines `where` picks (bound to `params`), ordered by ID, with their contacts.
Outcome readLines(Tposmodule& m, const QString& where, const QList<db::Value>& params, SheetLines* out) {
    return attempt(kWriteError, [&] {
        out->lines = m.pos().query(
            QStringLiteral("select * from items3") + where + QStringLiteral(" order by id"), params);
        if (out->lines.rows.empty()) return;
        for (const db::Row& c :
             m.server().query(QStringLiteral("select ID, CRADNO, WPHONE, FAX from CONTACTLIST")).rows)
            out->contacts.insert(c[0].toInt(), {c[1], c[2], c[3]});
        out->rate = m.pos().scalar(QStringLiteral("select currval from curr where currid = ?"), {2});
    });
}

// Writes `data` as the sheet at `path`; see writeSheet().
Outcome writeLines(const SheetLines& data, const QString& path, QList<qint64>* ids) {
    if (ids) ids->clear();
    const db::Result& lines = data.lines;
    const QHash<qint64, Contact>& contacts = data.contacts;
    const db::Value& rate = data.rate;
    if (lines.rows.empty()) return Outcome::refused(kEmpty);

    const int idColumn = lines.indexOf(QStringLiteral("ID"));
    const int contactColumn = lines.indexOf(QStringLiteral("CONTACT"));
    const int timeColumn = lines.indexOf(QStringLiteral("FIDATE"));

    // Written beside the target and renamed into place: a failed write leaves no half sheet.
    QTemporaryDir work(QDir(platform::workingFolder()).filePath(QStringLiteral(".sheet-XXXXXX")));
    if (!work.isValid()) return Outcome::failed(kWriteError, work.errorString());
    const QString part = work.filePath(QStringLiteral("sheet.xlsx"));
    return attempt(kWriteError, [&] {
        Workbook wb(QFile::encodeName(part));
        if (!wb.book) throw std::runtime_error("the workbook cannot be created");
        lxw_worksheet* ws = workbook_add_worksheet(wb.book, kSheet.toUtf8().constData());
        if (!ws) throw std::runtime_error("the sheet cannot be added");
        lxw_format* bold = workbook_add_format(wb.book);
        format_set_bold(bold);
        lxw_format* date = workbook_add_format(wb.book);
        format_set_num_format(date, "dd/mm/yyyy");
        lxw_format* time = workbook_add_format(wb.book);
        format_set_num_format(time, "hh:mm:ss");
        lxw_format* stamp = workbook_add_format(wb.book);
        format_set_num_format(stamp, "dd/mm/yyyy hh:mm:ss");
        lxw_format* money = workbook_add_format(wb.book);
        format_set_num_format(money, "0.00##");
        lxw_format* rateFormat = workbook_add_format(wb.book);
        format_set_num_format(rateFormat, "0.00");

        check(worksheet_write_string(ws, 0, 0, kTitle.toUtf8().constData(), bold));
        QStringList header;
        for (const auto& c : lines.columns) header << c.name;
        header << QStringLiteral("CRADNO") << QStringLiteral("WPHONE") << QStringLiteral("FAX")
               << QStringLiteral("ftime") << QStringLiteral("currvallc");
        for (int c = 0; c < header.size(); ++c)
            check(worksheet_write_string(ws, 1, lxw_col_t(c), header[c].toUtf8().constData(), bold));

        lxw_row_t r = 2;
        const lxw_col_t extra = lxw_col_t(lines.columns.size());
        for (const db::Row& row : lines.rows) {
            for (size_t c = 0; c < row.size(); ++c)
                writeCell(ws, r, lxw_col_t(c), row[c], date, time, stamp, money);
            const Contact contact =
                contactColumn >= 0 ? contacts.value(row[contactColumn].toInt()) : Contact{};
            writeCell(ws, r, extra, contact.cradno, date, time, stamp, money);
            writeCell(ws, r, extra + 1, contact.wphone, date, time, stamp, money);
            writeCell(ws, r, extra + 2, contact.fax, date, time, stamp, money);
            if (timeColumn >= 0 && !row[timeColumn].isNull()) {
                lxw_datetime t = toLxw(QDate(), row[timeColumn].toTime());
                check(worksheet_write_datetime(ws, r, extra + 3, &t, time));
            }
            if (!rate.isNull())
                check(worksheet_write_number(ws, r, extra + 4, rate.toMoney().toDouble(), rateFormat));
            if (ids && idColumn >= 0) ids->append(row[idColumn].toInt());
            ++r;
        }
        wb.close();
        QFile::remove(path);
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0)
            throw std::runtime_error("cannot write " + path.toStdString());
    });
}

}  // namespace

Outcome writeSheet(Tposmodule& m, const QDate& from, const QDate& to, const QString& path,
                   QList<qint64>* ids) {
    SheetLines data;
    const Outcome read = readLines(m, kUnsent, {from, to}, &data);
    if (!read) return read;
    return writeLines(data, path, ids);
}

Outcome exportSheet(Tposmodule& m, const QDate& from, const QDate& to, const ftp::Account& account,
                    const QDateTime& now, QString* path, const ftp::Progress& progress) {
    const QString file = sheetFile(sheetName(m.setting(QStringLiteral("CASHNAME")), to, now));
    const QString local = QDir(platform::workingFolder()).filePath(file);
    if (path) *path = local;

    // The unsent lines are read and flagged as sent first, in one snapshot transaction that
    // lasts until the sheet is sent: the flag covers exactly the lines read, and holds them, so
    // another till making a sheet at the same time waits for them and is then told that they
    // are taken; no line ever goes out in two sheets. The sheet shows the lines as they were
    // read, before the flag. A sheet that is not sent gives its lines back.
    db::Connection& pos = m.pos();
    db::TransactionOptions options;
    options.snapshot = true;
    options.lockTimeoutSeconds = kLockWaitSeconds;
    Outcome result;
    try {
        db::inTransaction(pos, options, [&] {
            SheetLines data;
            result = readLines(m, kUnsent, {from, to}, &data);
            if (result && data.lines.rows.empty()) result = Outcome::refused(kEmpty);
            if (!result) throw Abandoned();
            const int64_t flagged =
                pos.exec(QStringLiteral("update items3 set prn = 'FTP'") + kUnsent, {from, to});
            if (flagged != int64_t(data.lines.rows.size()))
                throw std::runtime_error("the lines changed while the sheet was made");
            result = writeLines(data, local, nullptr);
            if (!result) throw Abandoned();
            const Outcome sent = ftp::upload(account, local, file, progress);
            if (!sent) {
                result = Outcome::failed(
                    QStringLiteral("The sales sheet %1 was not sent; its lines stay unsent.").arg(file),
                    sent.error());
                throw Abandoned();
            }
        });
    } catch (const Abandoned&) {
        return result;
    } catch (const db::Error& e) {
        qWarning("sales sheet: %s", e.what());
        if (e.isLockConflict())
            return Outcome::refused(
                QStringLiteral("Another till is sending the sales sheet of these days. Try again when it "
                               "is done."));
        return Outcome::failed(QStringLiteral("The sales sheet was not made; its lines stay unsent."), e);
    } catch (const std::exception& e) {
        qWarning("sales sheet: %s", e.what());
        return Outcome::failed(QStringLiteral("The sales sheet was not made; its lines stay unsent."), e);
    }
    return result;
}

Outcome openQuarter(Tposmodule& m, const QDate& from, const QDate& to) {
    return attempt(QStringLiteral("The lines of the range could not be opened again."), [&] {
        m.pos().exec(QStringLiteral("update items3 set prn = '0' where fdate between ? and ?"), {from, to});
    });
}

}  // namespace salessheet
