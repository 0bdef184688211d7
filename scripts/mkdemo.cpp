// till-mkdemo <folder>: creates a demo till in a new or empty folder and
// prints how to log in.

#include <QCoreApplication>
#include <QTextStream>
#include <exception>

#include "data/db/fbconnection.h"
#include "scripts/demo/demo.h"
#include "scripts/demo/demosales.h"

// Exits with 2 when the folder argument is not given exactly once, 1 when any std::exception is
// thrown, and 0 on success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: till-mkdemo <folder>\n"
               "Creates a demo till (POS database, back offices, local tables, demo data)\n"
               "in <folder>, which must be missing or empty.\n";
        return 2;
    }
    try {
        // Throws when the folder is not missing or empty, before any sales are written.
        const demo::DemoTill till = demo::createDemoTill(args.at(1));
        {
            // A working day and weeks of closed days to look at.
            db::FbConnection pos(till.posDatabase);
            pos.open();
            // Uses the default of 60 closed days before today.
            demo::addDemoSales(pos, QDate::currentDate());
            // Closes before the summary is printed, so the database is left closed when the
            // program ends.
            pos.close();
        }
        out << "Demo till created in " << till.folder << "\n"
            << "  POS database:        " << till.posDatabase << "\n"
            << "  back office (ip.txt):   " << till.backOffice << "\n"
            << "  back office 2 (ipm.txt): " << till.backOffice2 << "\n"
            << "  printed documents:   " << till.printed << "\n"
            << "Users (type the password on the log-in keypad):\n";
        // leftJustified pads names to 10 and passwords to 6 so the columns line up. Longer values
        // are not cut.
        for (const demo::DemoUser& u : till.users)
            out << "  " << u.name.leftJustified(10) << " password " << u.password.leftJustified(6) << " "
                << u.role << "\n";
        return 0;
    } catch (const std::exception& e) {
        // what() is read as UTF-8, so messages with non-ASCII text print as written.
        err << "till-mkdemo: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}
