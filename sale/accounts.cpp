/*
 * Reads accounts for the picker and the card entry. findAccounts builds its SQL from fixed text
 * and binds the group and the escaped pattern; lookUpCard asks the server. The two factory
 * functions wrap these as callables that hold the module by reference, so the module must outlive
 * them.
 */
#include "sale/accounts.h"

#include "data/db/connection.h"
#include "data/p_posmodule.h"

namespace sale {

QString accountAttention(const QString& setting) {
    return setting.isEmpty() ? QStringLiteral("POS") : setting;
}

QString likeContains(const QString& typed) {
    QString escaped;
    escaped.reserve(typed.size() + 2);
    for (const QChar c : typed) {
        // Example: "50%_off" becomes "%50!%!_off%".
        if (c == u'!' || c == u'%' || c == u'_') escaped += u'!';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QList<ui::AccountRow> findAccounts(Tposmodule& m, const QString& attentionSetting, const QString& typed) {
    QString sql = QStringLiteral("select sid, sname from sub where attention=?");
    QList<db::Value> params{db::Value(accountAttention(attentionSetting))};
    // With nothing typed the name filter is left out, and the whole group is listed.
    if (!typed.isEmpty()) {
        sql += QStringLiteral(" and sname like ? escape '!'");
        params << db::Value(likeContains(typed));
    }
    sql += QStringLiteral(" order by sid desc");
    const db::Result r = m.local(QStringLiteral("sub.db")).query(sql, params);
    QList<ui::AccountRow> rows;
    rows.reserve(int(r.rows.size()));
    for (const db::Row& row : r.rows) rows.append({row[0].toString(), row[1].toString()});
    return rows;
}

ui::AccountSearch accountSearch(Tposmodule& m) {
    // The setting is read on every search, so a changed ATTENTION shows at the next search.
    return
        [&m](const QString& typed) { return findAccounts(m, m.setting(QStringLiteral("ATTENTION")), typed); };
}

std::optional<ui::CardAccount> lookUpCard(Tposmodule& m, const QString& typed) {
    // An empty text, or one longer than 20 characters, returns nothing without asking the server.
    if (typed.isEmpty() || typed.size() > 20) return std::nullopt;
    // An account by its number, or by a member card of an account that is
    // not a main account.
    const db::Result r =
        m.server().query(QStringLiteral("SELECT SID, SNAME, DISCOUNT, SBALANCE FROM SUB "
                                        "WHERE SID=? or (sid in (select sid from cards where cardno=? and "
                                        "sid is not null and cardno is not null) and smain='False') rows 1"),
                         {db::Value(typed), db::Value(typed)});
    if (r.rows.empty()) return std::nullopt;
    const db::Row& row = r.rows.front();
    return ui::CardAccount{row[0].toString(), row[1].toString(), row[2].toMoney(), row[3].toMoney()};
}

ui::CardLookUp cardLookUp(Tposmodule& m) {
    return [&m](const QString& typed) { return lookUpCard(m, typed); };
}

}  // namespace sale
