/*
 * Wires the data module's secondary dataset events and holds their bodies. A change of the bill
 * total is turned into pole-display bytes and written to the serial port. Posted or deleted lines
 * are mirrored as rows of the back office's POSITEM through named-parameter statements. Copy
 * sources get their filters and parameters before they open, and the in-memory tables MYTEL and
 * sttmp get their fields. installModuleEvents is the entry point: it chains each handler after
 * whatever handler a dataset already had, and moduleWindowHooks lets later windows plug in the
 * checks that two of these events make.
 */
#include "data/moduleevents.h"

#include <QDebug>
#include <QHash>

#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "data/sqlparams.h"
#include "data/users.h"

using db::Type;
using db::Value;

namespace {

// Runs a statement with named parameters (":MYID") on `c`.
void execNamed(db::Connection& c, const QString& sql, const QHash<QString, Value>& params) {
    // parseNamedParams gives SQL with positional markers plus the marker names in order. Each name
    // is upper-cased before the look-up, so the hash's upper-case keys also match markers written
    // in lower case: :myfdate in kUPQTY finds MYFDATE. A name that is absent from the hash binds a
    // default-constructed Value.
    const db::ParsedSql parsed = db::parseNamedParams(sql);
    QList<Value> values;
    for (const QString& name : parsed.paramNames) values << params.value(name.toUpper());
    c.exec(parsed.sql, values);
}

// Chains `extra` after whatever handler is already installed.
void chain(Dataset::Handler& slot, Dataset::Handler extra) {
    // The old handler is moved into the new lambda, so chaining again nests the handlers. The
    // first-installed handler runs first, then each extra in the order it was chained. An empty
    // old handler is skipped.
    Dataset::Handler before = std::move(slot);
    slot = [before = std::move(before), extra = std::move(extra)](Dataset& d) {
        if (before) before(d);
        extra(d);
    };
}

// The mirror is on only when CCD is exactly "100". With CONFIGS closed, setting() gives empty
// text, so the mirror is off then too.
bool mirrorOn(Tposmodule& m) {
    return m.setting(QStringLiteral("CCD")) == QLatin1String("100");
}

QString mirrorId(Tposmodule& m, const Dataset& lines) {
    return lines[QStringLiteral("ID")].asString() + m.setting(QStringLiteral("SN"));
}

// MYTEL gets one text column, TEL, 20 wide. sttmp gets item, cost, price and pack columns, plus
// two calculated columns looked up from locstock.
void defineMemoryTables(Tposmodule& m) {
    m.MYTEL->defineField(QStringLiteral("TEL"), Type::Text, 20);

    Dataset& st = *m.sttmp;
    st.defineField(QStringLiteral("ITEM"), Type::Text, 20);
    st.defineField(QStringLiteral("DESCR"), Type::Text, 50);
    st.defineField(QStringLiteral("CATEGORY"), Type::Text, 40);
    st.defineField(QStringLiteral("QUANTITY"), Type::Money);
    st.defineField(QStringLiteral("PRICE1"), Type::Money);
    st.defineField(QStringLiteral("CURR"), Type::Text, 5);
    st.defineField(QStringLiteral("COST"), Type::Money);
    st.defineField(QStringLiteral("OLD_COST"), Type::Money);
    st.defineField(QStringLiteral("EXP_DATE"), Type::Timestamp);
    st.defineField(QStringLiteral("ID"), Type::Int);
    st.defineField(QStringLiteral("PACK"), Type::Money);
    // Look-ups of the item in the till's item list.
    st.addCalculatedField(QStringLiteral("descr1"), Type::Text, 50);
    st.addCalculatedField(QStringLiteral("posprice1"), Type::Money);
    // The calculated fields come from a linear scan of locstock for the first row whose ITEM
    // equals this row's ITEM. Nothing is set when locstock is closed, when it lacks one of the
    // three columns, when the item is empty or when no row matches.
    st.onCalcFields = [&m](Dataset& d) {
        Dataset& items = *m.locstock;
        if (!items.isActive()) return;
        const Field* code = items.findField(QStringLiteral("ITEM"));
        const Field* descr = items.findField(QStringLiteral("DESCR1"));
        const Field* price = items.findField(QStringLiteral("POSPRICE1"));
        if (!code || !descr || !price) return;
        const QString wanted = d[QStringLiteral("ITEM")].asString();
        if (wanted.isEmpty()) return;
        const int rows = items.recordCount();
        for (int r = 0; r < rows; ++r) {
            if (items.valueAt(r, code->index()).toString() != wanted) continue;
            d[QStringLiteral("descr1")].setValue(items.valueAt(r, descr->index()));
            d[QStringLiteral("posprice1")].setValue(items.valueAt(r, price->index()));
            return;
        }
    };
    // A label row without its number is not begun (the error goes to the
    // caller).
    st.onNewRecord = [&m](Dataset& d) { d[QStringLiteral("ID")].setValue(m.GETITEMS()); };
}

}  // namespace

