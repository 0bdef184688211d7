/*
 * Holds the logic behind several pickers and keypads, apart from their widgets. This covers the
 * two keypads' entry rules, the external company's amount, the pack picker's rows, the chef
 * picker's queries and answer, and the note editor's changes to the item-info dataset. The keypad
 * functions take the old entry and a key caption and return the new entry. The pack and chef
 * pickers ask through dialogs().ask and keep the answer in SelectedButtonIndex and
 * SelectedChefName. Every note change goes through changeNote, and applyNote copies the note onto
 * the order line before applying the note rows.
 */
#include "ui/pickers.h"

#include <QDebug>

#include "data/dataset.h"
#include "ui/keypadrule.h"
#include "ui/p_mychef.h"
#include "ui/p_selbar.h"

namespace ui {

// ---------------------------------------------------------------------------
// Number keypads

QString tablenoKey(const QString& entry, const QString& key) {
    // Clear empties the entry, and a weight key replaces it with that weight's kilograms rather
    // than appending them to digits typed before. Any other key goes to keypadAppend.
    if (key == QLatin1String("Clear")) return QString();
    for (const WeightKey& w : kWeightKeys)
        if (key == QLatin1String(w.caption)) return QString::fromLatin1(w.kilograms);
    return keypadAppend(entry, key);
}

QString tablenoCKey(const QString& entry, const QString& key) {
    if (key == QLatin1String("Clear")) return QString();
    return keypadAppend(entry, key);
}

// ---------------------------------------------------------------------------
// External-company amount

std::optional<Money> readAmount(const QString& typed) {
    // Blank input counts as zero Money rather than as unreadable; otherwise tryParse decides, and
    // its result may be empty.
    if (typed.trimmed().isEmpty()) return Money();
    return Money::tryParse(typed);
}

QString companyAmountLabel(const QString& typed, const QString& shown) {
    const std::optional<Money> v = readAmount(typed);
    // Unreadable text leaves the label as it was; a readable amount is rounded to four places and
    // shown grouped with no decimals.
    if (!v) return shown;
    return v->rounded(4).format(QStringLiteral("#,0;-#,0"));
}

// ---------------------------------------------------------------------------
// Pack picker

namespace {

QString textOf(Dataset& ds, const QString& field) {
    const Field* f = ds.findField(field);
    // A missing field reads as an empty string rather than failing.
    return f ? f->asString().trimmed() : QString();
}

QString moneyOf(Dataset& ds, const QString& field, const QString& format) {
    const Field* f = ds.findField(field);
    if (!f || f->isNull()) return QString();
    return f->asMoney().format(format);
}

}  // namespace

QList<PackRow> packRows(Dataset& item) {
    QList<PackRow> rows;
    // There are always five rows, captioned Bar 1 to Bar 5, and fields are read only when the
    // dataset stands on a row.
    const bool hasRow = item.isActive() && !item.isEmpty();
    for (int i = 0; i < 5; ++i) {
        PackRow r;
        r.caption = QStringLiteral("Bar %1").arg(i + 1);
        if (hasRow) {
            const QString n = QString::number(i);
            // Row 0 takes ITEM and POSPRICE1 and has no pack; the other rows take BARCODEn, PACKn
            // and PRICEn, so Bar 3 (i = 2) reads BARCODE2, PACK2 and PRICE2.
            r.barcode = textOf(item, i == 0 ? QStringLiteral("ITEM") : QStringLiteral("BARCODE") + n);
            if (i > 0) r.pack = moneyOf(item, QStringLiteral("PACK") + n, QStringLiteral("#,0.####"));
            r.price = moneyOf(item, i == 0 ? QStringLiteral("POSPRICE1") : QStringLiteral("PRICE") + n,
                              QStringLiteral("#,0.00;-#,0.00"));
        }
        rows << r;
    }
    return rows;
}

int pickPack(const Question& q) {
    const Answer a = dialogs().ask(q);
    // A cancel, or an index outside 0 to 4, keeps the earlier SelectedButtonIndex, and the shared
    // value is returned in either case.
    if (a.accepted && a.index >= 0 && a.index <= 4) SelectedButtonIndex = a.index;
    return SelectedButtonIndex;
}

// ---------------------------------------------------------------------------
// Chef picker

QStringList chefQuerySql() {
    // The query comes back as lines; :site is bound by the caller, and a row with a null or empty
    // site matches every site.
    return {QStringLiteral("select * from detdescr"),
            QStringLiteral("where mid=21  and (site=:site  or site is null or site='') "),
            QStringLiteral("order by descr")};
}

QStringList userNamesQuerySql() {
    return {QStringLiteral("select username as descr from user_"), QStringLiteral("order by username")};
}

bool pickChef(const Question& q) {
    const Answer a = dialogs().ask(q);
    // An accepted empty answer keeps the previous chef name but still returns true.
    if (a.accepted && !a.text.isEmpty()) SelectedChefName = a.text;
    return a.accepted;
}

// ---------------------------------------------------------------------------
// Note editor

QString appendNoteLine(const QString& note, const QString& phrase) {
    // Lines are joined with one newline: "Hot" plus "No salt" gives "Hot\nNo salt", and a note
    // that already ends in a newline gets no extra one.
    if (note.isEmpty()) return phrase;
    if (note.endsWith(u'\n')) return note + phrase;
    return note + u'\n' + phrase;
}

QString noteText(Dataset& itemsinfo) {
    // A closed or empty dataset has no note, which reads as an empty string.
    if (!itemsinfo.isActive() || itemsinfo.isEmpty()) return QString();
    return itemsinfo[QStringLiteral("DESCR")].asString();
}

namespace {

template <class Change>
void changeNote(Dataset& itemsinfo, Change change) {
    // A closed dataset is opened first; then the current row is edited, or a row is appended when
    // there is none, so that post has a row to store.
    if (!itemsinfo.isActive()) itemsinfo.open();
    if (!itemsinfo.isEditing()) {
        if (itemsinfo.isEmpty())
            itemsinfo.append();
        else
            itemsinfo.edit();
    }
    Field& descr = itemsinfo[QStringLiteral("DESCR")];
    descr.setValue(change(descr.asString()));
    itemsinfo.post();
}

}  // namespace

void addNotePhrase(Dataset& itemsinfo, const QString& phrase) {
    changeNote(itemsinfo, [&](const QString& old) { return appendNoteLine(old, phrase); });
}

void setNoteText(Dataset& itemsinfo, const QString& text) {
    changeNote(itemsinfo, [&](const QString&) { return text; });
}

void clearNote(Dataset& itemsinfo) {
    // Clearing writes a single space rather than an empty string.
    setNoteText(itemsinfo, QStringLiteral(" "));
}

QString applyNote(Dataset& items, Dataset& itemsinfo) {
    // Copying the note onto the line is best effort: a failure is logged and the edit cancelled,
    // and the note rows are still applied.
    try {
        const QString note = noteText(itemsinfo);
        items.edit();
        items[QStringLiteral("MYNOTE")].setValue(note);
        items.post();
    } catch (const std::exception& e) {
        // The line keeps its old copy of the note; the note row still counts.
        qWarning() << "the line's copy of its note:" << e.what();
        if (items.isEditing()) items.cancel();
    }
    try {
        itemsinfo.applyUpdates();
    } catch (const std::exception& e) {
        // Only a failure to apply the note rows reaches the caller, as text; an empty string means
        // the rows were applied.
        return errorText(e);
    }
    return QString();
}

}  // namespace ui
