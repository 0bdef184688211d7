/*
 * Implements the report's life cycle: finding a template file by name, loading it into a Template
 * with one Query per query definition, running those queries, laying the pages out and handing
 * them to printing or PDF export. Queries belong to the Report and reach its runner and dataset
 * registry through their owner. Any change that alters the data or the page (a new filter, a new
 * page setup, a reload) drops the cached PreparedReport, and prepared() rebuilds it on the next
 * request. printTemplate chains load, printer, copies, filter, prepare and print in that order.
 */
#include "platform/report/report.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include "platform/paths.h"

namespace report {

namespace {

// `name` may contain subfolders: the exact path is tried first, then the folder that the joined
// path ends in is scanned for a file name equal to it apart from case. For example, "Touchinv.FR3"
// matches "touchinv.fr3" there.
QString findIn(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return QString();
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    const QFileInfo wanted(exact);
    const QDir parent = wanted.dir();
    if (!parent.exists()) return QString();
    for (const QString& entry : parent.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0) return parent.filePath(entry);
    return QString();
}

// Parameters of a query take the values of the datasets' current rows.
class ParamContext : public EvalContext {
public:
    // Parameters are evaluated with no current row: row() gives -1 and setRow() is ignored.
    explicit ParamContext(std::function<DataSet*(const QString&)> find) : find_(std::move(find)) {}
    DataSet* dataset(const QString& name) override { return find_(name); }
    int row(DataSet*) const override { return -1; }
    void setRow(DataSet*, int) override {}
    // DATE, TIME and NOW are read from the clock on each call; any other name gives an empty
    // Value.
    Value variable(const QString& name) override {
        const QDateTime now = QDateTime::currentDateTime();
        if (name == QLatin1String("DATE")) return Value(now.date());
        if (name == QLatin1String("TIME")) return Value(now.time());
        if (name == QLatin1String("NOW")) return Value(now);
        return Value();
    }
    void warn(const QString& text) override {
        // Repeated warnings are kept only once.
        if (!warnings.contains(text)) warnings << text;
    }
    QStringList warnings;

private:
    std::function<DataSet*(const QString&)> find_;
};

}  // namespace

void DatasetRegistry::removeAll(DataSet* ds) {
    // erase() returns the next entry, so the loop advances only when nothing was removed.
    for (auto it = map_.begin(); it != map_.end();) {
        if (it.value() == ds)
            it = map_.erase(it);
        else
            ++it;
    }
}

QString locateReportFile(const QString& name) {
    if (name.trimmed().isEmpty()) return QString();
    // Names containing backslashes go through platform::mapLocalPath before any lookup.
    const QString mapped = name.contains(u'\\') ? platform::mapLocalPath(name) : name;
    if (QFileInfo(mapped).isAbsolute()) {
        if (QFileInfo(mapped).isFile()) return mapped;
        return findIn(QFileInfo(mapped).path(), QFileInfo(mapped).fileName());
    }
    // Folders are searched in order and the first match wins; a match is returned as an absolute
    // path.
    QStringList folders{platform::workingFolder()};
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        folders << app << QDir(app).filePath(QStringLiteral("templates"));
    }
    for (const QString& folder : folders) {
        const QString found = findIn(folder, mapped);
        if (!found.isEmpty()) return QFileInfo(found).absoluteFilePath();
    }
    return QString();
}

QString documentNameOf(const QString& templateName) {
    // Backslashes become slashes so that QFileInfo splits Windows-style paths on every platform:
    // "C:\rep\touchinv.fr3" gives "touchinv".
    const QString base = QFileInfo(QString(templateName).replace(u'\\', u'/')).completeBaseName();
    if (base.compare(QLatin1String("zreport"), Qt::CaseInsensitive) == 0) return QStringLiteral("xreport");
    return base;
}

// ---------------------------------------------------------------------------

void Query::setFilter(const QString& filter) {
    // Setting the same filter again keeps the open rows and the prepared pages.
    if (filter == filter_) return;
    filter_ = filter;
    close();
    // The rows are closed and the prepared pages dropped, so the next preparation runs the query
    // again with the new filter.
    owner_.prepared_.reset();
}

