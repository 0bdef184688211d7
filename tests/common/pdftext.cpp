/*
 * Wraps the pdftotext and pdftoppm programs as child processes, each given 30 s; a timeout or
 * nonzero exit becomes an empty string or false.
 */
#include "pdftext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

QStringList pdfFiles(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    // QDir::Name sorts the files by name, so the list follows the order of their names.
    for (const QString& f : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        out << dir.filePath(f);
    return out;
}

bool pdfToPng(const QString& pdf, const QString& png, int dpi) {
    // With -singlefile, pdftoppm writes stem.png without a page suffix, so the stem drops the
    // extension: out/page.png becomes out/page, and out/page.png is then checked.
    const QString stem = QFileInfo(png).absolutePath() + u'/' + QFileInfo(png).completeBaseName();
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-singlefile"), pdf, stem});
    return p.waitForFinished(30000) && p.exitCode() == 0 && QFile::exists(stem + QStringLiteral(".png"));
}
