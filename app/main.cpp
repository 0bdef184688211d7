// The till's program entry: the start-up objects in their order, then the
// message loop.

#include <QDir>

#include "app/tillapplication.h"
#include "app/tillstart.h"
#include "platform/brokenpipes.h"
#include "platform/paths.h"
#include "platform/quitsignals.h"
#include "sale/dialogs_sale.h"
#include "ui/theme.h"
#include "ui/widgetdialogs.h"
#include "ui/windowguard.h"

int main(int argc, char** argv) {
    // Before any thread starts, so that none of them is interrupted by
    // SIGTERM or SIGINT: a watcher takes them (see QuitSignals).
    platform::QuitSignals::blockInThisThread();
    // A closed pipe or socket is a failed write, never the till's end.
    platform::ignoreBrokenPipes();
    app::TillApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Till"));
    QApplication::setApplicationDisplayName(QStringLiteral("Till"));
    platform::setWorkingFolder(QDir::currentPath());
    ui::theme::apply();
    ui::installWindowGuard();

    ui::WidgetDialogs dialogs;
    ui::registerSaleDialogs(dialogs);
    return app::endTill(app::runTill(dialogs));
}