bool Query::open() {
    rows_.reset();
    error_.clear();
    if (!owner_.runner_) {
        error_ = QStringLiteral("%1: no database to run the query on").arg(def_.name);
        return false;
    }
    ParamContext ctx(
        [this](const QString& n) { return owner_.registry_ ? owner_.registry_->find(n) : nullptr; });
    QList<std::pair<QString, Value>> values;
    for (const auto& [param, expr] : def_.params) {
        QString err;
        auto e = Expression::parse(expr, &err);
        // An expression that fails to parse still passes its parameter, with an empty Value, so
        // the query runs anyway and the parse error is reported as a warning.
        values.append({param, e ? e->evaluate(ctx) : Value()});
        if (!e) ctx.warnings << err;
    }
    QString error;
    rows_ = owner_.runner_->run(def_, values, filter_, &error);
    if (!rows_) {
        error_ = QStringLiteral("%1: %2").arg(def_.name, error);
        return false;
    }
    // A query that ran can still carry an error() made of its parameter warnings, even though
    // open() returns true.
    if (!ctx.warnings.isEmpty()) error_ = ctx.warnings.join(QStringLiteral("; "));
    return true;
}

void Query::close() {
    rows_.reset();
}

bool Query::isEmpty() {
    // The query is opened on demand. One that cannot open counts as empty, and its error() tells
    // why.
    if (!rows_ && !open()) return true;
    return rows_->rowCount() == 0;
}

int Query::recordCount() {
    if (!rows_ && !open()) return 0;
    return rows_->rowCount();
}

// ---------------------------------------------------------------------------

Report::Report() {
    tmpl_ = Template::empty();
    design_ = tmpl_.page;
}

Report::~Report() = default;

QString Report::locate(const QString& name) const {
    return locate_ ? locate_(name) : locateReportFile(name);
}

void Report::shareSourcesOf(const Report& other) {
    registry_ = other.registry_;
    runner_ = other.runner_;
    locate_ = other.locate_;
}

void Report::setText(const QString& text) {
    // loadFromText clears path_, so the file path is saved before the call and put back after it.
    const QString name = name_, path = path_;
    loadFromText(text, name);
    path_ = path;
}

bool Report::saveToFile(const QString& path, QString* error) {
    const QString target = path.isEmpty() ? path_ : path;
    if (target.isEmpty()) {
        if (error) *error = QStringLiteral("no file name");
        return false;
    }
    QSaveFile f(target);
    // QSaveFile writes to a temporary file, and only commit() replaces the target, so a failed
    // write leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(text_.toUtf8()) < 0 || !f.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(target, f.errorString());
        return false;
    }
    path_ = QFileInfo(target).absoluteFilePath();
    if (name_.isEmpty()) name_ = QFileInfo(target).fileName();
    return true;
}

void Report::resetQueries() {
    queries_.clear();
    // Destroys the previous Query objects, so pointers from an earlier findQuery() stop being
    // valid.
    for (const QueryDef& d : tmpl_.queries) queries_.push_back(std::unique_ptr<Query>(new Query(*this, d)));
}

bool Report::loadFromFile(const QString& fileName) {
    name_ = fileName;
    path_ = locate(fileName);
    QString text;
    bool ok = false;
    if (!path_.isEmpty()) {
        QFile f(path_);
        if (f.open(QIODevice::ReadOnly)) {
            text = QString::fromUtf8(f.readAll());
            ok = true;
        }
    }
    // When the file is missing or unreadable, the empty text gives an empty template, and the path
    // stays empty.
    if (!ok) path_.clear();
    const QString name = name_, path = path_;
    loadFromText(text, name);
    path_ = path;
    return ok;
}

void Report::loadFromText(const QString& text, const QString& name) {
    name_ = name;
    path_.clear();
    text_ = text;
    tmpl_ = Template::parse(text);
    design_ = tmpl_.page;
    // An earlier printer name survives a template that names none; the copies, by contrast, always
    // follow the template.
    if (!tmpl_.printer.isEmpty()) printer_ = tmpl_.printer;
    copies_ = tmpl_.copies;
    warnings_.clear();
    prepared_.reset();
    resetQueries();
}

