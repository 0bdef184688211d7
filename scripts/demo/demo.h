#pragma once
// A demo till: a folder with a POS database, two back-office databases, the
// local tables and enough master data to sell at once (users, halls,
// categories and items, accounts, customers, currencies). Receipts and kitchen
// tickets go to PDF folders under "printed".

#include <QList>
#include <QString>

namespace demo {

struct DemoUser {
    QString name;
    QString password;
    QString role;  // what the user may do, for the people trying the till
};

struct DemoTill {
    QString folder;       // absolute
    QString posDatabase;  // <folder>/POSLUMERIA.gdb
    QString backOffice;   // <folder>/backoffice.fdb, named by ip.txt
    QString backOffice2;  // <folder>/backoffice2.fdb, named by ipm.txt
    QString printed;      // <folder>/printed, the receipt printer
    QList<DemoUser> users;
};

// Creates the demo till in `folder`, which must be missing or empty. Throws
// std::runtime_error (db::Error for a database failure) on any failure.
DemoTill createDemoTill(const QString& folder);

}  // namespace demo
