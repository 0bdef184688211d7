#include "app/tillstart.h"

#include <unistd.h>
#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>
#include <cstdio>

#include "app/p_pospr.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/longwork.h"
#include "platform/paths.h"
#include "platform/quitsignals.h"
#include "platform/singleinstance.h"
#include "restaurant/p_mytel.h"
#include "ui/p_companye.h"
#include "ui/p_formula.h"
#include "ui/p_fromto.h"
#include "ui/p_repmodule.h"
#include "ui/theme.h"

namespace app {

int runTill(ui::Dialogs& dialogs, const std::function<void(Tposmodule&, Tf_pospr&)>& whenShown) {
    ui::setDialogs(&dialogs);

    // SIGTERM and SIGINT end the till like Exit, from the first moment on:
    // also a second copy showing that it may not run. The handlers go in
    // again after each attach, since the embedded engine puts its own in at
    // the first. exit() also ends the loops of open modal windows, and
    // windows opened afterwards return at once.
    platform::QuitSignals quitSignals;
    bool quitBySignal = false;
    QPointer<Tposmodule> running;
    quitSignals.install();
    QObject::connect(&quitSignals, &platform::QuitSignals::requested, [&](int signal) {
        if (quitBySignal) return;
        quitBySignal = true;
        qWarning() << "signal" << signal << "received: ending the till";
        if (running) running->requestTerminate();
        // Work running on a thread of its own (a statement, a service, a transfer) is
        // stopped; the window waiting for it goes on to its end. Whatever still holds the
        // till past the bound does not keep it from ending.
        platform::LongWork::stopAll();
        platform::exitWithin(kQuitBoundSeconds, 0);
        QCoreApplication::exit(0);
    });

    // A second copy in the same folder ends before any database is touched.
    platform::SingleInstance guard;
    if (!guard.tryAcquire(platform::workingFolder())) {
        qWarning().noquote() << "The Program Already Running:" << guard.errorString();
        QMessageBox::warning(nullptr, QApplication::applicationDisplayName(),
                             QStringLiteral("The Program Already Running"));
        return 1;
    }

    // 1. the data module, whose creation runs the start-up and the log-in
    Tposmodule module;
    running = &module;
    module.onAttached = [&] { quitSignals.install(); };

    QSplashScreen splash;
    module.showSplash = [&] {
        QPixmap pix(480, 240);
        pix.fill(ui::theme::kScreen);
        splash.setPixmap(pix);
        splash.showMessage(QStringLiteral("Starting the till..."), Qt::AlignCenter, ui::theme::kPaper);
        splash.show();
        QApplication::processEvents();
    };
    module.closeSplash = [&] { splash.close(); };
    module.DataModuleCreate();
    splash.close();

    // 2-7. the report module, the main window and the reused dialogs
    Trepmodule report;
    report.removeStalePrintTemps();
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
    // Without a window manager nobody gives the new window the keyboard:
    // the log-in keypad has gone, and the menu keys (F1, F11 ...) work only
    // in the active window.
    mainWindow.raise();
    mainWindow.activateWindow();
    if (whenShown) QTimer::singleShot(0, &mainWindow, [&] { whenShown(module, mainWindow); });
    const int status = QApplication::exec();
    // The main window's closing does what Exit does before the data module
    // goes (its destruction makes the exit copy).
    if (quitBySignal && mainWindow.isVisible()) mainWindow.close();
    return quitBySignal ? 0 : status;
}

int endTill(int status) {
    if (const int left = platform::LongWork::unfinishedWork(); left > 0) {
        qWarning() << left << "piece(s) of work did not stop; the till ends without waiting for them";
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}

}  // namespace app
