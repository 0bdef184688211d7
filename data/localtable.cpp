/*
 * Writes a query result into a new SQLite file holding one table named after the file. Any old
 * file is removed, each column type is mapped to an SQL type with a quoted name, and then the
 * table is created and every row inserted through one prepared statement inside a transaction.
 */
#include "data/localtable.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "data/db/sqliteconnection.h"

namespace data {

void writeLocalTable(const db::Result& table, const QString& sqlitePath) {
    // Deleting the file first keeps CREATE TABLE from meeting a table left by an earlier write.
    QFile::remove(sqlitePath);
    db::SqliteConnection c(sqlitePath);
    c.open();
    // A name from an archive: quoted as an identifier, its quotes doubled.
    const QString name = QFileInfo(sqlitePath).completeBaseName().replace(u'"', QStringLiteral("\"\""));
    QStringList columns, marks;
    for (const db::ColumnInfo& col : table.columns) {
        QString type;
        switch (col.type) {
            case db::Type::Int:
                type = QStringLiteral("INTEGER");
                break;
            case db::Type::Money:
                type = QStringLiteral("NUMERIC(18,4)");
                break;
            case db::Type::Date:
                type = QStringLiteral("DATE");
                break;
            case db::Type::Time:
                type = QStringLiteral("TIME");
                break;
            case db::Type::Timestamp:
                type = QStringLiteral("TIMESTAMP");
                break;
            case db::Type::Blob:
                type = QStringLiteral("BLOB");
                break;
            default:
                // Text and other types take the column length, at least 1: a length of 0 gives
                // VARCHAR(1).
                type = QStringLiteral("VARCHAR(%1)").arg(std::max(col.length, 1));
        }
        columns
            << QStringLiteral("\"%1\" %2").arg(QString(col.name).replace(u'"', QStringLiteral("\"\"")), type);
        marks << QStringLiteral("?");
    }
    db::inTransaction(c, [&] {
        c.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(name, columns.join(QStringLiteral(", "))));
        auto insert = c.prepare(
            QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(name, marks.join(QStringLiteral(", "))));
        for (const db::Row& row : table.rows) {
            // Values bind by position, in the column order used by CREATE TABLE.
            for (int i = 0; i < int(row.size()); ++i) insert->bind(i, row[size_t(i)]);
            insert->execute();
            // Resetting lets the same statement run again for the next row.
            insert->reset();
        }
    });
    c.close();
}

}  // namespace data
