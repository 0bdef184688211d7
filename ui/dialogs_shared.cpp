// The shared keypads, pickers and small dialogs, each answering the
// question kind named after its window. A window is taken from its global
// when one exists (the start-up instances of the external-company amount
// and the add-on chooser) and otherwise created for the one showing and
// freed afterwards.
//
// Every answer's `accepted` is true only for OK (or a tap that closes with
// OK); Cancel, Escape and the window's close box give accepted = false, and
// then a caller takes nothing from the answer. What each question carries
// in `extra` and what its answer carries out:
//
//  "msgdlg"     Tf_msgdlg. In: text = the message. Out: accepted = true.
//  "myinput"    Tf_myinput. In: text = the prompt. Out: text = the typed
//               text (empty unless accepted); the caller converts it.
//  "tableno"    Tf_tableno, the number keypad with weight keys; the entry
//               starts at "0". Out: text = the entry (e.g. "12", "0.3").
//  "tablenoC"   Tf_tablenoC, the table-number keypad. In: extra "value"
//               (text) presets the entry. Out: text = the entry, trimmed.
//  "selbar"     Tf_selbar, the pack picker. In: extra "item" (text, an item
//               code read from STOCK) or "dataset" (QObject*, a Dataset on
//               STOCK standing on the item); extra "hideBlank" (bool) hides
//               the buttons "2".."5" of blank barcodes. Out: accepted = a
//               button was pressed; index = SelectedButtonIndex after the
//               showing (the previous choice when none was pressed). Ask it
//               through ui::pickPack(), which also keeps SelectedButtonIndex
//               for scripted answers.
//  "mychef"     Tf_mychef. In: extra "users" (bool) lists the user names
//               instead of the chefs, waiters and drivers. Out: text =
//               SelectedChefName after the showing. Ask it through
//               ui::pickChef().
//  "formula"    Tf_formula, on the data module's add-on query `formula`. In:
//               extra "item" (text) opens the query for that item first; an
//               item without add-ons answers accepted = false with extra
//               "empty" = true and shows nothing. Out: index = the chosen
//               row of `formula` (0-based; the query stands on it), text =
//               its DESCR1.
//  "mycompany"  Tf_mycompany. Out: text = the amount as exact decimal text
//               ("1234.6"), only when accepted.
//  "selprice"   TF_SELprice. Out: extra "RDprice1" (bool).
//  "fromto"     Tf_fromto. Out: extra "from", "to" (QDate).
//  "time"       Tf_time. Out: extra "time" (QTime), "datetime" (QDateTime,
//               today at that time).
//  "zoom"       Tf_zoom. In: extra "picture" (QByteArray, JPEG); without it
//               the PICTURE of the data module's `qitinfo` row. Out:
//               accepted = true.
//  "closetable" Tf_closetable, the account picker. In: extra "search"
//               (ui::AccountSearch, required) reads the accounts; extra
//               "sid" (text) preselects that account. Out: text = the
//               chosen SID; extra "SNAME".
//  "barcode"    Tf_barcode, the card entry. In: extra "lookUp"
//               (ui::CardLookUp, required) finds the account of a typed
//               number. Out: text = the typed number; extra "SID", "SNAME",
//               "DISCOUNT", "SBALANCE" of the account found (amounts as
//               exact decimal text).
//  "barcode2"   Tf_barcode2, the loyalty-card entry. Out: text = the typed
//               card number.
//  "mynotes"    Tf_mynotes, the note of the data module's current line;
//               "Ok" writes it, any other close discards it. Out: accepted
//               = the note was written; text = the note.

#include <QApplication>
#include <QDateEdit>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <memory>

#include "data/p_posmodule.h"
#include "ui/p_barcode.h"
#include "ui/p_barcode2.h"
#include "ui/p_closeing.h"
#include "ui/p_companye.h"
#include "ui/p_formula.h"
#include "ui/p_fromto.h"
#include "ui/p_msgdlg.h"
#include "ui/p_mychef.h"
#include "ui/p_myinput.h"
#include "ui/p_mynotes.h"
#include "ui/p_selbar.h"
#include "ui/p_selprice.h"
#include "ui/p_tableno.h"
#include "ui/p_tablenoc.h"
#include "ui/p_time.h"
#include "ui/p_zoom.h"
#include "ui/widgetdialogs.h"

