#pragma once
// A logged-in demo till with an open cash bill and a touch sale session on
// it, for the tests of the touch sale screens. Records the message label's
// texts and the sounds played.

#include <QtTest>
#include <memory>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "sale/contacts.h"
#include "sale/sounds.h"
#include "sale/touchsession.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

Q_DECLARE_METATYPE(Money)

// Readable failures, found by QCOMPARE through argument-dependent lookup.
inline char* toString(const Money& m) {
    return qstrdup(m.toExactString().toUtf8().constData());
}

struct SaleMessage {
    QString text;
    int colour;
    bool blinking;
};

struct SaleTill {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    std::unique_ptr<Tposmodule> m;
    Money pending, balance;
    std::unique_ptr<sale::TouchSession> s;
    QList<SaleMessage> said;
    QStringList played;
    int totalsRun = 0;
    int paymentRun = 0;
    bool ready = false;

    // Logs in with `password` (Manager by default); `prepare` runs on the
    // till's folder before the start.
    explicit SaleTill(const QString& password = QStringLiteral("1234"),
                      const std::function<void(const QString& folder)>& prepare = {}) {
        // The shipped templates and pictures, as beside the program.
        folder.installTemplates();
        if (prepare) prepare(folder.path());
        dlg.ok(QStringLiteral("keypad"), password);
        m = std::make_unique<Tposmodule>();
        ready = m->DataModuleCreate() == Tposmodule::StartResult::Ready;
        if (!ready) return;
        m->CURRFAC->close();
        m->CURRFAC->setSqlLine(1, QStringLiteral(" WHERE iactive='C'"));
        m->CURRFAC->open();
        newBill();
        s = std::make_unique<sale::TouchSession>(*m, pending, balance);
        s->onMessage = [this](const QString& t, int c, bool b) { said << SaleMessage{t, c, b}; };
        s->onTotals = [this](const sale::TouchTotals&) { ++totalsRun; };
        s->onEmptyEnter = [this] { ++paymentRun; };
        sale::sounds::playObserver() = [this](const QString& name) { played << name; };
    }
    virtual ~SaleTill() { sale::sounds::playObserver() = {}; }

    void newBill() {
        Dataset& bill = *m->CURRFAC;
        bill.append();
        bill[QStringLiteral("TABLENO")].setValue(QStringLiteral("Take Away"));
        bill[QStringLiteral("IACTIVE")].setValue(QStringLiteral("C"));
        bill.post();
    }

    // A setting, changed in the cached settings row: it applies at once.
    void set(const QString& column, const db::Value& v) {
        m->CONFIGS->edit();
        (*m->CONFIGS)[column].setValue(v);
        m->CONFIGS->post();
    }
    void exec(const QString& sql, const QList<db::Value>& params = {}) { m->pos().exec(sql, params); }

    // An item of the till's STOCK: a touch item (type 19, category 1) at
    // `price`, with the columns given.
    void addItem(const QString& item, Money price, const QList<std::pair<QString, db::Value>>& more = {}) {
        QList<std::pair<QString, db::Value>> cols = {{"ITEM", item},
                                                     {"DESCR1", QStringLiteral("Item ") + item},
                                                     {"POSPRICE1", price},
                                                     {"STYPE", 19},
                                                     {"CATEGORY", "1"},
                                                     {"VAT", Money()},
                                                     {"QTY", Money::fromInt(50)},
                                                     {"YESNO", "ALL"}};
        for (const auto& c : more) {
            bool replaced = false;
            for (auto& have : cols)
                if (have.first.compare(c.first, Qt::CaseInsensitive) == 0) {
                    have.second = c.second;
                    replaced = true;
                }
            if (!replaced) cols << c;
        }
        QStringList names, marks;
        QList<db::Value> values;
        for (const auto& [n, v] : cols) {
            names << n;
            marks << QStringLiteral("?");
            values << v;
        }
        exec(QStringLiteral("insert into stock (%1) values (%2)").arg(names.join(u','), marks.join(u',')),
             values);
    }

    Dataset& lines() { return *m->items; }
    Dataset& bill() { return *m->CURRFAC; }
    Field& line(const char* name) { return (*m->items)[QString::fromLatin1(name)]; }
    Field& billField(const char* name) { return (*m->CURRFAC)[QString::fromLatin1(name)]; }
    int lineCount() { return m->items->isActive() ? m->items->recordCount() : 0; }
    QStringList texts() const {
        QStringList out;
        for (const auto& s : said) out << s.text;
        return out;
    }
    // Lines of the bill as "ITEM qty x pack @ price -disc%", in order.
    QStringList lineSummary() {
        QStringList out;
        Dataset& l = lines();
        for (int row = 0; row < l.recordCount(); ++row) {
            auto v = [&](const char* f) {
                return l.valueAt(row, l.fieldByName(QString::fromLatin1(f)).index());
            };
            out << QStringLiteral("%1 %2x%3@%4-%5")
                       .arg(v("ITEM").toString(), v("QTY").toMoney().toExactString(),
                            v("PACK").toMoney().toExactString(), v("PRICE").toMoney().toExactString(),
                            v("DISCOUNT").toMoney().toExactString());
        }
        return out;
    }
};

inline ui::Answer picked(int index) {
    ui::Answer a;
    a.accepted = true;
    a.index = index;
    return a;
}

// Contact 3 of the demo back office (Omar Saleh, no movements of his own) with `points` earned.
inline sale::Contact withPoints(SaleTill& t, int points) {
    sale::Movement mv;
    mv.contact = 3;
    mv.pointIn = Money::fromInt(points);
    mv.day = QDate::currentDate();
    mv.time = QTime::currentTime();
    sale::writeMovement(t.m->server(), mv);
    sale::ContactBook book(*t.m, sale::ContactStore::BackOffice);
    return *book.findById(3);
}
