/*
 * Reads user rights and passwords from the users table. The free functions read the table's
 * current row, while authorise copies a matched row into an Authoriser so that one command can be
 * checked without moving the table. Text rights go through grants, which picks the exact or the
 * yes/no reading. MAXDISCOUNT goes through maxDiscountOf on both paths, so the two readings agree.
 * askRight ties a password dialog, the plain check and the optional closing of the table together,
 * and patchBackOfficeUsers adds a column to the back office before its users are copied.
 */
#include "data/users.h"

#include <QDebug>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "platform/dialogs.h"

namespace users {

namespace {

// These column names are shared by the row-moving functions and by Authoriser. Authoriser keys its
// row by upper-cased name, so these upper-case names match there directly.
const QString kPass = QStringLiteral("PASS");
const QString kUserName = QStringLiteral("USERNAME");
const QString kMaxDiscount = QStringLiteral("MAXDISCOUNT");

// The text of `column` on the current row; nothing without the table open
// or without the column.
std::optional<QString> textOf(const Dataset& userTable, const QString& column) {
    if (!userTable.isActive()) return std::nullopt;
    const Field* f = userTable.findField(column);
    if (!f) return std::nullopt;
    return f->asString();
}

}  // namespace

bool isTrue(const QString& value) {
    return value == QLatin1String("True");
}

// Only the first character counts: "Yes", "true" and "TRUE" all grant. "No", "False" and an empty
// text do not.
bool isYes(const QString& value) {
    if (value.isEmpty()) return false;
    const QChar c = value.at(0);
    return c == u'T' || c == u't' || c == u'Y' || c == u'y';
}

bool grants(const QString& value, Reading how) {
    return how == Reading::Exact ? isTrue(value) : isYes(value);
}

bool hasRight(const Dataset& userTable, const QString& column, Reading how) {
    const auto v = textOf(userTable, column);
    return v && grants(*v, how);
}

bool isWaiter(const Dataset& userTable) {
    const auto v = textOf(userTable, QStringLiteral("ALLTABLE"));
    return v && *v == QLatin1String("NO");
}

// A closed table or a missing column gives no value and so grants. Only the exact text "False"
// refuses, so "false" still grants.
bool mayCloseTables(const Dataset& userTable) {
    const auto v = textOf(userTable, QStringLiteral("CLOSETABLE"));
    return !(v && *v == QLatin1String("False"));
}

namespace {

// Shared by maxDiscount and Authoriser::maxDiscount. A null value and a text that is blank after
// trimming both mean no limit. A numeric column goes through toMoney, so only text is parsed.
std::optional<Money> maxDiscountOf(const db::Value& v) {
    if (v.isNull()) return std::nullopt;
    if (v.type() == db::Type::Text) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty()) return std::nullopt;
        // A limit that cannot be read is an error, never "no limit".
        return Money::parse(t);
    }
    return v.toMoney();
}

}  // namespace

std::optional<Money> maxDiscount(const Dataset& userTable) {
    if (!userTable.isActive()) return std::nullopt;
    const Field* f = userTable.findField(kMaxDiscount);
    if (!f) return std::nullopt;
    return maxDiscountOf(f->value());
}

// Only characters below 256 are shifted, and the sum wraps through & 0xFF. With kPasswordShift 7,
// 'A' (65) becomes 72 ('H') and 250 becomes 1. Characters at 256 or above pass unchanged, so the
// length never changes.
QString shiftPassword(const QString& typed) {
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed) {
        const ushort u = c.unicode();
        out += u < 256 ? QChar(ushort((u + kPasswordShift) & 0xFF)) : c;
    }
    return out;
}

// Exactly 20 characters are kept; 21 or more become " ". Because PASS is matched exactly, that
// blank finds only a row whose PASS is one blank.
QString blankIfTooLong(const QString& typed) {
    return typed.size() > 20 ? QStringLiteral(" ") : typed;
}

bool locatePassword(Dataset& userTable, const QString& typed) {
    if (typed.isEmpty() || !userTable.isActive()) return false;
    return userTable.locate(kPass, db::Value(typed));
}

