/*
 * Sets up one report whose dataset registry holds an empty user dataset and adapters over the data
 * module's datasets, together with a query runner bound to that module. Both constructors register
 * frxUserDataSet1 and then attach; the default constructor attaches only when the global posmodule
 * exists. Adapters created here are owned in adapters_, keyed by lower-case name, while the
 * registry holds raw pointers to them. Replacing or unregistering a name therefore also releases
 * its owned adapter. The module also lists the folder printers named in the settings and gates the
 * designer on a user right.
 */
#include "ui/p_repmodule.h"

#include "data/configedit.h"
#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "platform/report/printer.h"
#include "platform/report/printtemps.h"
#include "ui/reportdata.h"
#include "ui/reportdesigner.h"

// Set by the first instance constructed and cleared only by that instance's destructor.
Trepmodule* repmodule = nullptr;

Trepmodule::Trepmodule(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("repmodule"));
    // The registry is handed to the report before anything is added to it.
    frxReport1.setDatasets(&registry_);
    registry_.add(QStringLiteral("frxUserDataSet1"), &frxUserDataSet1);
    if (posmodule) attach(*posmodule);
    if (!repmodule) repmodule = this;
}

Trepmodule::Trepmodule(Tposmodule& module, QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("repmodule"));
    frxReport1.setDatasets(&registry_);
    registry_.add(QStringLiteral("frxUserDataSet1"), &frxUserDataSet1);
    attach(module);
    if (!repmodule) repmodule = this;
}

Trepmodule::~Trepmodule() {
    if (repmodule == this) repmodule = nullptr;
}

void Trepmodule::attach(Tposmodule& module) {
    module_ = &module;
    // Each attach replaces the runner, and the report is pointed at the new runner.
    runner_ = std::make_unique<ui::PosQueryRunner>(module);
    frxReport1.setQueryRunner(runner_.get());
    registerDataset(QStringLiteral("frxcurrfac"), *module.CURRFAC);
    registerDataset(QStringLiteral("frxitems"), *module.items);
    registerDataset(QStringLiteral("frxinv"), *module.invoice);
    // false means this adapter never opens the user table itself.
    registerDataset(QStringLiteral("frxuser_"), *module.touser, false);
    registerDataset(QStringLiteral("frxconfigs"), *module.CONFIGS);
}

void Trepmodule::registerDataset(const QString& name, Dataset& ds, bool openWhenClosed) {
    // The registry gets the raw pointer before the adapter is moved into the map; the object
    // itself does not move, so the pointer stays valid. Reusing a name destroys the old adapter
    // only after the registry points at the new one.
    auto adapter = std::make_unique<ui::DatasetSource>(ds, openWhenClosed);
    registry_.add(name, adapter.get());
    adapters_[name.toLower()] = std::move(adapter);
}

void Trepmodule::registerDataset(const QString& name, report::DataSet* ds) {
    // Any owned adapter under this name is released, so the caller's dataset, which is not owned,
    // takes the name.
    adapters_.erase(name.toLower());
    registry_.add(name, ds);
}

void Trepmodule::unregisterDataset(const QString& name) {
    registry_.remove(name);
    adapters_.erase(name.toLower());
}

QStringList Trepmodule::settingsPrinters() const {
    QStringList folders;
    Dataset* configs = module_ ? module_->CONFIGS : nullptr;
    // Returns an empty list when there is no module, or when the settings dataset is inactive or
    // empty.
    if (!configs || !configs->isActive() || configs->isEmpty()) return folders;
    for (const configedit::Printer& p : configedit::printers()) {
        const Field* f = configs->findField(p.column);
        const QString name = f ? f->asString().trimmed() : QString();
        // The columns are read in configedit::printers order. Blank and non-folder names are
        // skipped, and two columns naming the same folder give one entry.
        if (report::isFolderPrinter(name) && !folders.contains(name)) folders << name;
    }
    return folders;
}

void Trepmodule::removeStalePrintTemps() const {
    for (const QString& name : settingsPrinters()) report::removeStalePrintTemps(report::printerFolder(name));
}

void Trepmodule::design(QWidget* parent) {
    ui::ReportDesigner designer(frxReport1, parent);
    designer.exec();
}

void Trepmodule::designIfAllowed(QWidget* parent) {
    // Allowed only when a module and a user table exist and UDESIGN reads yes for the user.
    const bool allowed = module_ && module_->touser &&
                         users::hasRight(*module_->touser, QStringLiteral("UDESIGN"), users::Reading::YesNo);
    if (!allowed) {
        ui::dialogs().message(QStringLiteral("You dont Have permission!!!"));
        return;
    }
    design(parent);
}
