#include "platform/report/printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "platform/filemodes.h"
#include "platform/paths.h"
#include "platform/report/printtemps.h"

namespace report {

namespace {

QPageSize pageSizeOf(const PreparedPage& p) {
    return QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// Paints the report as a PDF into `out`.
bool paintPdf(const PreparedReport& report, QIODevice& out, const QString& file, const QString& title,
              QString* error) {
    QPdfWriter writer(&out);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Till"));
    writer.setResolution(600);
    writer.setPageSize(pageSizeOf(report.pages.front()));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(&writer)) {
        if (error) *error = QStringLiteral("cannot write %1").arg(file);
        return false;
    }
    const double dotsPerMm = writer.resolution() / 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSizeOf(report.pages[i]));
            writer.newPage();
        }
        paintPage(p, report.pages[i], dotsPerMm);
    }
    if (!p.end()) {
        if (error) *error = QStringLiteral("cannot finish %1").arg(file);
        return false;
    }
    if (out.size() == 0) {
        if (error) *error = QStringLiteral("nothing was written to %1").arg(file);
        return false;
    }
    return true;
}

// Gives the finished file `temp` a new name <stem>-<stamp>-<n>.pdf in
// `folder`, never taking the name of a file that is there: the name appears
// only with the whole PDF behind it.
QString publishFile(const QString& temp, const QString& folder, const QString& stem, QString* error) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = stem.isEmpty() ? QStringLiteral("report") : stem;
    const QByteArray from = QFile::encodeName(temp);
    for (int n = 1; n < 100000; ++n) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1-%2-%3.pdf").arg(base, stamp).arg(n));
        const QByteArray to = QFile::encodeName(path);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return path;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) break;
        // A file system without the no-replace rename: a new hard link
        // fails just as well on a name that is taken.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return path;
        }
        if (errno == EEXIST) continue;
        break;
    }
    if (error)
        *error =
            errno == EEXIST ? QStringLiteral("no free file name") : QString::fromLocal8Bit(strerror(errno));
    return QString();
}

PrintResult printToFolder(const PreparedReport& report, const QString& name, int copies, const QString& doc) {
    PrintResult r;
    r.printer = name;
    const QString folder = printerFolder(name);
    if (!platform::makeTillFolder(folder)) {
        r.error = QStringLiteral("Printer %1: cannot create the folder %2").arg(name, folder);
        return r;
    }
    // What prints killed midway left here goes first.
    removeStalePrintTemps(folder);
    for (int c = 0; c < copies; ++c) {
        // Written under a hidden temporary name first, so that a till killed
        // while printing leaves no cut PDF under a printed name. The file is
        // locked until it has its printed name: no till takes it for stale.
        QTemporaryFile temp(QDir(folder).filePath(printTempPattern()));
        if (!temp.open()) {
            r.error =
                QStringLiteral("Printer %1: cannot write in %2: %3").arg(name, folder, temp.errorString());
            return r;
        }
        if (!holdPrintTemp(temp.handle()))
            qWarning("printer %s: cannot lock %s", qPrintable(name), qPrintable(temp.fileName()));
        // The till's user and group read what it prints (a temporary file
        // starts closed to the group).
        if (::fchmod(temp.handle(), platform::kTillFileMode) != 0)
            qWarning("printer %s: cannot set the mode of %s", qPrintable(name), qPrintable(temp.fileName()));
        QString error;
        if (!paintPdf(report, temp, temp.fileName(), doc, &error) || !temp.flush()) {
            r.error =
                QStringLiteral("Printer %1: %2").arg(name, error.isEmpty() ? temp.errorString() : error);
            return r;
        }
        const QString file = publishFile(temp.fileName(), folder, doc, &error);
        if (file.isEmpty()) {
            r.error = QStringLiteral("Printer %1: cannot write in %2: %3").arg(name, folder, error);
            return r;
        }
        temp.setAutoRemove(false);  // it has its printed name now
        temp.close();
        r.files << file;
    }
    r.ok = true;
    return r;
}

