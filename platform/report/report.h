#pragma once
// The report: one loaded template, its printer and copies, its own queries,
// and the prepared pages. The till keeps one (Trepmodule::frxReport1) and
// every printed document goes through it:
//
//   report::Report& r = repmodule->frxReport1;
//   r.loadFromFile("touchorder.fr3");          // a missing file: empty report
//   report::Query* q = r.findQuery("BDEtable1");
//   q->setFilter("myprn='KITCHEN'");
//   r.setPrinterName(settingOfTheStation);     // else the previous printer
//   r.prepareReport();
//   if (!q->isEmpty()) { report::PrintResult res = r.print(); ... }
//
// or in one call, r.printTemplate({...}) (see PrintRequest).

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/report/datasource.h"
#include "platform/report/printer.h"
#include "platform/report/render.h"
#include "platform/report/template.h"

namespace report {

// Datasets by name, as templates see them ("frxcurrfac"). Not owned.
class DatasetRegistry {
public:
    void add(const QString& name, DataSet* ds) { map_.insert(name.toLower(), ds); }
    void remove(const QString& name) { map_.remove(name.toLower()); }
    // Removes `ds` under whatever names it is registered.
    void removeAll(DataSet* ds);
    DataSet* find(const QString& name) const { return map_.value(name.toLower(), nullptr); }
    QStringList names() const { return map_.keys(); }

private:
    QHash<QString, DataSet*> map_;
};

// Where a template or picture named without a folder is found: the working
// folder, the program's own folder, then the "templates" folder beside the
// program. Names match without regard to case. "" when none has it.
QString locateReportFile(const QString& name);

// What the files of a template's document are named after (printed to a
// folder, exported): the report it prints. That is the template's own name
// without its extension, except where the till's historical file name says
// something else: "zreport.fr3" holds the X report.
QString documentNameOf(const QString& templateName);

class Report;

// A template's own query ("BDEtable1"). It runs when the report is prepared,
// or when asked whether it is empty, with the current values of its
// parameters; its filter narrows the rows.
class Query {
public:
    const QString& name() const { return def_.name; }
    const QueryDef& definition() const { return def_; }
    void setFilter(const QString& filter);
    const QString& filter() const { return filter_; }
    // Runs the query now. False, with error() set, when it cannot run.
    bool open();
    void close();
    bool isOpen() const { return bool(rows_); }
    // Opens the query when it is closed. A query that cannot run is empty.
    bool isEmpty();
    int recordCount();
    DataSet* dataset() { return rows_.get(); }
    const QString& error() const { return error_; }

private:
    friend class Report;
    Query(Report& owner, QueryDef def) : owner_(owner), def_(std::move(def)) {}
    Report& owner_;
    QueryDef def_;
    QString filter_;
    QString error_;
    std::unique_ptr<DataSet> rows_;
};

// One document to print, for Report::printTemplate():
//   PrintRequest("touchinv.fr3", pinvoice).withCopies(2)
//   PrintRequest("touchorder.fr3", station).withFilter("myprn='BAR'").whenRows()
//   PrintRequest("orderchef.fr3", chef).whenFileExists().whenRows()
struct PrintRequest {
    explicit PrintRequest(QString file, std::optional<QString> printerName = std::nullopt)
        : templateFile(std::move(file)), printer(std::move(printerName)) {}
    PrintRequest& withCopies(int n) {
        copies = n;
        return *this;
    }
    PrintRequest& withFilter(QString f) {
        filter = std::move(f);
        return *this;
    }
    PrintRequest& whenRows() {
        onlyWhenRows = true;
        return *this;
    }
    PrintRequest& whenFileExists() {
        requireFile = true;
        return *this;
    }

