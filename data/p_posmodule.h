#pragma once
// The data module: the one object that owns the till's database connections
// and shared datasets, created before any window and alive until the end.

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "data/dataset.h"
#include "data/money.h"
#include "platform/serialport.h"

namespace db {
class Connection;
class FbConnection;
class SqliteConnection;
}  // namespace db

// Every database of the till is reached with this account. The embedded
// engine ignores the password; a Firebird server serving several tills
// must know this user. The password comes from till.conf
// (database_password); this is its default.
inline constexpr const char* kDatabaseUser = "SYSDBA";
inline constexpr const char* kDatabasePassword = "lumera";

class Tposmodule : public QObject {
    Q_OBJECT
public:
    explicit Tposmodule(QObject* parent = nullptr);
    ~Tposmodule() override;  // DataModuleDestroy

    enum class StartResult { Ready, Failed, Quit };
    // The start-up sequence: connects the POS database, patches the settings
    // table, opens the local tables, logs a user in and sets up the day
    // header. Failed: a message was shown and nobody may be logged in; Quit:
    // the user cancelled the log-in and the program is to end.
    StartResult DataModuleCreate();
    // The last start failed: the database tools then ask for the password of
    // a user who may run them, since nobody may be logged in.
    bool startFailed() const { return startFailed_; }
    // Cancels unfinished edits, closes the datasets, disconnects and copies
    // the database file (also run by the destructor).
    void DataModuleDestroy();
    // The database user's password on a server, from till.conf (read by
    // DataModuleCreate); also the PIN of the SQL console.
    QString databasePassword() const { return databasePassword_; }
    // Seconds a database server may take to answer, from till.conf.
    int connectTimeout() const { return connectTimeout_; }
    bool terminateRequested() const { return terminate_; }
    void requestTerminate() { terminate_ = true; }

    // --- connections -------------------------------------------------------
    // The POS database. The bills query and the lines share one attachment.
    db::Connection& pos();
    db::Connection& dupos() { return pos(); }
    bool posConnected() const;
    // The back-office databases of ip.txt and ipm.txt, attached on first use.
    db::Connection& server();
    db::Connection& server2();
    db::Connection& ZConnection1() { return server(); }
    QString posDatabaseName() const { return posName_; }
    QString serverDatabaseName() const { return serverName_; }
    QString server2DatabaseName() const { return server2Name_; }
    void disconnectPos();
    void disconnectServers();
    // (Re)attaches the POS database of the working folder or of ip2.txt.
    void connectPos();
    // A local table file of the working folder, matched without regard to
    // case ("user_.db"); one connection per file.
    db::Connection& local(const QString& fileName);

    // --- unit values ------------------------------------------------------
    QString CurrentUserName;
    // The name stamped on the day header and on bills: the logged-in user,
    // or while a command authorised by another user's password runs (see
    // AuthorisedBy), the user who typed it.
    QString stampedUserName() const { return authorisedBy_.isEmpty() ? CurrentUserName : authorisedBy_; }
    Money SecondCurrencyRate;
    QString ScaleBarcodePrefix;
    int CurrentContactId = 0;
    Money myover;  // OVERPRICE / 100, the stock price rise after a refresh

    // --- datasets on the POS database -------------------------------------
    Dataset* invoice;    // the day header
    Dataset* CURRFAC;    // bills of the working day
    Dataset* items;      // lines of the current bill
    Dataset* itemsinfo;  // one note per line
    Dataset* CONFIGS;    // the settings row (cached updates)
    Dataset* ZALE;       // halls
    Dataset* EXTCOMP;
    Dataset* stock;  // item by code or barcode (:myitem)
    Dataset* locstock;
    Dataset* barcodes;  // extra barcodes (:myitem)
    Dataset* qextcomp;  // external company code (:mycode)
    Dataset* MYSTOCK;
    Dataset* tostock;
    Dataset* tobar;
    Dataset* tocurr;
    Dataset* todescr;
    // --- local tables ------------------------------------------------------
    Dataset* touser;     // "user_.db"
    Dataset* tosub;      // "sub.db"
    Dataset* tocontact;  // "CONTACTLIST.db"
    Dataset* tocomp;     // "COMPANY.db"
    Dataset* toinfo;     // "itinfo.db"
    Dataset* TOSITES;    // "SITES.db"
    Dataset* toassem;    // "formula.db"
    Dataset* Tocards;    // "cards.db"
    Dataset* tel;        // "tel.db"
    Dataset* qitinfo;    // itinfo by :myitem
    Dataset* formula;    // add-ons by :myitem
    // --- in memory ---------------------------------------------------------
    Dataset* MYTEL;  // caller numbers
    Dataset* sttmp;  // label rows