// A single hooks object for the whole program, created on first use. Windows fill its members and
// the dataset events read them.
ModuleWindowHooks& moduleWindowHooks() {
    static ModuleWindowHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------
// Pole display

QByteArray poleDisplayBytes(const QString& displaySet, const QString& cashName, Money total) {
    // Every layout starts with the same clear sequence. "Baud 2400" then sends only the exact
    // total, with no formatting or line end. The ESC Q A layout sends the formatted total ended by
    // a carriage return. Any other DISPLAYSET sends the till's name, a line break and then the
    // formatted total.
    QByteArray out("\x1b\x40");
    if (displaySet == QLatin1String(kDisplayBaud2400)) {
        out += total.toExactString().toLatin1();
    } else if (displaySet == QLatin1String(kDisplayEscQA)) {
        out += "\x1bQA";
        out += total.format(QStringLiteral("#,0.00;-#,0.00")).toLatin1();
        out += '\r';
    } else {
        out += cashName.toLatin1();
        out += "\n\r";
        out += total.format(QStringLiteral("#,0.00;-#,0.00")).toLatin1();
    }
    return out;
}

void CURRFACTOTALChange(Tposmodule& m, Money total) {
    // MYCOM 0 means no display, so nothing is built or sent. MYCOM 0 is also what settingInt
    // returns while CONFIGS is closed.
    if (m.settingInt(QStringLiteral("MYCOM")) == 0) return;
    const QByteArray bytes = poleDisplayBytes(m.setting(QStringLiteral("DISPLAYSET")),
                                              m.setting(QStringLiteral("CASHNAME")), total);
    // The port is opened by CONFIGSAfterOpen from the same MYCOM. A negative write count is only
    // logged, so a missing display never interrupts the change of the total.
    if (m.ccc.write(bytes) < 0) qWarning() << "pole display not written:" << m.ccc.errorString();
}

// ---------------------------------------------------------------------------
// Item-quantity mirror

void itemsAfterPost(Tposmodule& m, Dataset& lines) {
    if (!mirrorOn(m)) return;
    try {
        const QString id = mirrorId(m, lines);
        db::Connection& server = m.ZConnection1();
        // The delete runs before the insert, so a line posted again replaces its earlier row
        // instead of adding a second one. kDELQTY's parameter is named MYMID but is compared with
        // POSITEM.ID, so it receives the mirror id here. kUPQTY's MYMID, by contrast, is the day
        // header's ID.
        execNamed(server, QString::fromLatin1(kDELQTY), {{QStringLiteral("MYMID"), id}});
        execNamed(server, QString::fromLatin1(kUPQTY),
                  {{QStringLiteral("MYID"), id},
                   {QStringLiteral("MYMID"), (*m.invoice)[QStringLiteral("ID")].value()},
                   {QStringLiteral("MYITEM"), lines[QStringLiteral("ITEM")].value()},
                   {QStringLiteral("MYFDATE"), lines[QStringLiteral("FDATE")].asDate()},
                   {QStringLiteral("MYQTY"), lines[QStringLiteral("ALLQTY")].asMoney()}});
    } catch (const std::exception& e) {
        // Any failure of the connection or of either statement lands here and is only logged, so
        // the line's own post stands.
        qWarning() << "back-office quantity mirror:" << e.what();
    }
}

void itemsBeforeDelete(Tposmodule& m, Dataset& lines) {
    if (!mirrorOn(m)) return;
    try {
        // Removes the line's mirror row by the same ID + SN key that itemsAfterPost wrote. A
        // failure is only logged, so the line delete goes on.
        execNamed(m.ZConnection1(), QString::fromLatin1(kDELQTY),
                  {{QStringLiteral("MYMID"), mirrorId(m, lines)}});
    } catch (const std::exception& e) {
        qWarning() << "back-office quantity mirror:" << e.what();
    }
}

void deleteMirroredQuantities(db::Connection& server, const QDate& upTo, const QString& sn) {
    // Removes every mirrored row dated up to and including upTo whose ID ends with the text of sn.
    // Unlike the mirror events, this function lets its errors reach the caller.
    execNamed(server, QString::fromLatin1(kDELALL),
              {{QStringLiteral("MYFDATE"), upTo}, {QStringLiteral("MYSN"), sn}});
}

// ---------------------------------------------------------------------------
// Copy sources

void fromstockBeforeOpen(Tposmodule& m, Dataset& fromstock) {
    // CCD and WHEREIS are read from CONFIGS, so it is opened first when closed.
    if (!m.CONFIGS->isActive()) m.CONFIGS->open();
    if (m.setting(QStringLiteral("CCD")) == QLatin1String("5")) {
        fromstock.setFilter(QStringLiteral("qty>=1"));
        fromstock.setFiltered(true);
    } else if (const int place = m.settingInt(QStringLiteral("WHEREIS")); place != 0) {
        fromstock.setFilter(QStringLiteral("whereis='%1'").arg(place));
        fromstock.setFiltered(true);
    } else {
        fromstock.setFiltered(false);
        fromstock.setFilter(QString());
    }
}

void fromsitesBeforeOpen(Tposmodule& m, Dataset& fromsites) {
    // Only SITE "00" changes the query: its second SQL line becomes blanks, which drops the
    // condition that line held. Any other SITE leaves the SQL as it is.
    if (m.setting(QStringLiteral("SITE")) == QLatin1String("00"))
        fromsites.setSqlLine(1, QStringLiteral("   "));
}

void fromcontactBeforeOpen(Tposmodule& m, Dataset& fromcontact) {
    // The parameter comes from CONFIGS, which is opened here when needed.
    if (!m.CONFIGS->isActive()) m.CONFIGS->open();
    fromcontact.setParam(QStringLiteral("myattention"), m.setting(QStringLiteral("ATTENTION")));
}

// The back office's users gain the column POSSETT once, set for everyone.
// A back office out of reach stops the open with its error.
void fromuserBeforeOpen(Tposmodule& m, Dataset&) {
    users::patchBackOfficeUsers(m.server());
}

// ---------------------------------------------------------------------------

void installModuleEvents(Tposmodule& m) {
    // The memory tables get their fields first; everything after this only attaches handlers.
    defineMemoryTables(m);

    // Each change of the current bill's TOTAL goes to the pole display. Errors are logged here, so
    // an edit of the total never fails because of the display.
    m.CURRFAC->setFieldHandler(QStringLiteral("TOTAL"), [&m](Field& f) {
        try {
            CURRFACTOTALChange(m, f.asMoney());
        } catch (const std::exception& e) {
            qWarning() << "pole display:" << e.what();
        }
    });

    // Chained, not assigned: handlers already on items keep running, before the mirror.
    chain(m.items->afterPost, [&m](Dataset& d) { itemsAfterPost(m, d); });
    chain(m.items->beforeDelete, [&m](Dataset& d) { itemsBeforeDelete(m, d); });

    // The cash invoice's item picture follows the current line.
    chain(m.items->afterScroll, [&m](Dataset&) {
        // An empty hook means there is no cash invoice window, so the picture query is left alone.
        const auto& showing = moduleWindowHooks().cashInvoiceShowing;
        if (!showing || !showing()) return;
        try {
            // Closing and reopening reruns qitinfo's beforeOpen, which binds myitem to the new
            // current line. The connection is fetched each time because local() opens it on demand
            // and throws when itinfo.db is missing.
            m.qitinfo->close();
            m.qitinfo->setConnection(&m.local(QStringLiteral("itinfo.db")));
            m.qitinfo->open();
        } catch (const std::exception& e) {
            qWarning() << "item picture:" << e.what();
        }
    });
    chain(m.qitinfo->beforeOpen, [&m](Dataset& d) {
        // With items closed, myitem becomes empty text.
        d.setParam(QStringLiteral("myitem"),
                   m.items->isActive() ? (*m.items)[QStringLiteral("ITEM")].value() : Value(QString()));
    });

    // Another hall: the tables board shows that hall's tables.
    chain(m.ZALE->afterScroll, [](Dataset&) {
        // With no tables board yet, there is nothing to reload.
        const auto& reload = moduleWindowHooks().reloadTableCards;
        if (!reload) return;
        try {
            reload();
        } catch (const std::exception& e) {
            qWarning() << "table cards:" << e.what();
        }
    });
}