PrintResult printToCups(const PreparedReport& report, const QString& name, int copies, const QString& doc) {
    PrintResult r;
    r.printer = name;
    const QString system = systemPrinterName(name);
    if (system.isEmpty()) {
        r.error =
            QStringLiteral("Printer %1: no default printer is set up").arg(name.isEmpty() ? "Default" : name);
        return r;
    }
    const QByteArray queue = system.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest) {
        r.error = QStringLiteral("Printer %1 not found").arg(system);
        return r;
    }
    cupsFreeDests(1, dest);

    // The job goes to CUPS as a PDF, as Qt would send it, but through libcups
    // so that the job's acceptance is known: a queue that refuses jobs
    // answers with no job at all, which Qt does not report.
    QTemporaryDir spool;
    if (!spool.isValid()) {
        r.error = QStringLiteral("Printer %1: no temporary folder for the job: %2")
                      .arg(system, spool.errorString());
        return r;
    }
    const QString pdf = spool.filePath(QStringLiteral("job.pdf"));
    QString error;
    if (!writePdf(report, pdf, doc, &error)) {
        r.error = QStringLiteral("Printer %1: %2").arg(system, error);
        return r;
    }
    cups_option_t* options = nullptr;
    int optionCount = 0;
    const QByteArray media = pageSizeOf(report.pages.front()).key().toUtf8();
    optionCount = cupsAddOption("media", media.constData(), optionCount, &options);
    const QByteArray copyCount = QByteArray::number(copies);
    if (copies > 1) optionCount = cupsAddOption("copies", copyCount.constData(), optionCount, &options);
    const QByteArray title = (doc.isEmpty() ? QStringLiteral("report") : doc).toUtf8();
    const int job = cupsPrintFile(queue.constData(), QFile::encodeName(pdf).constData(), title.constData(),
                                  optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (job <= 0) {
        r.error = QStringLiteral("Printer %1 did not take the job: %2")
                      .arg(system, QString::fromUtf8(cupsLastErrorString()));
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace

QStringList installedPrinters() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance) names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(count, dests);
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    return names;
}

PrinterChoices printerChoices(const QStringList& queues, const QStringList& settingsPrinters,
                              const QString& reportPrinter, const QString& defaultQueue) {
    PrinterChoices c;
    c.names = queues;
    // CUPS queue names ignore case; folders are paths and do not.
    const auto indexOf = [&c](const QString& name) {
        for (int i = 0; i < c.names.size(); ++i)
            if (c.names[i].compare(name, isFolderPrinter(name) ? Qt::CaseSensitive : Qt::CaseInsensitive) ==
                0)
                return i;
        return -1;
    };
    QString own = reportPrinter.trimmed();
    if (own.isEmpty() || own.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) own = defaultQueue;
    QStringList folders = settingsPrinters;
    folders << own;
    for (const QString& p : folders) {
        const QString name = p.trimmed();
        if (isFolderPrinter(name) && indexOf(name) < 0) c.names << name;
    }
    c.current = own.isEmpty() ? -1 : indexOf(own);
    return c;
}

bool isFolderPrinter(const QString& name) {
    return name.contains(u'/') || name.contains(u'\\');
}

QString printerFolder(const QString& name) {
    return platform::mapLocalPath(name.trimmed());
}

QString systemPrinterName(const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty() || n.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        return QPrinterInfo::defaultPrinterName();
    return n;
}

PrintResult printReport(const PreparedReport& report, const QString& printerName, int copies,
                        const QString& documentName) {
    if (report.isEmpty()) {
        PrintResult r;
        r.ok = true;
        r.printer = printerName;
        return r;
    }
    copies = std::max(copies, 1);
    if (isFolderPrinter(printerName)) return printToFolder(report, printerName, copies, documentName);
    return printToCups(report, printerName, copies, documentName);
}

bool writePdf(const PreparedReport& report, const QString& file, const QString& title, QString* error) {
    if (report.isEmpty()) {
        if (error) *error = QStringLiteral("the report has no pages");
        return false;
    }
    // The file takes its name only when it is whole (an old file of that
    // name stays until then).
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(file, out.errorString());
        return false;
    }
    if (!paintPdf(report, out, file, title, error)) return false;
    if (!out.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

}  // namespace report
