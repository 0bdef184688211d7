/*
 * Builds one demo till per process in a temporary folder and gives each TillTestFolder its own
 * copy of it. The constructor copies the template tree, then rewrites the template's path to its
 * own in the two ip text files and in the printer columns of the copied Firebird database's
 * configs table. Last, it makes its folder the program's working folder, so a test must create it
 * before anything reads that folder.
 */
#include "tilltestfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"
#include "platform/paths.h"
#include "scripts/demo/demo.h"
#include "testenv.h"

namespace {

// The static folder and flag make the demo till once per process, and the path returned stays the
// same on every call, which the constructor relies on when it replaces that path in text.
// initTestEnvironment runs first so its folders and variables are set before the demo till is
// made.
QString templateFolder() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        initTestEnvironment();
        demo::createDemoTill(dir.filePath(QStringLiteral("till")));
        made = true;
    }
    return dir.filePath(QStringLiteral("till"));
}

// Each entry's path relative to `from` is rebuilt under `to`: directories through mkpath, which
// also makes missing parents, files through QFile::copy, which does not overwrite a file already
// there. The first failure ends the copy with false and leaves what was copied so far.
bool copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = to + u'/' + rel;
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst)) return false;
        } else if (!QFile::copy(src, dst)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TillTestFolder::TillTestFolder() {
    // A failed copy only clears valid_; the rewriting below still runs on whatever was copied.
    valid_ = copyTree(templateFolder(), dir_.path());
    // The ip files name the template's databases: point them here.
    for (const char* f : {"ip.txt", "ipm.txt"}) {
        QFile file(dir_.filePath(QString::fromLatin1(f)));
        // A missing ip file is skipped.
        if (!file.open(QIODevice::ReadOnly)) continue;
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        // Plain text replacement: with the template folder T, a line naming "T/x" becomes "<this
        // folder>/x".
        text.replace(templateFolder(), dir_.path());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
    }
    // So do the printer settings of the copied database.
    {
        db::FbConnection c(dir_.filePath(QStringLiteral("POSLUMERIA.gdb")));
        c.open();
        QStringList sets;
        // One "COL = replace(COL, ?, ?)" per column, 13 in all, joined into a single update, so
        // params holds 26 values: the template path then the new path, once per column in the same
        // order.
        for (const char* col : {"PINVOICE", "ORDERCHEF", "KITCHEN", "BAR", "COCKTAIL", "FASTFOOD", "OVEN",
                                "BOUCHERY", "SNACK", "CAFETERIA", "PATESSERIE", "PIZZA", "SHISHAZ"})
            sets << QStringLiteral("%1 = replace(%1, ?, ?)").arg(QString::fromLatin1(col));
        QList<db::Value> params;
        for (int i = 0; i < sets.size(); ++i) params << db::Value(templateFolder()) << db::Value(dir_.path());
        // The update has no where clause, so every row of configs is rewritten.
        c.exec(QStringLiteral("update configs set ") + sets.join(u','), params);
        c.close();
    }
    // Done last, once the copied files and database point at this folder.
    platform::setWorkingFolder(dir_.path());
}

void TillTestFolder::storePassword(const QString& user, const QString& password) const {
    // The password is written as given into every row whose username matches; when none matches,
    // nothing changes.
    db::SqliteConnection local(file(QStringLiteral("user_.db")));
    local.open();
    local.exec(QStringLiteral("update user_ set pass = ? where username = ?"),
               {db::Value(password), db::Value(user)});
}

bool TillTestFolder::installTemplates() const {
    // TILL_SOURCE_DIR is pasted in as a string literal, so it must be defined at build time as
    // one.
    const QDir shipped(QStringLiteral(TILL_SOURCE_DIR "/templates"));
    bool ok = true;
    for (const QString& f : shipped.entryList({QStringLiteral("*.fr3"), QStringLiteral("*.rtm"),
                                               QStringLiteral("*.jpg"), QStringLiteral("*.xlsx")},
                                              QDir::Files))
        ok = QFile::copy(shipped.filePath(f), dir_.filePath(f)) && ok;
    return ok;
}
