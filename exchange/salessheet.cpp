#include "exchange/salessheet.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "exchange/xlsxtemplate.h"
#include "platform/paths.h"
#include "platform/report/report.h"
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

// The formats a sheet's cells take: those of the template's cells, made once each, and the
// till's own for a date or a time that lands in a cell of general format.
class Formats {
public:
    explicit Formats(lxw_workbook* book) : book_(book) {
        date_ = add(0, QStringLiteral("dd/mm/yyyy"), false);
        time_ = add(0, QStringLiteral("hh:mm:ss"), false);
        stamp_ = add(0, QStringLiteral("dd/mm/yyyy hh:mm:ss"), false);
    }
    // The format of a template cell; null for general and not bold.
    lxw_format* of(const xlsx::Cell& c) {
        if (c.numFmtId == 0 && c.numFormat.isEmpty() && !c.bold) return nullptr;
        const QString key = QStringLiteral("%1|%2|%3").arg(c.numFmtId).arg(c.numFormat).arg(c.bold);
        auto it = made_.find(key);
        if (it == made_.end()) it = made_.insert(key, add(c.numFmtId, c.numFormat, c.bold));
        return *it;
    }
    // A date or time in a cell whose format shows no date takes the till's.
    lxw_format* forValue(const db::Value& v, const xlsx::Cell& c) {
        if (c.numFmtId == 0 && c.numFormat.isEmpty()) {
            if (v.type() == db::Type::Date) return date_;
            if (v.type() == db::Type::Time) return time_;
            if (v.type() == db::Type::Timestamp) return stamp_;
        }
        return of(c);
    }

private:
    lxw_format* add(int id, const QString& code, bool bold) {
        lxw_format* f = workbook_add_format(book_);
        if (!f) throw std::runtime_error("a format cannot be added");
        if (!code.isEmpty())
            format_set_num_format(f, code.toUtf8().constData());
        else if (id > 0)
            format_set_num_format_index(f, uint8_t(id));
        if (bold) format_set_bold(f);
        return f;
    }
    lxw_workbook* book_;
    lxw_format *date_, *time_, *stamp_;
    QHash<QString, lxw_format*> made_;
};

// One cell from a database value. The workbook format keeps numbers as binary floating point,
// so an exact amount becomes a double only here, at the file's boundary.
void writeCell(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const db::Value& v, lxw_format* f) {
    switch (v.type()) {
        case db::Type::Null:
            if (f) check(worksheet_write_blank(ws, r, c, f));
            return;
        case db::Type::Int:
            check(worksheet_write_number(ws, r, c, double(v.toInt()), f));
            return;
        case db::Type::Money:
            check(worksheet_write_number(ws, r, c, v.toMoney().toDouble(), f));
            return;
        case db::Type::Double:
            check(worksheet_write_number(ws, r, c, v.toDouble(), f));
            return;
        case db::Type::Date: {
            lxw_datetime d = toLxw(v.toDate(), QTime(0, 0));
            check(worksheet_write_datetime(ws, r, c, &d, f));
            return;
        }
        case db::Type::Time: {
            lxw_datetime d = toLxw(QDate(), v.toTime());
            check(worksheet_write_datetime(ws, r, c, &d, f));
            return;
        }
        case db::Type::Timestamp: {
            const QDateTime t = v.toDateTime();
            lxw_datetime d = toLxw(t.date(), t.time());
            check(worksheet_write_datetime(ws, r, c, &d, f));
            return;
        }
        case db::Type::Text:
        case db::Type::Blob:
            check(worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), f));
            return;
    }
}

// A template cell as it stands (a text or a number).
void writeFixed(lxw_worksheet* ws, lxw_row_t r, const xlsx::Cell& cell, Formats& formats) {
    const lxw_col_t c = lxw_col_t(cell.col);
    if (cell.isNumber)
        check(worksheet_write_number(ws, r, c, cell.number, formats.of(cell)));
    else if (!cell.text.isEmpty())
        check(worksheet_write_string(ws, r, c, cell.text.toUtf8().constData(), formats.of(cell)));
    else if (lxw_format* f = formats.of(cell))
        check(worksheet_write_blank(ws, r, c, f));
}