namespace ui {

namespace {

QWidget* caller() {
    return QApplication::activeWindow();
}

// The calling convention: the window in `global` when there is one, else a
// new one (its constructor fills the global) freed after the showing.
template <class W, class Make, class Run>
Answer withWindow(W*& global, Make make, Run run) {
    std::unique_ptr<W> owned;
    if (!global) owned.reset(make());
    W& w = global ? *global : *owned;
    return run(w);
}

// The data module the data-bound windows work on; nothing without one.
Tposmodule* module(const Question& q) {
    if (!posmodule) qWarning() << "no data module for" << q.kind;
    return posmodule;
}

QString exact(const Dataset& ds, const QString& field) {
    const Field* f = ds.findField(field);
    if (!f) return QString();
    if (f->dataType() == db::Type::Money) return f->asMoney().toExactString();
    return f->asString();
}

Answer msgdlg(const Question& q) {
    return withWindow(
        f_msgdlg, [] { return new Tf_msgdlg(caller()); },
        [&](Tf_msgdlg& w) {
            w.mymsg->setText(q.text);
            w.exec();
            Answer a;
            a.accepted = true;
            return a;
        });
}

Answer myinput(const Question& q) {
    return withWindow(
        f_myinput, [] { return new Tf_myinput(caller()); },
        [&](Tf_myinput& w) {
            w.mytxt->setText(q.text);
            w.RzEdit1->clear();
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            if (a.accepted) a.text = w.RzEdit1->text();
            return a;
        });
}

Answer tableno(const Question&) {
    return withWindow(
        f_tableno, [] { return new Tf_tableno(caller()); },
        [&](Tf_tableno& w) {
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            if (a.accepted) a.text = w.Edit1->text();
            return a;
        });
}

Answer tablenoC(const Question& q) {
    return withWindow(
        f_tablenoC, [] { return new Tf_tablenoC(caller()); },
        [&](Tf_tablenoC& w) {
            w.Edit1->setText(q.extra.value(QStringLiteral("value")).toString());
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            if (a.accepted) a.text = w.Edit1->text().trimmed();
            return a;
        });
}

Answer selbar(const Question& q) {
    return withWindow(
        f_selbar, [] { return new Tf_selbar(caller()); },
        [&](Tf_selbar& w) {
            const QString item = q.extra.value(QStringLiteral("item")).toString();
            auto* ds = qobject_cast<Dataset*>(q.extra.value(QStringLiteral("dataset")).value<QObject*>());
            try {
                if (ds)
                    w.setDataSource(ds);
                else if (!item.isEmpty() && module(q))
                    w.showItem(*posmodule, item);
            } catch (const std::exception& e) {
                show(Outcome::failed(QStringLiteral("The item's packs could not be read."), e), q.caption);
                Answer a;
                a.index = SelectedButtonIndex;
                return a;
            }
            if (q.extra.value(QStringLiteral("hideBlank")).toBool()) w.hideBlankPacks();
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            a.index = SelectedButtonIndex;
            return a;
        });
}

Answer mychef(const Question& q) {
    Tposmodule* m = module(q);
    if (!m) return {};
    return withWindow(
        f_mychef, [m] { return new Tf_mychef(*m, caller()); },
        [&](Tf_mychef& w) {
            if (q.extra.value(QStringLiteral("users")).toBool()) {
                try {
                    w.showUsers();
                } catch (const std::exception& e) {
                    show(Outcome::failed(QStringLiteral("The users could not be read."), e), q.caption);
                    Answer a;
                    a.text = SelectedChefName;
                    return a;
                }
            }
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            a.text = SelectedChefName;
            return a;
        });
}

Answer formula(const Question& q) {
    Tposmodule* m = module(q);
    if (!m) return {};
    const QString item = q.extra.value(QStringLiteral("item")).toString();
    try {
        if (!item.isEmpty()) {
            Dataset& f = *m->formula;
            f.close();
            f.setConnection(&m->local(QStringLiteral("formula.db")));
            f.setParam(QStringLiteral("myitem"), item);
            f.open();
        }
        if (!m->formula->isActive() || m->formula->isEmpty()) {
            Answer a;
            a.extra.insert(QStringLiteral("empty"), true);
            return a;
        }
    } catch (const std::exception& e) {
        show(Outcome::failed(QStringLiteral("The add-ons could not be read."), e), q.caption);
        return {};
    }
    return withWindow(
        f_formula, [m] { return new Tf_formula(*m, caller()); },
        [&](Tf_formula& w) {
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            if (m->formula->isActive() && !m->formula->isEmpty()) {
                a.index = m->formula->recNo() - 1;
                a.text = exact(*m->formula, QStringLiteral("DESCR1"));
            }
            return a;
        });
}

Answer mycompany(const Question&) {
    return withWindow(
        f_mycompany, [] { return new Tf_mycompany(caller()); },
        [&](Tf_mycompany& w) {
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            if (a.accepted) a.text = w.value().value_or(Money()).toExactString();
            return a;
        });
}

Answer selprice(const Question&) {
    return withWindow(
        F_SELprice, [] { return new TF_SELprice(caller()); },
        [&](TF_SELprice& w) {
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            a.extra.insert(QStringLiteral("RDprice1"), w.RDprice1->isChecked());
            return a;
        });
}

Answer fromto(const Question&) {
    // A fresh window for every showing; the start-up instance stays unused.
    Tf_fromto w(caller());
    Answer a;
    a.accepted = w.exec() == QDialog::Accepted;
    if (a.accepted) {
        a.extra.insert(QStringLiteral("from"), w.fromdate->date());
        a.extra.insert(QStringLiteral("to"), w.todate->date());
    }
    return a;
}

Answer time(const Question&) {
    return withWindow(
        f_time, [] { return new Tf_time(caller()); },
        [&](Tf_time& w) {
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            if (a.accepted) {
                a.extra.insert(QStringLiteral("time"), w.RzDateTimeEdit1->time());
                a.extra.insert(QStringLiteral("datetime"), w.RzDateTimeEdit1->dateTime());
            }
            return a;
        });
}

Answer zoom(const Question& q) {
    return withWindow(
        f_zoom, [] { return new Tf_zoom(caller()); },
        [&](Tf_zoom& w) {
            if (q.extra.contains(QStringLiteral("picture")))
                w.setPicture(q.extra.value(QStringLiteral("picture")).toByteArray());
            else if (posmodule)
                w.setPictureFrom(*posmodule->qitinfo);
            w.exec();
            Answer a;
            a.accepted = true;
            return a;
        });
}

Answer closetable(const Question& q) {
    const auto search = q.extra.value(QStringLiteral("search")).value<AccountSearch>();
    if (!search) {
        qWarning() << "closetable asked without an account search";
        return {};
    }
    return withWindow(
        f_closetable, [&] { return new Tf_closetable(search, caller()); },
        [&](Tf_closetable& w) {
            Answer a;
            w.setSearch(search);
            try {
                w.openQuery1();
            } catch (const std::exception& e) {
                // Nothing to choose from: say why and leave as Cancel does.
                show(Outcome::failed(QStringLiteral("The accounts could not be read."), e), q.caption);
                return a;
            }
            const QString sid = q.extra.value(QStringLiteral("sid")).toString();
            if (!sid.isEmpty()) w.locateSid(sid);
            a.accepted = w.exec() == QDialog::Accepted;
            if (a.accepted) {
                a.text = w.currentSid();
                a.extra.insert(QStringLiteral("SNAME"), w.currentName());
            }
            return a;
        });
}

Answer barcode(const Question& q) {
    const auto lookUp = q.extra.value(QStringLiteral("lookUp")).value<CardLookUp>();
    if (!lookUp) {
        qWarning() << "barcode asked without a card look-up";
        return {};
    }
    return withWindow(
        f_barcode, [&] { return new Tf_barcode(lookUp, caller()); },
        [&](Tf_barcode& w) {
            Answer a;
            w.setLookUp(lookUp);
            w.found.reset();
            a.accepted = w.exec() == QDialog::Accepted && w.found.has_value();
            if (a.accepted) {
                a.text = w.RzButtonEdit1->text();
                a.extra.insert(QStringLiteral("SID"), w.found->sid);
                a.extra.insert(QStringLiteral("SNAME"), w.found->name);
                a.extra.insert(QStringLiteral("DISCOUNT"), w.found->discount.toExactString());
                a.extra.insert(QStringLiteral("SBALANCE"), w.found->balance.toExactString());
            }
            return a;
        });
}

Answer barcode2(const Question&) {
    return withWindow(
        f_barcode2, [] { return new Tf_barcode2(caller()); },
        [&](Tf_barcode2& w) {
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            if (a.accepted) a.text = w.RzButtonEdit1->text();
            return a;
        });
}

Answer mynotes(const Question& q) {
    Tposmodule* m = module(q);
    if (!m) return {};
    return withWindow(
        f_mynotes, [m] { return new Tf_mynotes(*m, caller()); },
        [&](Tf_mynotes& w) {
            Answer a;
            a.accepted = w.exec() == QDialog::Accepted;
            if (a.accepted) a.text = w.DBMemo1->toPlainText();
            return a;
        });
}

}  // namespace

void registerSharedDialogs(WidgetDialogs& d) {
    d.add(QStringLiteral("msgdlg"), msgdlg);
    d.add(QStringLiteral("myinput"), myinput);
    d.add(QStringLiteral("tableno"), tableno);
    d.add(QStringLiteral("tablenoC"), tablenoC);
    d.add(QStringLiteral("selbar"), selbar);
    d.add(QStringLiteral("mychef"), mychef);
    d.add(QStringLiteral("formula"), formula);
    d.add(QStringLiteral("mycompany"), mycompany);
    d.add(QStringLiteral("selprice"), selprice);
    d.add(QStringLiteral("fromto"), fromto);
    d.add(QStringLiteral("time"), time);
    d.add(QStringLiteral("zoom"), zoom);
    d.add(QStringLiteral("closetable"), closetable);
    d.add(QStringLiteral("barcode"), barcode);
    d.add(QStringLiteral("barcode2"), barcode2);
    d.add(QStringLiteral("mynotes"), mynotes);
}

}  // namespace ui