void Report::setPageSetup(const PageSetup& page) {
    tmpl_.page = page;
    prepared_.reset();
}

void Report::clear() {
    loadFromText(QString());
}

Query* Report::findQuery(const QString& name) {
    // Names compare without case, and the first match wins.
    for (auto& q : queries_)
        if (q->name().compare(name, Qt::CaseInsensitive) == 0) return q.get();
    return nullptr;
}

DataSet* Report::datasetByName(const QString& name) {
    Query* q = findQuery(name);
    // The rows of an open query of the template take precedence over a registered dataset of the
    // same name.
    if (q && q->dataset()) return q->dataset();
    return registry_ ? registry_->find(name) : nullptr;
}

void Report::prepareReport() {
    warnings_.clear();
    // Every preparation runs every query again, and each failure adds one warning.
    for (auto& q : queries_) {
        if (!q->open()) warnings_ << q->error();
    }
    RenderSources src;
    src.dataset = [this](const QString& n) { return datasetByName(n); };
    src.locateFile = [this](const QString& n) { return locate(n); };
    prepared_ = layoutReport(tmpl_, src, warnings_);
}

const PreparedReport& Report::prepared() {
    if (!prepared_) prepareReport();
    return *prepared_;
}

PreparedReport Report::preparedOnDesign() {
    const PreparedReport& onPaper = prepared();  // runs the queries when needed
    const PageSetup& paper = tmpl_.page;
    // When the page setup still matches the design, the cached preparation is returned as a copy
    // without being laid out again.
    if (paper.width == design_.width && paper.height == design_.height && paper.left == design_.left &&
        paper.top == design_.top && paper.right == design_.right && paper.bottom == design_.bottom)
        return onPaper;
    Template own = tmpl_;
    own.page = design_;
    RenderSources src;
    src.dataset = [this](const QString& n) { return datasetByName(n); };
    src.locateFile = [this](const QString& n) { return locate(n); };
    QStringList again;  // the preparation on paper has told them
    // This reads the rows already opened by prepared() and does not run the queries again.
    return layoutReport(own, src, again);
}

QString Report::documentName() const {
    const QString doc = documentNameOf(name_);
    return doc.isEmpty() ? QStringLiteral("report") : doc;
}

PrintResult Report::print() {
    last_ = printReport(prepared(), printer_, copies_, documentName());
    return last_;
}

bool Report::exportToPdf(const QString& file, QString* error) {
    const PreparedReport& r = prepared();
    // An empty report is refused, so no empty PDF file is written.
    if (r.isEmpty()) {
        if (error) *error = QStringLiteral("the report is empty");
        return false;
    }
    return writePdf(r, file, documentName(), error);
}

PrintOutcome Report::printTemplate(const PrintRequest& request) {
    PrintOutcome out;
    // Loading replaces any filter, so the filter has to be set after this call and before
    // preparing.
    const bool found = loadFromFile(request.templateFile);
    if (!found && request.requireFile) {
        out.reason = QStringLiteral("File No Exist : %1").arg(request.templateFile);
        return out;
    }
    if (request.printer) setPrinterName(*request.printer);
    if (request.copies) setCopies(*request.copies);
    Query* q = findQuery(QStringLiteral("BDEtable1"));
    if (!request.filter.isEmpty()) {
        if (!q) {
            out.reason = QStringLiteral("%1 has no query BDEtable1").arg(request.templateFile);
            return out;
        }
        q->setFilter(request.filter);
    }
    prepareReport();
    // The row check follows prepareReport, so isEmpty() looks at the rows that were just opened
    // instead of running the query again.
    if (request.onlyWhenRows) {
        if (!q) {
            out.reason = QStringLiteral("%1 has no query BDEtable1").arg(request.templateFile);
            return out;
        }
        if (q->isEmpty()) {
            out.reason = q->error().isEmpty() ? QStringLiteral("nothing to print") : q->error();
            return out;
        }
    }
    // Only a printer failure gives Failed; every early return above leaves the default status,
    // Skipped.
    out.result = print();
    out.status = out.result.ok ? PrintOutcome::Status::Printed : PrintOutcome::Status::Failed;
    out.reason = out.result.error;
    return out;
}

}  // namespace report
