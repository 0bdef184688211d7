/*
 * Builds a complete demo till in an empty folder: it creates a POS database, two back-office
 * databases and the local tables, writes pointer files to the back offices, and makes the receipt
 * and station folders. Fixed tables of items, accounts, contacts and users feed field builders, so
 * the same rows go into the back office, the till and the local SQLite copies. The back office is
 * filled first, because the USER_ columns read there also shape the till's and the local user
 * rows. The till is filled next, and only then are stock.db and detdescr.db written from it. The
 * result is returned as paths and the list of demo users.
 */
#include "scripts/demo/demo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"
#include "data/localtable.h"
#include "data/money.h"
#include "data/schema.h"

namespace demo {

namespace {

using Fields = QList<std::pair<QString, db::Value>>;

// INSERT of one row; the column names are ours, the values are bound.
void insert(db::Connection& c, const QString& table, const Fields& fields) {
    QStringList names;
    QStringList marks;
    QList<db::Value> values;
    // Each field adds its column name, one "?" mark and its value in the same order, so the three
    // lists stay in step; fields {ITEM, PACK} give "INSERT INTO STOCK (ITEM, PACK) VALUES (?, ?)"
    // with two bound values.
    for (const auto& [name, value] : fields) {
        names << name;
        marks << QStringLiteral("?");
        values << value;
    }
    // Only the values are bound; the table and column names are spliced into the SQL text, so they
    // have to be plain identifiers like the constants of this file.
    c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
           values);
}

QString text(const char* s) {
    return QString::fromUtf8(s);
}

// Rates: 1 US$ = 1500 of the local currency.
const Money kSecondRate = Money::fromInt(1500);

// A category id is both the DETDESCR ID under MID 1 and, written as text, the CATEGORY of its
// items in STOCK.
struct Category {
    int id;
    const char* name;
};
const Category kCategories[] = {{1, "Hot Drinks"}, {2, "Cold Drinks"}, {3, "Sandwiches"},
                                {4, "Pizza"},      {5, "Salads"},      {6, "Desserts"}};

// The numbers are kept as text and turned into Money or db::Value only when insertItem writes the
// row.
struct Item {
    const char* item;
    const char* descr;
    int category;         // 0 = no touch card (an add-on)
    const char* price;    // local currency, VAT included
    const char* special;  // PRICEE, "0" = none
    const char* station;
    const char* yesno;
    int volume;  // points class: 1 earns no points, 2 counts quantities
    // First alternative pack (empty barcode = none) and a second one.
    const char* barcode1;
    const char* pack1;
    const char* price1;
    const char* barcode2;
    const char* pack2;
    const char* price2;
};
// Positions matter: insertItem numbers POSORDER from 1 in this order, and the purchase history and
// the posted bill pick entries by index (0 is "1001", 1 is "1002", 6 is "2002", 11 is "3001"), so
// inserting or moving an entry changes those lines.
const Item kItems[] = {
    {"1001", "Espresso", 1, "3000", "2500", "BAR", "ALL", 2, "", "", "", "", "", ""},
    {"1002", "Cappuccino", 1, "5000", "0", "BAR", "ALL", 0, "", "", "", "", "", ""},
    {"1003", "Caffe Latte", 1, "5500", "0", "BAR", "ALL", 0, "", "", "", "", "", ""},
    {"1004", "Tea", 1, "2500", "0", "BAR", "ALL", 0, "", "", "", "", "", ""},
    {"1005", "Hot Chocolate", 1, "6000", "0", "BAR", "ALL", 0, "", "", "", "", "", ""},
    {"2001", "Water 0.5 L", 2, "1000", "0", "BAR", "ALL", 1, "5290001000066", "6", "5500", "", "", ""},
    {"2002", "Cola", 2, "2000", "0", "BAR", "ALL", 0, "5290002000027", "6", "11000", "5290002000244", "24",
     "42000"},
    {"2003", "Orange Juice", 2, "6000", "0", "BAR", "ALL", 0, "", "", "", "", "", ""},
    {"2004", "Lemonade", 2, "5000", "0", "BAR", "ALL", 0, "", "", "", "", "", ""},
    {"2005", "Iced Tea", 2, "4500", "0", "BAR", "ALL", 0, "", "", "", "", "", ""},
    {"2009", "Imported Beer", 2, "7000", "0", "BAR", "NOM", 0, "", "", "", "", "", ""},
    {"3001", "Chicken Sandwich", 3, "9000", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"3002", "Club Sandwich", 3, "12000", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"3003", "Halloumi Sandwich", 3, "8000", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"3004", "Tuna Sandwich", 3, "8500", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"3005", "Burger", 3, "14000", "12000", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"4001", "Pizza Margherita", 4, "15000", "0", "PIZZA", "ALL", 0, "", "", "", "", "", ""},
    {"4002", "Pizza Pepperoni", 4, "18000", "0", "PIZZA", "ALL", 0, "", "", "", "", "", ""},
    {"4003", "Pizza Vegetarian", 4, "16000", "0", "PIZZA", "ALL", 0, "", "", "", "", "", ""},
    {"4004", "Pizza Four Cheese", 4, "19000", "0", "PIZZA", "ALL", 0, "", "", "", "", "", ""},
    {"4901", "Extra Cheese", 0, "2000", "0", "PIZZA", "ALL", 0, "", "", "", "", "", ""},
    {"5001", "Caesar Salad", 5, "11000", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"5002", "Greek Salad", 5, "10000", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"5003", "Fattoush", 5, "8000", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"5004", "Tabbouleh", 5, "7500", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"6001", "Chocolate Cake", 6, "7000", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"6002", "Cheesecake", 6, "8000", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"6003", "Ice Cream", 6, "5000", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
    {"6004", "Fruit Salad", 6, "6000", "0", "KITCHEN", "ALL", 0, "", "", "", "", "", ""},
};

// An empty literal gives a default db::Value instead of an empty text, so items without an
// alternative pack leave BARCODE1/2, PACK1/2 and PRICE1/2 unset.
db::Value optionalText(const char* s) {
    return *s ? db::Value(text(s)) : db::Value();
}
db::Value optionalMoney(const char* s) {
    return *s ? db::Value(M(s)) : db::Value();
}

// Several prices are derived from POSPRICE1, for example price 3000: cost 3000 × 0.4 = 1200
// (rounded to 0 places), PRICEA 3000 / 1500 = 2.00, PRICEC 3000 + 500 = 3500, COSTUS 1200 / 1500 =
// 0.8. An item of category 0 gets no CATEGORY and STYPE 0; any other item gets its category number
// as text and STYPE 19.
void insertItem(db::Connection& c, const Item& it, int order) {
    const Money price = M(it.price);
    const Money cost = (price * M("0.4")).rounded(0);
    insert(c, QStringLiteral("STOCK"),
           {{"ITEM", text(it.item)},
            {"DESCR1", text(it.descr)},
            {"DESCR2", text(it.descr)},
            {"CATEGORY", it.category ? db::Value(QString::number(it.category)) : db::Value()},
            {"PACK", Money::fromInt(1)},
            {"POSPRICE1", price},
            {"SALESCURRID", 1},
            {"PRICEA", (price / kSecondRate).rounded(2)},
            {"PRICEC", price + Money::fromInt(500)},
            {"PRICEE", M(it.special)},
            {"PRICEF", Money()},
            {"BARCODE1", optionalText(it.barcode1)},
            {"BARCODE2", optionalText(it.barcode2)},
            {"PACK1", optionalMoney(it.pack1)},
            {"PACK2", optionalMoney(it.pack2)},
            {"PRICE1", optionalMoney(it.price1)},
            {"PRICE2", optionalMoney(it.price2)},
            {"VOLUME", Money::fromInt(it.volume)},
            {"SALESDISC", Money()},
            {"DISC2", Money()},
            {"MAXDISC", Money::fromInt(20)},
            {"SUNIT", QStringLiteral("PCS")},
            {"VAT", Money::fromInt(11)},
            {"QTY", Money::fromInt(100)},
            {"YESNO", text(it.yesno)},
            {"STYPE", it.category ? 19 : 0},
            {"COSTLC", cost},
            {"COSTUS", (cost / kSecondRate).rounded(4)},
            {"LCOST", cost},
            {"MYPRN", text(it.station)},
            {"POSORDER", order}});
}

// Extra barcodes, the same in the till and in the back office.
void insertBarcodes(db::Connection& c) {
    // Each row adds a barcode beyond those stored in STOCK, with its own pack size and price;
    // "2002" gets a single and a pack of 6.
    struct Bar {
        const char* barcode;
        const char* item;
        const char* pack;
        const char* price;
    };
    const Bar bars[] = {{"5290001000011", "2001", "1", "1000"},
                        {"5290002000010", "2002", "1", "2000"},
                        {"5290002000034", "2002", "6", "11000"},
                        {"5290006000034", "6003", "1", "5000"}};
    // DESCR is read back from STOCK on the same connection, so insertItem must already have run
    // there; both callers insert the items before calling this.
    for (const Bar& b : bars) {
        const QString descr =
            c.scalar(QStringLiteral("SELECT DESCR1 FROM STOCK WHERE ITEM = ?"), {text(b.item)}).toString();
        insert(c, QStringLiteral("BARCODES"),
               {{"BARCODE", text(b.barcode)},
                {"ITEM", text(b.item)},
                {"PACK", M(b.pack)},
                {"PRICE", M(b.price)},
                {"PRICE1", M(b.price)},
                {"PRICE2", M(b.price)},
                {"DESCR", descr}});
    }
}

// Categories (MID 1), note phrases (MID 17), chefs, waiters and drivers
// (MID 21).
void insertLists(db::Connection& c) {
    // The categories take IDs 1..6 under MID 1, and MYRATE repeats the id.
    for (const Category& cat : kCategories) {
        insert(c, QStringLiteral("DETDESCR"),
               {{"ID", cat.id}, {"MID", 1}, {"DESCR", text(cat.name)}, {"MYRATE", Money::fromInt(cat.id)}});
    }
    const char* notes[] = {"No Salt", "Well Done",      "Extra Spicy",
                           "No Ice",  "Without Onions", "Take Away Box"};
    // Each list starts at its own hundred (notes 101..106, staff 201..203; createDemoTill adds 301
    // under MID 15), so the lists' IDs never meet.
    int id = 101;
    for (const char* note : notes) {
        insert(c, QStringLiteral("DETDESCR"), {{"ID", id++}, {"MID", 17}, {"DESCR", text(note)}});
    }
    const char* staff[] = {"Karim", "Nadia", "Sami (driver)"};
    id = 201;
    for (const char* name : staff) {
        insert(c, QStringLiteral("DETDESCR"), {{"ID", id++}, {"MID", 21}, {"DESCR", text(name)}});
    }
}

// This is an UPDATE, so it changes only a CURR row with CURRID 2 that is already there and adds
// none; CURRVAL and CURRVAL2 both get the rate of 1500.
void setSecondCurrencyRate(db::Connection& c) {
    c.exec(QStringLiteral("UPDATE CURR SET CURRVAL = ?, CURRVAL2 = ? WHERE CURRID = 2"),
           {kSecondRate, kSecondRate});
}

struct Account {
    const char* sid;
    const char* name;
    const char* discount;
    const char* creditLimit;
};
// The first SID is the till's CASHNO in CONFIGS, "4111001" is the account behind card 9001, and
// "41610001" is the SID of the ROOMACC row, so these codes must match those places.
const Account kAccounts[] = {{"5301001", "Cash", "0", "0"},
                             {"4111001", "Nassar Trading", "5", "500000"},
                             {"4111002", "Staff Meals", "50", "100000"},
                             {"41610001", "Hotel Rooms", "0", "0"}};

// MID is the first four characters of the SID ("4111001" gives "4111", the "Customers" main
// account that createDemoTill inserts before these rows). Balances start at zero.
Fields accountFields(const Account& a) {
    return {{"SID", text(a.sid)},
            {"SNAME", text(a.name)},
            {"ATTENTION", QStringLiteral("POS")},
            {"MID", QString::fromUtf8(a.sid).left(4)},
            {"SMAIN", QStringLiteral("False")},
            {"SCURRID", 1},
            {"DISCOUNT", M(a.discount)},
            {"CREDITLIMIT", M(a.creditLimit)},
            {"SBALANCE", Money()},
            {"SBALANCELC", Money()},
            {"ACCACTIVE", QStringLiteral("True")}};
}

struct Contact {
    int id;
    const char* name;
    const char* phone;
    const char* card;
    const char* address;
};
const Contact kContacts[] = {{1, "Rami Haddad", "70111222", "C1001", "Hamra Street 12"},
                             {2, "Lina Khoury", "03444555", "C1002", "Achrafieh, Sassine Square"},
                             {3, "Omar Saleh", "71999000", "", "Verdun, Bloc B"}};

// CRADNO is the card when there is one; a contact without a card gets ":" followed by its phone
// number.
Fields contactFields(const Contact& k) {
    return {{"ID", k.id},
            {"NAME", text(k.name)},
            {"WPHONE", text(k.phone)},
            {"CRADNO", *k.card ? text(k.card) : QStringLiteral(":") + text(k.phone)},
            {"ADDRESS1", text(k.address)},
            {"FADDRESS", text(k.address)},
            {"FAX", QStringLiteral("-")},
            {"POINTIN", Money()},
            {"POINTOUT", Money()},
            {"BALANCE", Money()},
            {"TOTAL", Money()}};
}

// The same company row goes into the back office and into the local COMPANY.db.
Fields companyFields() {
    return {{"ID", 1},
            {"NAME1", QStringLiteral("Demo Restaurant")},
            {"NAME2", QStringLiteral("Cafe and Pizzeria")},
            {"ADDRESS1", QStringLiteral("Main Street 1")},
            {"TEL1", QStringLiteral("01 234 567")},
            {"VATNO", QStringLiteral("123456-601")}};
}

// Links the main item "4001" with the add-on "4901" (category 0, no touch card), one of each. Only
// the local formula.db row carries DESCR1; the back office's ASSEMBLY row goes without it.
Fields formulaFields(bool withDescription) {
    Fields f = {{"ID", 1},
                {"MITEM", QStringLiteral("4001")},
                {"ITEM", QStringLiteral("4901")},
                {"QTY", Money::fromInt(1)},
                {"PACK", Money::fromInt(1)},
                {"FRAC", Money()}};
    if (withDescription)
        f << std::pair<QString, db::Value>{QStringLiteral("DESCR1"), QStringLiteral("Extra Cheese")};
    return f;
}

// Users: every text column of USER_ but these is a right.
bool isRight(const db::ColumnInfo& col) {
    // Column names are compared in upper case. Any text column outside these five counts as a
    // right, so a new text column in USER_ becomes a right without any change here.
    static const QStringList notRights = {QStringLiteral("USERNAME"), QStringLiteral("PASS"),
                                          QStringLiteral("ACCNO"), QStringLiteral("ATTENTION"),
                                          QStringLiteral("SITE")};
    return col.type == db::Type::Text && !notRights.contains(col.name.toUpper());
}

// `maxDiscount` is written as MAXDISCOUNT as it stands; a default db::Value gives the Manager no
// figure there.
struct UserSpec {
    DemoUser user;
    QString allTable;
    QStringList granted;  // rights set to 'True'; every right when empty and `all`
    bool all = false;
    db::Value maxDiscount;
};

// Manager has `all` and an empty `granted`, so every right is "True". Cashier and Waiter get only
// their listed rights. ALLTABLE is "YES" for the first two and "NO" for the waiter.
QList<UserSpec> userSpecs() {
    return {
        {{QStringLiteral("Manager"), QStringLiteral("1234"), QStringLiteral("every right")},
         QStringLiteral("YES"),
         {},
         true,
         db::Value()},
        {{QStringLiteral("Cashier"), QStringLiteral("1111"),
          QStringLiteral("sells and closes bills; no discounts, price changes, deletes, settings, Zed or "
                         "database tools")},
         QStringLiteral("YES"),
         {QStringLiteral("POSREPORT"), QStringLiteral("CLOSETABLE"), QStringLiteral("POSCARD")},
         false,
         Money::fromInt(10)},
        {{QStringLiteral("Waiter"), QStringLiteral("2222"),
          QStringLiteral("waiter mode (own tables only), may close tables")},
         QStringLiteral("NO"),
         {QStringLiteral("CLOSETABLE")},
         false,
         Money::fromInt(5)},
    };
}

// Walks the columns read from the back office's USER_, so the till and local user tables must use
// the same column names. ALLTABLE takes the text from the spec; every other right gets "True" or
// "False". For the Cashier, a POSREPORT column becomes "True" and any right that is not listed
// becomes "False".
Fields userFields(const UserSpec& spec, const std::vector<db::ColumnInfo>& columns) {
    Fields f = {{"USERNAME", spec.user.name}, {"PASS", spec.user.password}};
    for (const db::ColumnInfo& col : columns) {
        if (!isRight(col)) continue;
        const QString name = col.name.toUpper();
        QString value;
        if (name == QLatin1String("ALLTABLE")) {
            value = spec.allTable;
        } else {
            value =
                spec.all || spec.granted.contains(name) ? QStringLiteral("True") : QStringLiteral("False");
        }
        f << std::pair<QString, db::Value>{name, value};
    }
    // MAXDISCOUNT is appended after the loop, outside the rights.
    f << std::pair<QString, db::Value>{QStringLiteral("MAXDISCOUNT"), spec.maxDiscount};
    return f;
}

// Loyalty points of a demo customer (the back office sums them into the
// contact), so the customer window shows a balance to cash.
void insertPointMovements(db::Connection& bo) {
    // Dates are counted back from today, so each run spreads the movements over the last days:
    // contact 2 gets 12 points nine days ago and 5 points two days ago, 17 in all.
    const QDate day = QDate::currentDate();
    const struct {
        int contact;
        int points;
        const char* total;
        int daysAgo;
    } moves[] = {{2, 12, "120000", 9}, {2, 5, "52000", 2}};
    for (const auto& mv : moves)
        insert(bo, QStringLiteral("CONTACTDET"),
               {{"MID", mv.contact},
                {"POINTIN", Money::fromInt(mv.points)},
                {"POINTOUT", Money()},
                {"DDATE", day.addDays(-mv.daysAgo)},
                {"DTIME", QTime(12, 30)},
                {"TOTAL", M(mv.total)},
                {"CURRFAC", 0}});
}

// Lines of earlier days bought by a demo customer: the purchase history.
void insertPurchaseHistory(db::Connection& pos) {
    // The history falls on today minus the given days, so it always looks recent.
    const QDate day = QDate::currentDate();
    const struct {
        int contact;
        int daysAgo;
        int item;  // index into kItems
        const char* qty;
    } lines[] = {{2, 9, 0, "2"}, {2, 9, 11, "1"}, {2, 2, 1, "1"}, {2, 2, 6, "3"}};
    // Numbered from the lines' generator, as closed lines are, so the
    // numbers of later lines never meet them; the first hundred numbers stay
    // free for hand-made examples.
    const int count = int(std::size(lines));
    // gen_id advances the generator by 100 + 4 and returns the new value; the last four numbers
    // before it go to these lines. From a generator at 0 it returns 104, and the lines get IDs
    // 101..104.
    const int64_t last =
        pos.scalar(QStringLiteral("select gen_id(GENITEMS, %1) from rdb$database").arg(100 + count)).toInt();
    int id = int(last) - count + 1;
    for (const auto& l : lines) {
        const Item& it = kItems[l.item];
        // TOTAL is price × quantity; the third line, "2002" at 2000 × 3, gives 6000.
        insert(pos, QStringLiteral("ITEMS3"),
               {{"ID", id++},
                {"ITEM", text(it.item)},
                {"DESCR", text(it.descr)},
                {"QTY", M(l.qty)},
                {"PRICE", M(it.price)},
                {"TOTAL", M(it.price) * M(l.qty)},
                {"FDATE", day.addDays(-l.daysAgo)},
                {"CONTACT", l.contact}});
    }
}

// Truncates any old content and writes exactly one line ending in a newline. A failure to open or
// to write throws with the path.
void writeFirstLine(const QString& path, const QString& line) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write((line + QLatin1Char('\n')).toUtf8()) < 0)
        throw std::runtime_error(("cannot write " + path).toStdString());
}