// The field a template cell names ("[ITEM]"), or "" when it is a cell of its own.
QString fieldOf(const xlsx::Cell& cell) {
    static const QRegularExpression field(QStringLiteral("^\\[\\s*(\\w+)\\s*\\]$"));
    if (cell.isNumber) return {};
    const QRegularExpressionMatch m = field.match(cell.text.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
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

// The name agrees with the format inside (Office Open XML), so every reader takes it.
QString sheetFile(const QString& name) {
    return name + QStringLiteral(".xlsx");
}

QString templatePath() {
    return report::locateReportFile(kTemplate);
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

    const QString templateFile = templatePath();
    if (templateFile.isEmpty())
        return Outcome::failed(
            kWriteError,
            QStringLiteral("The sheet's template %1 is missing beside the program.").arg(kTemplate));
    xlsx::Sheet layout;
    const Outcome readLayout = xlsx::readSheet(templateFile, kSheet, &layout);
    if (!readLayout) return Outcome::failed(kWriteError, readLayout.text());
    // The lines go in the first row that names fields; the rows below it move down.
    int lineRow = -1;
    for (const xlsx::Cell& cell : layout.cells)
        if (!fieldOf(cell).isEmpty() && (lineRow < 0 || cell.row < lineRow)) lineRow = cell.row;
    if (lineRow < 0)
        return Outcome::failed(kWriteError,
                               QStringLiteral("The template %1 has no row of fields such as [ITEM].")
                                   .arg(QDir::toNativeSeparators(templateFile)));

    const int idColumn = lines.indexOf(QStringLiteral("ID"));
    const int contactColumn = lines.indexOf(QStringLiteral("CONTACT"));
    const int timeColumn = lines.indexOf(QStringLiteral("FIDATE"));
    // A field's value on one line: an ITEMS3 column, the contact's CRADNO, WPHONE or FAX, the
    // line's time (ftime) or the second currency's rate (currvallc).
    QStringList unknown;
    auto value = [&](const db::Row& row, const QString& field) -> db::Value {
        const int column = lines.indexOf(field);
        if (column >= 0) return row[column];
        const QString f = field.toUpper();
        const Contact contact = contactColumn >= 0 ? contacts.value(row[contactColumn].toInt()) : Contact{};
        if (f == QLatin1String("CRADNO")) return contact.cradno;
        if (f == QLatin1String("WPHONE")) return contact.wphone;
        if (f == QLatin1String("FAX")) return contact.fax;
        if (f == QLatin1String("FTIME"))
            return timeColumn >= 0 && !row[timeColumn].isNull() ? db::Value(row[timeColumn].toTime())
                                                                : db::Value();
        if (f == QLatin1String("CURRVALLC")) return rate;
        if (!unknown.contains(field)) {
            unknown << field;
            qWarning("sales sheet: the template names the field [%s], which the lines do not have",
                     qPrintable(field));
        }
        return {};
    };

    // Written beside the target and renamed into place: a failed write leaves no half sheet.
    QTemporaryDir work(QDir(platform::workingFolder()).filePath(QStringLiteral(".sheet-XXXXXX")));
    if (!work.isValid()) return Outcome::failed(kWriteError, work.errorString());
    const QString part = work.filePath(QStringLiteral("sheet.xlsx"));
    return attempt(kWriteError, [&] {
        Workbook wb(QFile::encodeName(part));
        if (!wb.book) throw std::runtime_error("the workbook cannot be created");
        lxw_worksheet* ws = workbook_add_worksheet(wb.book, kSheet.toUtf8().constData());
        if (!ws) throw std::runtime_error("the sheet cannot be added");
        Formats formats(wb.book);
        // The file keeps a column's width with the cells' padding (5 pixels of a 7-pixel digit)
        // added, which libxlsxwriter adds again.
        for (auto it = layout.colWidths.cbegin(); it != layout.colWidths.cend(); ++it) {
            const double width = it.value() > 12.0 / 7 ? (it.value() * 7 - 5) / 7 : it.value();
            check(worksheet_set_column(ws, lxw_col_t(it.key()), lxw_col_t(it.key()), width, nullptr));
        }

        const int count = int(lines.rows.size());
        for (const xlsx::Cell& cell : layout.cells) {
            if (cell.row == lineRow) continue;
            writeFixed(ws, lxw_row_t(cell.row < lineRow ? cell.row : cell.row + count - 1), cell, formats);
        }
        lxw_row_t r = lxw_row_t(lineRow);
        for (const db::Row& row : lines.rows) {
            for (const xlsx::Cell& cell : layout.cells) {
                if (cell.row != lineRow) continue;
                const QString field = fieldOf(cell);
                if (field.isEmpty()) {
                    writeFixed(ws, r, cell, formats);
                    continue;
                }
                const db::Value v = value(row, field);
                writeCell(ws, r, lxw_col_t(cell.col), v, formats.forValue(v, cell));
            }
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
                    const QDateTime& now, QString* path, const ftp::Progress& progress,
                    const ftp::Runner& run) {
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
            const Outcome sent = ftp::runTransfer(
                run,
                [account, local, file](ftp::Control& c) { return ftp::upload(account, local, file, {}, &c); },
                progress);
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

Outcome designTemplate(QString* path) {
    const QString own = QDir(platform::workingFolder()).filePath(kTemplate);
    *path = own;
    if (QFileInfo::exists(own)) return Outcome::done();
    const QString shipped = templatePath();
    if (shipped.isEmpty())
        return Outcome::failed(QStringLiteral("The sales sheet's template cannot be opened."),
                               QStringLiteral("%1 is missing beside the program.").arg(kTemplate));
    *path = shipped;
    if (QFileInfo(shipped) == QFileInfo(own)) return Outcome::done();
    if (!QFile::copy(shipped, own))
        return Outcome::failed(QStringLiteral("The sales sheet's template cannot be opened."),
                               QStringLiteral("%1 cannot be copied to %2.")
                                   .arg(QDir::toNativeSeparators(shipped), QDir::toNativeSeparators(own)));
    QFile::setPermissions(own, QFile::permissions(own) | QFileDevice::WriteOwner);
    *path = own;
    return Outcome::done();
}

Outcome openQuarter(Tposmodule& m, const QDate& from, const QDate& to) {
    return attempt(QStringLiteral("The lines of the range could not be opened again."), [&] {
        m.pos().exec(QStringLiteral("update items3 set prn = '0' where fdate between ? and ?"), {from, to});
    });
}

}  // namespace salessheet
