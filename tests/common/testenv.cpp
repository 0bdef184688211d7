#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/theme.h"
#include "ui/windowguard.h"

void initTestEnvironment() {
    static QTemporaryDir* folder = nullptr;
    if (folder) return;
    // The program's look and window rules, as main() sets them. Tests tap
    // at once after a window opens: no settling time for taps.
    ui::theme::apply();
    ui::installWindowGuard();
    ui::setTapSettleTime(0);
    // Removed when the process ends, after the engine has let go of its files.
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/till-test-XXXXXX"));
    folder = &root;
    if (!root.isValid()) qFatal("Cannot create a temporary folder: %s", qPrintable(root.errorString()));

    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lock = root.filePath(QStringLiteral("firebird-lock"));
        QDir().mkpath(lock);
        QFile::setPermissions(lock, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = root.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
}