    // --- stored procedures -------------------------------------------------
    int GETNEXTC();
    int GETITEMS();
    QString GETFNO();

    // The settings row's value of a column ("" / 0 when closed or absent).
    QString setting(const QString& column) const;
    int settingInt(const QString& column) const;
    Money settingMoney(const QString& column) const;

    // The customer pole display's port, opened with the settings row.
    platform::SerialPort ccc;

    // Log-in look-up: the user whose password is `typed`, as typed or in the
    // code-shifted form; moves `touser` to that row. Empty when none.
    QString findUserByPassword(const QString& typed);

    // The till's calendar (tests set another day).
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // Start-up hooks for the program: the splash picture.
    std::function<void()> showSplash, closeSplash;
    // Runs after each successful attach of a Firebird database (the engine
    // installs its own signal handlers at the first one).
    std::function<void()> onAttached;

private:
    void buildDatasets();
    db::Value runProcedure(const QString& name, bool readsOnly);
    Dataset* makeQuery(const QString& name, db::Connection* c, const QStringList& sql);
    Dataset* makeTable(const QString& name, db::Connection* c, const QString& table);
    Dataset* makeLocal(const QString& name, const QString& fileName);
    void openLocal(Dataset* ds);
    std::unique_ptr<db::FbConnection> makeFirebird(const QString& name) const;
    void posBeforeConnect();
    void cancelEdits();
    void applySettingsPatches();
    void addExternalCompanyKey();
    bool logIn();
    void setUpDayHeader();
    void editDayHeader();
    Money secondCurrency(const QString& column);

    void CURRFACNewRecord(Dataset& ds);
    void CURRFACBeforeInsert(Dataset& ds);
    void CURRFACBeforePost(Dataset& ds);
    void CURRFACAfterPost(Dataset& ds);
    void itemsNewRecord(Dataset& ds);
    void itemsBeforePost(Dataset& ds);
    void itemsinfoNewRecord(Dataset& ds);
    void invoiceNewRecord(Dataset& ds);
    void invoiceBeforePost(Dataset& ds);
    void invoiceAfterPost(Dataset& ds);
    void CONFIGSAfterOpen(Dataset& ds);
    void CONFIGSAfterClose(Dataset& ds);

    std::unique_ptr<db::FbConnection> pos_, server_, server2_;
    std::map<QString, std::unique_ptr<db::SqliteConnection>> locals_;
    std::map<Dataset*, QString> localFiles_;
    std::map<QString, std::unique_ptr<db::Statement>> procedures_;
    db::Connection* procedureConnection_ = nullptr;
    QString posName_ = QStringLiteral("POSLUMERIA.gdb");
    QString serverName_, server2Name_;
    QString databasePassword_ = QString::fromLatin1(kDatabasePassword);
    int connectTimeout_ = 5;
    bool terminate_ = false;
    bool destroyed_ = false;
    bool startFailed_ = false;
    QString authorisedBy_;
    friend class AuthorisedBy;
};

// While it lives, what the till stamps with a user names `userName`, whose
// password authorised the command under way. The logged-in user and the row
// their rights are read on stay as they are.
class AuthorisedBy {
public:
    AuthorisedBy(Tposmodule& m, const QString& userName) : m_(m), saved_(m.authorisedBy_) {
        m.authorisedBy_ = userName;
    }
    ~AuthorisedBy() { m_.authorisedBy_ = saved_; }
    AuthorisedBy(const AuthorisedBy&) = delete;
    AuthorisedBy& operator=(const AuthorisedBy&) = delete;

private:
    Tposmodule& m_;
    QString saved_;
};

// The program's one data module.
extern Tposmodule* posmodule;
