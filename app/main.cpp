// The till's program entry: the start-up objects in their order, then the
// message loop.

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QSplashScreen>

#include "app/p_pospr.h"
#include "data/p_posmodule.h"
#include "platform/paths.h"
#include "platform/singleinstance.h"
#include "restaurant/p_mytel.h"
#include "sale/dialogs_sale.h"
#include "ui/p_companye.h"
#include "ui/p_formula.h"
#include "ui/p_fromto.h"
#include "ui/p_repmodule.h"
#include "ui/theme.h"
#include "ui/widgetdialogs.h"
#include "ui/windowguard.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Till"));
    QApplication::setApplicationDisplayName(QStringLiteral("Till"));
    platform::setWorkingFolder(QDir::currentPath());
    ui::theme::apply();
    ui::installWindowGuard();

    ui::WidgetDialogs dialogs;
    ui::registerSaleDialogs(dialogs);
    ui::setDialogs(&dialogs);

    // A second copy in the same folder ends before any database is touched.
    platform::SingleInstance guard;
    if (!guard.tryAcquire(platform::workingFolder())) {
        QMessageBox::warning(nullptr, QApplication::applicationDisplayName(),
                             QStringLiteral("The Program Already Running"));
        return 1;
    }

    // 1. the data module, whose creation runs the start-up and the log-in
    Tposmodule module;
    QSplashScreen splash;
    module.showSplash = [&] {
        QPixmap pix(480, 240);
        pix.fill(QColor(30, 60, 110));
        splash.setPixmap(pix);
        splash.showMessage(QStringLiteral("Starting the till..."), Qt::AlignCenter, Qt::white);
        splash.show();
        QApplication::processEvents();
    };
    module.closeSplash = [&] { splash.close(); };
    module.DataModuleCreate();
    splash.close();

    // 2-7. the report module, the main window and the reused dialogs
    Trepmodule report;
    Tf_pospr mainWindow(module);
    Tf_mytel mytel(&mainWindow);
    Tf_mycompany mycompany(&mainWindow);
    Tf_fromto fromto(&mainWindow);
    Tf_formula formulaChooser(&mainWindow);

    if (module.terminateRequested()) return 0;
    // The hot keys work in every window from now on; the main window's first
    // showing loads the dictionary and the language of lang.inf.
    mainWindow.installHotKeys(&mytel);
    // The whole screen also where no window manager maximises windows.
    if (const QScreen* screen = mainWindow.screen()) mainWindow.setGeometry(screen->availableGeometry());
    mainWindow.showMaximized();
    return app.exec();
}
