#include "backoffice/refresh.h"

#include <QFileInfo>
#include <QStringList>
#include <memory>

#include "data/batchmove.h"
#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "data/stockrefresh.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

using db::Value;

namespace backoffice {

namespace {

// The copies of one command: each runs on its own; those that fail are
// named in the command's outcome.
class Steps {
public:
    template <class F>
    bool run(const QString& what, F&& step) {
        try {
            step();
            return true;
        } catch (const std::exception& e) {
            qWarning("refresh, %s: %s", qPrintable(what), e.what());
            failed_ << what;
            errors_ << errorText(e);
            return false;
        }
    }
    Outcome outcome() const {
        if (failed_.isEmpty()) return Outcome::done();
        return Outcome::failed(
            failed_.join(u'\n') +
                QStringLiteral("\nThe till keeps its previous copy of what was not refreshed."),
            errors_.join(u'\n'));
    }

private:
    QStringList failed_, errors_;
};

// Closes a dataset of the data module before its table is replaced.
void closeQuietly(Dataset* ds) {
    try {
        ds->close();
    } catch (const std::exception& e) {
        qWarning("refresh: closing %s: %s", qPrintable(ds->name()), e.what());
    }
}

// Opens a dataset again after its table was replaced; one that never had
// its table (never opened) stays closed.
void reopen(Dataset* ds) {
    if (!ds->connection()) return;
    ds->close();
    ds->open();
}

// A copy whose rows may be refused one by one reports the refusals.
void runMove(Tposmodule& m, const char* move) {
    const batch::Result r = batch::run(m, QString::fromLatin1(move));
    if (r.problems > 0)
        throw std::runtime_error(QStringLiteral("%1 of %2 rows were not written: %3")
                                     .arg(r.problems)
                                     .arg(r.read)
                                     .arg(r.problemMessages.first())
                                     .toStdString());
}

// The items of the second back office over those of the first.
void mergeSecondItems(Tposmodule& m) {
    if (m.server2DatabaseName().isEmpty() ||
        !QFileInfo::exists(platform::localFile(QStringLiteral("ipm.txt"))))
        return;
    const batch::CopyPair& pair = batch::copyPair(QStringLiteral("bmstock"));
    auto source = batch::makeSource(m, pair);
    source->setConnection(&m.server2());
    batch::Options o = pair.options;
    o.mode = batch::Mode::AppendUpdate;
    batch::move(*source, m.pos(), pair.targetTable, o);
}

// Whether this till may and does run a full refresh; runs the FTP exchange
// first when the settings ask for it.
bool fullRefreshAllowed(Tposmodule& m, const FtpExchange& ftp) {
    if (users::isWaiter(*m.touser)) return false;
    if (m.setting(QStringLiteral("FTPAUTO")) == QLatin1String("AUTO") && ftp) ftp();
    return m.setting(QStringLiteral("EXTYESNO")) != QLatin1String("YES");
}

const Outcome kNothing = Outcome::refused(QString());

const QString kContactTable = QStringLiteral("CONTACTLIST");

// How a contact is named in a message: its name and telephone.
QString contactLabel(const db::Result& r, const db::Row& row) {
    const auto text = [&](const char* column) {
        const int i = r.indexOf(QString::fromLatin1(column));
        return i < 0 ? QString() : row[size_t(i)].toString().trimmed();
    };
    QString label = text("NAME");
    if (!text("WPHONE").isEmpty()) label += QStringLiteral(" (%1)").arg(text("WPHONE"));
    return label.trimmed().isEmpty() ? QStringLiteral("A contact without a name") : label;
}

// Sends one contact entered at the till, exactly once. A contact without an
// ID first takes the back office's next number and keeps it at the till;
// only then is the row written to the back office. A run stopped between
// the two sends it next time under the same ID, and a contact the back
// office already holds under its ID is not written again.
void sendContact(db::Connection& local, db::Connection& server, const db::Result& r, const db::Row& row,
                 int key, int idColumn, const QStringList& serverColumns) {
    Value id = idColumn < 0 ? Value() : row[size_t(idColumn)];
    if (id.isNull()) {
        id = server.scalar(QStringLiteral("select gen_id(GENALL, 1) from RDB$DATABASE"));
        local.exec(QStringLiteral("update CONTACTLIST set ID = ? where rowid = ?"), {id, row[size_t(key)]});
    }
    if (server.scalar(QStringLiteral("select count(*) from CONTACTLIST where ID = ?"), {id}).toInt() > 0)
        return;
    QStringList names, marks;
    QList<Value> values;
    for (int i = 0; i < int(r.columns.size()); ++i) {
        const QString name = r.columns[size_t(i)].name.toUpper();
        if (i == key || name == QLatin1String("ID") || !serverColumns.contains(name)) continue;
        names << name;
        marks << QStringLiteral("?");
        values << row[size_t(i)];
    }
    names << QStringLiteral("ID");
    marks << QStringLiteral("?");
    values << id;
    db::inTransaction(server, [&] {
        server.exec(QStringLiteral("insert into CONTACTLIST (%1) values (%2)")
                        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    values);
    });
}

// The back office's contacts replace the till's copy, all but the contacts
// entered at this till that the back office does not hold yet: those stay,
// to be sent later. One transaction: a copy that fails keeps the old table.
void copyContactsKeepingUnsent(Tposmodule& m) {
    db::Connection& local = m.local(batch::copyPair(QStringLiteral("bmcontact")).targetTable);
    db::Result waiting;
    if (local.tableExists(kContactTable))
        waiting = local.query(QStringLiteral("select * from CONTACTLIST where FAX = 'POS'"));
    db::inTransaction(local, [&] {
        batch::run(m, QStringLiteral("bmcontact"));
        QStringList columns;
        for (const db::ColumnInfo& c : local.tableColumns(kContactTable)) columns << c.name.toUpper();
        const int idColumn = waiting.indexOf(QStringLiteral("ID"));
        for (const db::Row& row : waiting.rows) {
            const Value id = idColumn < 0 ? Value() : row[size_t(idColumn)];
            if (!id.isNull() &&
                local.scalar(QStringLiteral("select count(*) from CONTACTLIST where ID = ?"), {id}).toInt() >
                    0)
                continue;
            QStringList names, marks;
            QList<Value> values;
            for (int i = 0; i < int(waiting.columns.size()); ++i) {
                const QString name = waiting.columns[size_t(i)].name.toUpper();
                if (!columns.contains(name)) continue;
                names << name;
                marks << QStringLiteral("?");
                values << row[size_t(i)];
            }
            local.exec(QStringLiteral("insert into CONTACTLIST (%1) values (%2)")
                           .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       values);
        }
    });
}

// The current user is gone from the refreshed users: no other user's row
// and rights stand in for theirs. As at "Log Off", the password keypad asks
// until a password finds a user, who becomes the current user.
void logOffGoneUser(Tposmodule& m) {
    qWarning("refresh: the user %s is no longer in the users table", qPrintable(m.CurrentUserName));
    for (;;) {
        QString typed = ui::dialogs().keypad().value_or(QString());
        if (typed.size() > 20) typed = QStringLiteral(" ");
        const QString name = m.findUserByPassword(typed);
        if (!name.isEmpty()) {
            m.CurrentUserName = name;
            return;
        }
        if (!m.touser->isActive()) throw std::runtime_error("The users table could not be read.");
    }
}

}  // namespace

Outcome refreshStock(Tposmodule& m) {
    return refresh::refreshStock(m);
}

Outcome refreshStockOnly(Tposmodule& m, const FtpExchange& ftp) {
    if (!fullRefreshAllowed(m, ftp)) return kNothing;
    if (!ui::dialogs().confirm(ui::Icon::Warning, ui::Buttons::OkCancel, kRefreshQuestion)) return kNothing;
    if (Outcome o = refresh::reconnectServer(m); !o.ok()) return o;

    for (Dataset* ds :
         {m.TOSITES, m.stock, m.locstock, m.barcodes, m.tobar, m.MYSTOCK, m.tocurr, m.tostock, m.todescr})
        closeQuietly(ds);
    Steps steps;
    steps.run(QStringLiteral("Currencies"), [&] { batch::run(m, QStringLiteral("bmcurr")); });
    // The second back office's items and the price increase go only onto a
    // fresh copy: on the previous one the increase would be applied twice.
    const bool itemsCopied = steps.run(kStockRefreshError, [&] {
        refresh::replaceTable(m, QStringLiteral("stock"), QStringLiteral("bmstock"));
    });
    if (itemsCopied)
        steps.run(QStringLiteral("Items of the second back office"), [&] { mergeSecondItems(m); });
    if (m.setting(QStringLiteral("SITE")) != QLatin1String("00"))
        steps.run(QStringLiteral("Quantities of this site"), [&] { runMove(m, "bmqty"); });
    steps.run(QStringLiteral("Barcodes"),
              [&] { refresh::replaceTable(m, QStringLiteral("barcodes"), QStringLiteral("bmbar")); });
    steps.run(QStringLiteral("Assemblies"), [&] { batch::run(m, QStringLiteral("bmassem")); });
    steps.run(QStringLiteral("Descriptions"),
              [&] { refresh::replaceTable(m, QStringLiteral("detdescr"), QStringLiteral("bmdescr")); });
    if (itemsCopied)
        steps.run(QStringLiteral("Price increase"),
                  [&] { db::inTransaction(m.pos(), [&] { refresh::raisePrices(m); }); });
    steps.run(QStringLiteral("The item list could not be opened again."), [&] {
        reopen(m.locstock);
        reopen(m.tocurr);
    });
    return steps.outcome();
}

Outcome refreshAll(Tposmodule& m, const FtpExchange& ftp) {
    if (!fullRefreshAllowed(m, ftp)) return kNothing;
    const QString user = m.CurrentUserName;
    if (Outcome o = refresh::reconnectServer(m); !o.ok()) return o;

    for (Dataset* ds : {m.stock, m.locstock, m.barcodes, m.tobar, m.tosub, m.tocomp, m.tocontact, m.TOSITES,
                        m.tostock, m.touser, m.tocurr, m.todescr, m.qitinfo, m.toinfo})
        closeQuietly(ds);
    Steps steps;
    steps.run(kAccountRefreshError, [&] { batch::run(m, QStringLiteral("bmsub")); });
    steps.run(QStringLiteral("Companies"), [&] { batch::run(m, QStringLiteral("bmcomp")); });
    steps.run(QStringLiteral("Contacts entered at this till (to the back office)"), [&] {
        const Outcome up = uploadTillContacts(m);
        if (!up.ok()) throw std::runtime_error(up.text().toStdString());
    });
    steps.run(QStringLiteral("Contacts"), [&] { copyContactsKeepingUnsent(m); });
    steps.run(QStringLiteral("Users"), [&] { batch::run(m, QStringLiteral("bmuser")); });
    steps.run(QStringLiteral("Currencies"), [&] { batch::run(m, QStringLiteral("bmcurr")); });
    steps.run(QStringLiteral("Sites and quantities"), [&] {
        runMove(m, "bmsites");
        if (m.setting(QStringLiteral("SITE")) != QLatin1String("00")) runMove(m, "bmqty");
    });
    steps.run(QStringLiteral("The refreshed tables could not be opened again."), [&] {
        for (Dataset* ds : {m.locstock, m.touser, m.tosub, m.tocontact, m.tocurr}) reopen(ds);
        if (m.tocurr->locate(QStringLiteral("currid"), Value(2)))
            m.SecondCurrencyRate = (*m.tocurr)[QStringLiteral("CURRVAL")].asMoney();
        reopen(m.tocomp);
        // The current user's rights row is found again; a user no longer
        // there logs off.
        if (!m.touser->locate(QStringLiteral("username"), Value(user))) logOffGoneUser(m);
    });
    return steps.outcome();
}

Outcome copyStock(Tposmodule& m) {
    db::Connection& pos = m.pos();
    bool created = false;
    try {
        pos.exec(
            QStringLiteral("CREATE TABLE MYSTOCK (ITEM VARCHAR(20) not null, DESCR1 VARCHAR(50), "
                           "CATEGORY VARCHAR(40), SUBCAT1 VARCHAR(40), SUBCAT2 VARCHAR(40), "
                           "POSPRICE1 DOUBLE PRECISION)"));
        created = true;
    } catch (const db::Error&) {
        // The table is there from an earlier copy.
    }
    if (created) {
        try {
            pos.exec(
                QStringLiteral("ALTER TABLE MYSTOCK ADD CONSTRAINT MYSTOCKPRIMARYKEY1  PRIMARY KEY (ITEM)"));
        } catch (const db::Error& e) {
            qWarning("copy stock: the key of MYSTOCK was not added: %s", e.what());
        }
    }
    return attempt(QStringLiteral("Error !!!"), [&] {
        Dataset source(QStringLiteral("FROMST"));
        source.setConnection(&m.server());
        source.setSql({QStringLiteral("SELECT ITEM,DESCR1,CATEGORY,SUBCAT1,SUBCAT2,POSPRICE1 FROM STOCK"),
                       QStringLiteral("ORDER BY ITEM")});
        source.setReadOnly(true);
        batch::Options o;
        o.mode = batch::Mode::AppendUpdate;
        // The old copy goes only with the new one.
        db::inTransaction(pos, [&] {
            pos.exec(QStringLiteral("delete from mystock"));
            batch::move(source, pos, QStringLiteral("MYSTOCK"), o);
        });
    });
}

Outcome loadImages(Tposmodule& m) {
    for (Dataset* ds : {m.qitinfo, m.toinfo, m.TOSITES}) closeQuietly(ds);
    return attempt(QStringLiteral("The item pictures were not loaded; the till keeps its previous ones."),
                   [&] { batch::run(m, QStringLiteral("bminfo")); });
}

Outcome uploadTillContacts(Tposmodule& m) {
    const batch::CopyPair& pair = batch::copyPair(QStringLiteral("bmcontact2"));
    if (!QFileInfo::exists(platform::localFile(pair.sourceFile))) return Outcome::done();
    QStringList refused;
    const Outcome o = attempt(kContactsNotSent.arg(QString()).trimmed(), [&] {
        db::Connection& local = m.local(pair.sourceFile);
        if (!local.tableExists(kContactTable)) return;
        const db::Result waiting = local.query(
            QStringLiteral("select rowid as ROWKEY, * from CONTACTLIST where FAX = 'POS' order by rowid"));
        if (waiting.rows.empty()) return;
        db::Connection& server = m.server();
        QStringList serverColumns;
        for (const db::ColumnInfo& c : server.tableColumns(kContactTable)) serverColumns << c.name.toUpper();
        const int key = waiting.indexOf(QStringLiteral("ROWKEY"));
        const int idColumn = waiting.indexOf(QStringLiteral("ID"));
        for (const db::Row& row : waiting.rows) {
            try {
                sendContact(local, server, waiting, row, key, idColumn, serverColumns);
            } catch (const std::exception& e) {
                refused << contactLabel(waiting, row) + QStringLiteral(": ") + errorText(e);
                qWarning("contacts: not sent: %s", qPrintable(refused.last()));
            }
        }
    });
    if (!o) return o;
    if (refused.isEmpty()) return Outcome::done();
    return Outcome::failed(kContactsNotSent.arg(refused.size()), refused.join(u'\n'));
}

}  // namespace backoffice
