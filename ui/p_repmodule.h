#pragma once
// The report module: the one report every printed document goes through
// (frxReport1), the datasets templates read, the runner of the templates' own
// queries on the till's databases, and the designer.
//
// Templates read the data module's datasets under these names:
//   frxcurrfac  the bills query CURRFAC (its current row is the bill)
//   frxitems    the lines of the current bill
//   frxinv      the day header
//   frxuser_    the user table (the current user's row; never opened here)
//   frxconfigs  the settings row
// Windows add their own (registerDataset) while they are open.

#include <QObject>
#include <QString>
#include <map>
#include <memory>

#include "platform/report/report.h"

class Dataset;
class Tposmodule;
class QWidget;
namespace ui {
class DatasetSource;
class PosQueryRunner;
}  // namespace ui

class Trepmodule : public QObject {
    Q_OBJECT
public:
    // Takes the program's data module (the global posmodule) when there is one.
    explicit Trepmodule(QObject* parent = nullptr);
    explicit Trepmodule(Tposmodule& module, QObject* parent = nullptr);
    ~Trepmodule() override;

    // The report component: printer "Default" until a caller sets one.
    report::Report frxReport1;
    // An empty user dataset under the name "frxUserDataSet1".
    report::MemoryDataSet frxUserDataSet1{QStringList{}};

    // Adds a dataset under `name` for templates (replacing an earlier one).
    void registerDataset(const QString& name, Dataset& ds, bool openWhenClosed = true);
    void registerDataset(const QString& name, report::DataSet* ds);  // not owned
    void unregisterDataset(const QString& name);
    report::DataSet* findDataset(const QString& name) const { return registry_.find(name); }
    const report::DatasetRegistry& datasets() const { return registry_; }

    // The printers the settings name that are folders (PINVOICE, ORDERCHEF,
    // the stations' columns), in the settings' order: the preview's
    // "Print..." offers them beside the CUPS queues.
    QStringList settingsPrinters() const;
    // Removes from those folders what prints killed midway left there (run
    // at start-up; each print into a folder also does it first).
    void removeStalePrintTemps() const;

    // The designer on the report loaded in frxReport1, modal. An empty report
    // opens when none is loaded.
    void design(QWidget* parent = nullptr);
    // The same for the "Design" menu and its hot key: only for a user whose
    // UDESIGN reads yes; otherwise "You dont Have permission!!!".
    void designIfAllowed(QWidget* parent = nullptr);

private:
    void attach(Tposmodule& module);

    Tposmodule* module_ = nullptr;
    report::DatasetRegistry registry_;
    std::map<QString, std::unique_ptr<ui::DatasetSource>> adapters_;  // by lower-case name
    std::unique_ptr<ui::PosQueryRunner> runner_;
};

extern Trepmodule* repmodule;