// QDir::mkpath also creates missing parents and succeeds when the folder already exists; a failure
// becomes an exception.
void mkpath(const QString& path) {
    if (!QDir().mkpath(path)) throw std::runtime_error(("cannot create folder " + path).toStdString());
}

}  // namespace

DemoTill createDemoTill(const QString& folder) {
    DemoTill till;
    // The absolute path is stored, so the paths written into CONFIGS and ip.txt do not depend on
    // the working directory.
    till.folder = QFileInfo(folder).absoluteFilePath();
    const QDir dir(till.folder);
    // Hidden entries count too, so only a missing or truly empty folder is accepted; anything else
    // throws before a file is created.
    if (dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        throw std::runtime_error(("the folder is not empty: " + till.folder).toStdString());
    mkpath(till.folder);
    till.posDatabase = dir.filePath(QStringLiteral("POSLUMERIA.gdb"));
    till.backOffice = dir.filePath(QStringLiteral("backoffice.fdb"));
    till.backOffice2 = dir.filePath(QStringLiteral("backoffice2.fdb"));
    till.printed = dir.filePath(QStringLiteral("printed"));

    schema::createPosDatabase(till.posDatabase);
    schema::createBackOfficeDatabase(till.backOffice);
    schema::createBackOfficeDatabase(till.backOffice2);
    schema::createLocalTables(till.folder);
    // Each pointer file holds the path of one back office as its first line: ip.txt the first,
    // ipm.txt the second.
    writeFirstLine(dir.filePath(QStringLiteral("ip.txt")), till.backOffice);
    writeFirstLine(dir.filePath(QStringLiteral("ipm.txt")), till.backOffice2);

    // Receipts go to "printed", each kitchen station and the chef tickets to
    // a folder of their own below it.
    const QString kitchen = till.printed + QStringLiteral("/KITCHEN");
    const QString bar = till.printed + QStringLiteral("/BAR");
    const QString pizza = till.printed + QStringLiteral("/PIZZA");
    const QString chef = till.printed + QStringLiteral("/CHEF");
    // Each of these folders is written into CONFIGS below (PINVOICE, KITCHEN, BAR, PIZZA,
    // ORDERCHEF), and the items' MYPRN names the station.
    for (const QString& p : {till.printed, kitchen, bar, pizza, chef}) mkpath(p);

    const QList<UserSpec> users = userSpecs();
    // The returned users carry each name, password and description as userSpecs lists them.
    for (const UserSpec& u : users) till.users << u.user;

    // Back office: the master data the till copies.
    db::FbConnection bo(till.backOffice);
    bo.open();
    // Read once from the back office and reused for the till's USER_ and the local user_.db, so
    // all three get the same rights columns.
    const std::vector<db::ColumnInfo> userColumns = bo.tableColumns(QStringLiteral("USER_"));
    db::inTransaction(bo, [&] {
        setSecondCurrencyRate(bo);
        for (const UserSpec& u : users) insert(bo, QStringLiteral("USER_"), userFields(u, userColumns));
        // POSORDER follows kItems from 1, the same numbering as in the till below.
        int order = 0;
        for (const Item& it : kItems) insertItem(bo, it, ++order);
        insertBarcodes(bo);
        insertLists(bo);
        insert(bo, QStringLiteral("DETDESCR"),
               {{"ID", 301}, {"MID", 15}, {"DESCR", QStringLiteral("Head Office")}});
        // Every item gets 100 in site "01", the same figure as the QTY in STOCK.
        for (const Item& it : kItems) {
            insert(bo, QStringLiteral("SITES"),
                   {{"ITEM", text(it.item)},
                    {"SITE", QStringLiteral("01")},
                    {"STTYPE", 1},
                    {"QTY", Money::fromInt(100)}});
        }
        // The "Customers" main account comes before the accounts whose MID accountFields derives
        // as "4111".
        insert(bo, QStringLiteral("SUB"),
               {{"SID", QStringLiteral("4111")},
                {"SNAME", QStringLiteral("Customers")},
                {"SMAIN", QStringLiteral("True")}});
        for (const Account& a : kAccounts) insert(bo, QStringLiteral("SUB"), accountFields(a));
        // Card 9001 belongs to account "4111001"; cards.db gets the same row below.
        insert(bo, QStringLiteral("CARDS"),
               {{"CARDNO", QStringLiteral("9001")},
                {"SID", QStringLiteral("4111001")},
                {"NAME", QStringLiteral("Nassar Trading")}});
        for (const Contact& k : kContacts) insert(bo, QStringLiteral("CONTACTLIST"), contactFields(k));
        insert(bo, QStringLiteral("COMPANY"), companyFields());
        insert(bo, QStringLiteral("ASSEMBLY"), formulaFields(false));
        insert(bo, QStringLiteral("ITEMINFO"),
               {{"SID", QStringLiteral("1001")}, {"DESCR", QStringLiteral("A single shot of espresso")}});
        insert(bo, QStringLiteral("CUSTOMER"),
               {{"CID", 301}, {"CNAME", QStringLiteral("Guest of Room 12")}, {"RNO", 12}, {"MID", 2}});
        insert(bo, QStringLiteral("ROOMACC"),
               {{"SID", QStringLiteral("41610001")},
                {"SNAME", QStringLiteral("Hotel Rooms")},
                {"SSID", QStringLiteral("7002001")},
                {"SSNAME", QStringLiteral("Restaurant Sales")},
                {"MID", 2},
                {"MNAME", QStringLiteral("Restaurant")}});
    });
    // New contacts and movements are numbered after the demo contacts.
    bo.exec(QStringLiteral("SET GENERATOR GENALL TO 1000"));
    // The movements are inserted after GENALL is set and outside the transaction; no ID is given
    // for them here.
    insertPointMovements(bo);
    bo.close();

    // The second back office is filled only with the currency rate.
    db::FbConnection bo2(till.backOffice2);
    bo2.open();
    setSecondCurrencyRate(bo2);
    bo2.close();

    // The till: settings, halls, the copies of the back office's items.
    db::FbConnection pos(till.posDatabase);
    pos.open();
    db::inTransaction(pos, [&] {
        // Values bind to the SET columns by position (49 of each), so a new column needs its value
        // at the same place in the list. PINVOICE through ORDERCHEF take the folders made above,
        // and CASHNO is the cash account of kAccounts.
        pos.exec(
            QStringLiteral(
                "UPDATE CONFIGS SET CASHNO = ?, SALESNO = ?, SALESVATNO = ?, VATTYPE = ?, SITE = ?, SN = ?, "
                "CASHNAME = ?, PRICE = ?, MYPRN = ?, MYCOM = ?, POSBAR = ?, POSTOUCH = ?, POSTOUSH = ?, "
                "PINVOICE = ?, KITCHEN = ?, BAR = ?, PIZZA = ?, ORDERCHEF = ?, ATTENTION = ?, "
                "TRSERVER = ?, EXTYESNO = ?, FTPAUTO = ?, CATCOL = ?, MIZANENO = ?, MIZANEDIGIT = ?, "
                "MMM = ?, MYMIZANE = ?, FRACTIONPRICE = ?, CHECKQTY = ?, MINUSQTY = ?, CCD = ?, "
                "POINTAMOUNT = ?, POINTQTY = ?, POINTOUTQTY = ?, POINTOUTAMOUNT = ?, ORDERSCREEN = ?, "
                "LONLY = ?, MODEMID = ?, WEIGHTPORT = ?, OVERPRICE = ?, DISPLAYSET = ?, MILTIPRICE = ?, "
                "MOB = ?, CLOSINGREST = ?, FALET = ?, VORNIX = ?, FREEBYQTY = ?, JOBID = ?, DEPARTID = ? "
                "WHERE ID = 1"),
            {QStringLiteral("5301001"),
             QStringLiteral("7001001"),
             QStringLiteral("4431001"),
             QStringLiteral("TTC"),
             QStringLiteral("01"),
             QStringLiteral("001"),
             QStringLiteral("Demo Till"),
             1,
             QStringLiteral("ON"),
             0,
             QStringLiteral("True"),
             QStringLiteral("True"),
             QStringLiteral("True"),
             till.printed,
             kitchen,
             bar,
             pizza,
             chef,
             QStringLiteral("POS"),
             QStringLiteral("True"),
             QStringLiteral("NO"),
             QStringLiteral("NONE"),
             3,
             7,
             QStringLiteral("YES"),
             QStringLiteral("27"),
             1,
             QStringLiteral("NO"),
             QStringLiteral("NO"),
             QStringLiteral("YES"),
             QString(),
             Money::fromInt(10000),
             Money(),
             Money::fromInt(10),
             Money::fromInt(1000),
             QStringLiteral("PRN"),
             QStringLiteral("EN"),
             0,
             0,
             Money(),
             QStringLiteral("Baud 2400"),
             0,
             0,
             QStringLiteral("False"),
             QStringLiteral("False"),
             QStringLiteral("False"),
             0,
             0,
             0});
        setSecondCurrencyRate(pos);
        const char* halls[] = {"Main Hall", "Terrace", "VIP"};
        int hall = 0;
        // Hall IDs are 1..3 in the order of the names.
        for (const char* name : halls)
            insert(pos, QStringLiteral("MYZALE"), {{"ID", ++hall}, {"NAME", text(name)}});
        // The eight tables lie in a grid of four per row, 120 apart: table 4 is at left 380, top
        // 20; table 5 at left 20, top 140. MYSTATUS repeats 0, 1, 2, so tables 1, 4 and 7 share
        // status 0.
        for (int t = 1; t <= 8; ++t) {
            insert(pos, QStringLiteral("RESTTABLES"),
                   {{"TABLENO", QString::number(t)},
                    {"LEFT_POS", 20 + ((t - 1) % 4) * 120},
                    {"TOP_POS", 20 + ((t - 1) / 4) * 120},
                    {"WIDTH", 80},
                    {"HEIGHT", 80},
                    {"MYSTATUS", (t - 1) % 3}});  // each of the three statuses
        }
        for (const UserSpec& u : users) insert(pos, QStringLiteral("USER_"), userFields(u, userColumns));
        int order = 0;
        for (const Item& it : kItems) insertItem(pos, it, ++order);
        insertBarcodes(pos);
        insertLists(pos);
        insert(pos, QStringLiteral("EXTCOMP"),
               {{"CODE", QStringLiteral("990001")},
                {"MYTYPE", QStringLiteral("ITEM")},
                {"COMPANY", QStringLiteral("Gift Card Company")}});
        // This goes through the till's GENITEMS generator, so it runs on the till's connection.
        insertPurchaseHistory(pos);
        // A posted bill of the day, for the till export.
        const QDate day = QDate::currentDate();
        // NET 8000 is the sum of the two lines below: kItems[0] at 3000 and kItems[1] at 5000, one
        // of each, with line IDs 1 and 2.
        insert(pos, QStringLiteral("INVOICE2"),
               {{"ID", QStringLiteral("SI1001")}, {"FDATE", day}, {"SITE", QStringLiteral("01")},
                {"NET", M("8000")}, {"USER_", QStringLiteral("Manager")}, {"YESNO", QStringLiteral("True")}});
        for (int line = 1; line <= 2; ++line)
            insert(pos, QStringLiteral("ITEMS2"),
                   {{"ID", line}, {"MID", QStringLiteral("SI1001")}, {"ITEM", text(kItems[line - 1].item)},
                    {"SITE", QStringLiteral("01")}, {"QTY", M("1")}, {"PRICE", M(kItems[line - 1].price)},
                    {"TOTAL", M(kItems[line - 1].price)}, {"FDATE", day}});
    });
    // The local copy of the item list and its descriptions that the
    // multi-price screen sells from, as a till import brings them; each
    // category's items in a colour of their own.
    data::writeLocalTable(pos.query(QStringLiteral("select * from STOCK order by ITEM")),
                          dir.filePath(QStringLiteral("stock.db")));
    data::writeLocalTable(pos.query(QStringLiteral("select * from DETDESCR order by ID")),
                          dir.filePath(QStringLiteral("detdescr.db")));
    pos.close();
    {
        // Colours are set by category text "1".."5"; category 6 and the add-on without a category
        // get no colour here.
        db::SqliteConnection c(dir.filePath(QStringLiteral("stock.db")));
        c.open();
        const std::pair<const char*, int> colours[] = {
            {"1", 13434828}, {"2", 16772300}, {"3", 13421823}, {"4", 13430015}, {"5", 16764108}};
        for (const auto& [category, colour] : colours)
            c.exec(QStringLiteral("update stock set OFRE = ? where CATEGORY = ?"), {colour, text(category)});
        c.close();
    }
    mkpath(dir.filePath(QStringLiteral("drive_d/data")));  // the export window's archive folder

    // The local copies.
    auto local = [&](const char* file, const std::function<void(db::Connection&)>& fill) {
        db::SqliteConnection c(dir.filePath(text(file)));
        if (!c.isOpen()) c.open();
        db::inTransaction(c, [&] { fill(c); });
        c.close();
    };
    local("user_.db", [&](db::Connection& c) {
        for (const UserSpec& u : users) insert(c, QStringLiteral("user_"), userFields(u, userColumns));
    });
    local("sub.db", [&](db::Connection& c) {
        for (const Account& a : kAccounts) insert(c, QStringLiteral("sub"), accountFields(a));
    });
    local("CONTACTLIST.db", [&](db::Connection& c) {
        for (const Contact& k : kContacts) insert(c, QStringLiteral("CONTACTLIST"), contactFields(k));
    });
    local("COMPANY.db", [&](db::Connection& c) { insert(c, QStringLiteral("COMPANY"), companyFields()); });
    local("itinfo.db", [&](db::Connection& c) {
        insert(c, QStringLiteral("itinfo"),
               {{"SID", QStringLiteral("1001")}, {"DESCR", QStringLiteral("A single shot of espresso")}});
    });
    // Besides 100 of each item at site "01", the first three drinks also have 24 at site "02".
    local("SITES.db", [&](db::Connection& c) {
        for (const Item& it : kItems) {
            insert(c, QStringLiteral("SITES"),
                   {{"ITEM", text(it.item)},
                    {"SITE", QStringLiteral("01")},
                    {"STTYPE", 1},
                    {"QTY", Money::fromInt(100)}});
        }
        // A second warehouse holds some drinks, for the stock list's sites.
        for (const char* item : {"2001", "2002", "2003"}) {
            insert(c, QStringLiteral("SITES"),
                   {{"ITEM", text(item)},
                    {"SITE", QStringLiteral("02")},
                    {"STTYPE", 1},
                    {"QTY", Money::fromInt(24)}});
        }
    });
    // The local formula row carries DESCR1, unlike the back office's ASSEMBLY row.
    local("formula.db",
          [&](db::Connection& c) { insert(c, QStringLiteral("formula"), formulaFields(true)); });
    local("cards.db", [&](db::Connection& c) {
        insert(c, QStringLiteral("cards"),
               {{"CARDNO", QStringLiteral("9001")},
                {"SID", QStringLiteral("4111001")},
                {"NAME", QStringLiteral("Nassar Trading")}});
    });
    // The folder, the database paths, the printed folder and the users are all returned; the
    // connections are already closed.
    return till;
}

}  // namespace demo
