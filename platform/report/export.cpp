/*
 * Writes a prepared report to files in the chosen format, choosing file names and extensions.
 * exportReport() gives the name the format's suffix, then dispatches. The text formats go through
 * saveBytes(), and PDF and the workbook go to their own writers. Pictures go to writePictures(),
 * with the names from exportFiles() and one image per page rendered by pageImage(). The
 * ExportResult carries the error of the first failure and the files written.
 */
#include "platform/report/export.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "platform/report/printer.h"

namespace report {

namespace {

constexpr double kPictureDpi = 150;

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed write
// leaves any old file as it was.
bool saveBytes(const QString& file, const QByteArray& bytes, QString* error) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

bool savePicture(const QImage& image, const QString& file, QString* error) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

// files needs one name per page, as exportFiles() gives. At the first failure the result lists the
// pictures already written and stays not ok.
ExportResult writePictures(const PreparedReport& report, const QStringList& files) {
    ExportResult r;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (!savePicture(pageImage(report.pages[i], kPictureDpi), files[qsizetype(i)], &r.error)) return r;
        r.files << files[qsizetype(i)];
    }
    r.ok = true;
    return r;
}

}  // namespace

bool exportsCells(ExportFormat format) {
    return format == ExportFormat::Xlsx || format == ExportFormat::Csv || format == ExportFormat::Text;
}

const std::vector<ExportFormatInfo>& exportFormats() {
    static const std::vector<ExportFormatInfo> list = {
        {ExportFormat::Pdf, QStringLiteral("PDF file"), QStringLiteral("pdf"),
         QStringLiteral("PDF files (*.pdf)")},
        {ExportFormat::Html, QStringLiteral("HTML page"), QStringLiteral("html"),
         QStringLiteral("HTML pages (*.html)")},
        {ExportFormat::Xlsx, QStringLiteral("Excel workbook (.xlsx)"), QStringLiteral("xlsx"),
         QStringLiteral("Excel workbooks (*.xlsx)")},
        {ExportFormat::Csv, QStringLiteral("CSV file (;)"), QStringLiteral("csv"),
         QStringLiteral("CSV files (*.csv)")},
        {ExportFormat::Text, QStringLiteral("Text file"), QStringLiteral("txt"),
         QStringLiteral("Text files (*.txt)")},
        {ExportFormat::Png, QStringLiteral("Pictures (PNG, one per page)"), QStringLiteral("png"),
         QStringLiteral("PNG pictures (*.png)")},
    };
    return list;
}

const ExportFormatInfo& exportFormatInfo(ExportFormat format) {
    for (const ExportFormatInfo& f : exportFormats())
        if (f.format == format) return f;
    // Every value of the enum is in the list, so this fallback to the first entry (PDF) only
    // guards the return.
    return exportFormats().front();
}

QString withExportSuffix(const QString& file, ExportFormat format) {
    const QString suffix = exportFormatInfo(format).suffix;
    // For example, "sales.PDF" stays as it is for PDF, while "sales.txt" becomes "sales.txt.pdf".
    if (QFileInfo(file).suffix().compare(suffix, Qt::CaseInsensitive) == 0) return file;
    return file + u'.' + suffix;
}

QStringList exportFiles(const PreparedReport& report, ExportFormat format, const QString& fileName) {
    if (report.isEmpty()) return {};
    const QString file = withExportSuffix(fileName, format);
    if (format != ExportFormat::Png || report.pages.size() == 1) return {file};
    const QFileInfo info(file);
    QStringList files;
    // completeBaseName() drops only the last suffix, so "/tmp/sales.png" with three pages gives
    // /tmp/sales-1.png to /tmp/sales-3.png.
    for (size_t i = 0; i < report.pages.size(); ++i)
        files << info.dir().filePath(
            QStringLiteral("%1-%2.png").arg(info.completeBaseName(), QString::number(i + 1)));
    return files;
}

QImage pageImage(const PreparedPage& page, double dotsPerInch) {
    const double dotsPerMm = dotsPerInch / 25.4;
    // For example, an 80 mm page at 150 dpi has 5.906 dots per mm, so it is ceil(472.4) = 473
    // pixels wide; each side is at least 1 pixel.
    QImage image(std::max(1, int(std::ceil(page.width * dotsPerMm))),
                 std::max(1, int(std::ceil(page.height * dotsPerMm))), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The resolution is stored in the image, for instance 5906 dots per metre at 150 dpi.
    const int dotsPerMeter = int(std::lround(dotsPerMm * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter p(&image);
    paintPage(p, page, dotsPerMm);
    return image;
}

ExportResult exportReport(const PreparedReport& report, ExportFormat format, const QString& fileName,
                          const QString& title) {
    ExportResult r;
    if (report.isEmpty()) {
        r.error = QStringLiteral("the report has no pages");
        return r;
    }
    const QString file = withExportSuffix(fileName, format);
    switch (format) {
        case ExportFormat::Pdf:
            r.ok = writePdf(report, file, title, &r.error);
            break;
        case ExportFormat::Html:
            r.ok = saveBytes(file, htmlText(report, title), &r.error);
            break;
        case ExportFormat::Xlsx:
            r.ok = writeXlsx(report, file, &r.error);
            break;
        case ExportFormat::Csv:
            r.ok = saveBytes(file, csvText(report), &r.error);
            break;
        case ExportFormat::Text:
            r.ok = saveBytes(file, plainText(report).toUtf8(), &r.error);
            break;
        case ExportFormat::Png:
            // Pictures return their own result, whose files list grows as each page is saved.
            return writePictures(report, exportFiles(report, format, file));
    }
    if (r.ok) r.files << file;
    return r;
}

}  // namespace report