// The shifted form is tried only when the text as typed finds no row. locatePassword leaves the
// row alone on a miss, so when the result is empty the table stands where it stood.
QString findUser(Dataset& userTable, const QString& typed) {
    if (locatePassword(userTable, typed) || locatePassword(userTable, shiftPassword(typed)))
        return userTable.fieldByName(kUserName).asString();
    return QString();
}

// The column name is upper-cased to match row_'s keys, so any spelling of the column finds its
// value here.
bool Authoriser::hasRight(const QString& column, Reading how) const {
    const auto it = row_.constFind(column.toUpper());
    return it != row_.cend() && grants(it->toString(), how);
}

std::optional<Money> Authoriser::maxDiscount() const {
    const auto it = row_.constFind(kMaxDiscount);
    return it == row_.cend() ? std::nullopt : maxDiscountOf(*it);
}

namespace {

// The row locatePassword would move to, found without moving the table.
std::optional<int> rowOfPassword(Dataset& userTable, const QString& typed) {
    // Uses the same guards as locatePassword, so the moving and non-moving lookups agree on empty
    // text and on a closed table.
    if (typed.isEmpty() || !userTable.isActive()) return std::nullopt;
    return userTable.find(kPass, {db::Value(typed)});
}

}  // namespace

// The whole row is copied, each field keyed by its upper-cased name, so the Authoriser stays
// usable after the table moves or closes; askRight closes it right after. With AsTyped the shifted
// form is never tried.
Authoriser authorise(Dataset& userTable, const QString& typed, Match match) {
    std::optional<int> row = rowOfPassword(userTable, typed);
    if (!row && match == Match::OrShifted) row = rowOfPassword(userTable, shiftPassword(typed));
    Authoriser a;
    if (!row) return a;
    a.found_ = true;
    for (const auto& f : userTable.fields())
        a.row_.insert(f->name().toUpper(), userTable.valueAt(*row, f->index()));
    a.name_ = a.row_.value(kUserName).toString();
    return a;
}

// Uses Match::AsTyped, so a password stored only in shifted form never passes here, though it does
// at log-in through findUser.
bool checkRight(Dataset& userTable, const QString& typed, const QString& right) {
    return authorise(userTable, typed).hasRight(right, Reading::Exact);
}

bool askRight(Dataset& userTable, const QString& right, const AskOptions& options) {
    const std::optional<QString> typed =
        options.entry == Entry::Keypad
            ? ui::dialogs().keypad()
            : ui::dialogs().password(QStringLiteral("Password:"), QStringLiteral("Password Dialog"));
    // On Cancel the table is neither opened nor closed.
    if (!typed) return false;
    const QString text = options.blankLongText ? blankIfTooLong(*typed) : *typed;
    bool granted = false;
    try {
        // When the table is opened here and closeTable is false, the caller gets it back open.
        if (!userTable.isActive()) userTable.open();
        granted = checkRight(userTable, text, right);
    } catch (const std::exception& e) {
        // Nothing is granted; the cashier learns why.
        ui::show(Outcome::failed(QStringLiteral("The password could not be checked."), e));
        granted = false;
    }
    // Closing runs whether the check passed, failed or threw. A failure to close is only logged,
    // so it cannot change the answer.
    if (options.closeTable) {
        try {
            userTable.close();
        } catch (const std::exception& e) {
            qWarning() << "closing the user table:" << e.what();
        }
    }
    return granted;
}

// If POSSETT already exists in any letter case, nothing is written, so existing values are never
// reset to 'True'. tableColumns runs outside the try, so its failure reaches the caller.
void patchBackOfficeUsers(db::Connection& server) {
    for (const db::ColumnInfo& c : server.tableColumns(QStringLiteral("USER_")))
        if (c.name.compare(QLatin1String("POSSETT"), Qt::CaseInsensitive) == 0) return;
    // Another till may hold the table: the users are still copied, without
    // the right, and the log says why.
    try {
        server.exec(QStringLiteral("ALTER TABLE USER_ ADD  possett VARCHAR(5) default 'True' "));
        // Runs only after the ALTER succeeded, giving every existing row the value explicitly. A
        // failed ALTER skips it.
        server.exec(QStringLiteral("update user_ set possett='True'"));
    } catch (const std::exception& e) {
        qWarning() << "the back office's users could not get the column POSSETT:" << e.what();
    }
}

}  // namespace users
