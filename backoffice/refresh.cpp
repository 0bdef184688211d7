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
            errors_ << QString::fromUtf8(e.what());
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

}  // namespace

Outcome refreshStock(Tposmodule& m) {
    return refresh::refreshStock(m);
}

Outcome refreshStockOnly(Tposmodule& m, const FtpExchange& ftp) {
    if (!fullRefreshAllowed(m, ftp)) return kNothing;
    ui::Question q;
    q.kind = QStringLiteral("confirm");
    q.text = kRefreshQuestion;
    q.icon = ui::Icon::Warning;
    if (!ui::dialogs().ask(q).accepted) return kNothing;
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
    steps.run(QStringLiteral("Contacts"), [&] { batch::run(m, QStringLiteral("bmcontact")); });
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
        // The current user's rights row is found again.
        if (!m.touser->locate(QStringLiteral("username"), Value(user)))
            throw std::runtime_error(
                QStringLiteral("The user %1 is no longer in the users table.").arg(user).toStdString());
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
    return attempt(
        QStringLiteral("The contacts entered at this till were not sent to the back office."), [&] {
            auto source = batch::makeSource(m, pair);
            source->open();
            if (source->isEmpty()) return;
            db::Connection& server = m.server();
            std::shared_ptr<db::Statement> held(
                server.prepare(QStringLiteral("select count(*) from CONTACTLIST where ID = ?")).release());
            source->onFilterRecord = [held](Dataset& d) {
                held->bind(0, d[QStringLiteral("ID")].value());
                held->execute();
                const bool there = held->fetch() && held->value(0).toInt() > 0;
                held->reset();
                return !there;
            };
            source->setFiltered(true);
            batch::move(*source, server, pair.targetTable, pair.options);
        });
}

}  // namespace backoffice