    QString templateFile;            // "touchinv.fr3"
    std::optional<QString> printer;  // set before printing; unset keeps the report's printer
    std::optional<int> copies;       // unset: as the template says
    QString filter;                  // filter of "BDEtable1" (station tickets)
    bool onlyWhenRows = false;       // print only when "BDEtable1" has rows
    bool requireFile = false;        // skip a missing template instead of printing it empty
};

struct PrintOutcome {
    enum class Status { Printed, Skipped, Failed };
    Status status = Status::Skipped;
    QString reason;  // why it was skipped or failed
    PrintResult result;
    bool printed() const { return status == Status::Printed; }
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // --- where data comes from -------------------------------------------
    void setDatasets(const DatasetRegistry* registry) { registry_ = registry; }
    const DatasetRegistry* datasets() const { return registry_; }
    void setQueryRunner(QueryRunner* runner) { runner_ = runner; }
    // How template and picture names are found (default: locateReportFile).
    void setFileLocator(std::function<QString(const QString&)> locate) { locate_ = std::move(locate); }
    QString locate(const QString& name) const;
    // Reads from the same datasets, runner and locator as `other`.
    void shareSourcesOf(const Report& other);

    // --- the template ------------------------------------------------------
    // Loads a template by name (or path). A missing file leaves an empty
    // report and gives false. The printer name stays as it was unless the
    // template names one; the copies become the template's.
    bool loadFromFile(const QString& fileName);
    void loadFromText(const QString& text, const QString& name = {});
    // Replaces the template's text, keeping its name and file (the designer).
    void setText(const QString& text);
    // Writes the template's text to `path` (its own file when empty).
    bool saveToFile(const QString& path = {}, QString* error = nullptr);
    void clear();
    const QString& templateName() const { return name_; }  // as asked, "touchinv.fr3"
    // The name its printed and exported files take: documentNameOf() the
    // template, "report" when it has none.
    QString documentName() const;
    const QString& filePath() const { return path_; }  // where it was read; "" when missing
    const QString& text() const { return text_; }
    const Template& definition() const { return tmpl_; }
    // The page the report is laid out on: the template's until the preview's
    // page setup changes it (until the next load). Changing it lays the
    // report out again when next asked.
    const PageSetup& pageSetup() const { return tmpl_.page; }
    void setPageSetup(const PageSetup& page);
    // The page the template itself names, whatever the page setup chose.
    const PageSetup& designPage() const { return design_; }
    // The template's problems and the last preparation's warnings.
    QStringList problems() const { return tmpl_.errors + warnings_; }

    Query* findQuery(const QString& name);

    // --- printing ----------------------------------------------------------
    // "Default" until a caller sets one; a template may name its own.
    const QString& printerName() const { return printer_; }
    // The printer the loaded template names; empty when it names none.
    const QString& templatePrinter() const { return tmpl_.printer; }
    void setPrinterName(const QString& name) { printer_ = name; }
    int copies() const { return copies_; }
    void setCopies(int n) { copies_ = std::max(1, n); }

    // Runs the queries and lays the pages out.
    void prepareReport();
    bool isPrepared() const { return prepared_.has_value(); }
    const PreparedReport& prepared();  // prepares when needed
    // The report laid out on its own page (designPage()) from the data of
    // the last preparation: what the exports of cells (workbook, CSV, plain
    // text) write, so that they hold the same cells whatever paper the
    // pages are set up on.
    PreparedReport preparedOnDesign();
    // Prints the prepared pages (preparing first when needed) on the
    // report's printer, without a dialog.
    PrintResult print();
    bool exportToPdf(const QString& file, QString* error = nullptr);

    // Load, set the printer and filter, prepare, print, as PrintRequest says.
    PrintOutcome printTemplate(const PrintRequest& request);

    // The last print's result, for callers that ignore it at the moment.
    const PrintResult& lastResult() const { return last_; }

private:
    friend class Query;
    DataSet* datasetByName(const QString& name);
    void resetQueries();

    const DatasetRegistry* registry_ = nullptr;
    QueryRunner* runner_ = nullptr;
    std::function<QString(const QString&)> locate_;
    QString name_, path_, text_;
    Template tmpl_;
    PageSetup design_;
    std::vector<std::unique_ptr<Query>> queries_;
    QString printer_ = QStringLiteral("Default");
    int copies_ = 1;
    std::optional<PreparedReport> prepared_;
    QStringList warnings_;
    PrintResult last_;
};

}  // namespace report
