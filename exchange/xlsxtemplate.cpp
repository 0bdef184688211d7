#include "exchange/xlsxtemplate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace xlsx {

namespace {

// What a template may hold, counted as it is read; what the file says of its own sizes is
// never believed.
constexpr qint64 kMaxArchiveBytes = 16 << 20;  // the file itself
constexpr qint64 kMaxPartBytes = 16 << 20;     // one part, unpacked
constexpr qint64 kMaxEntries = 10000;          // parts in the archive
constexpr int kMaxColumns = 16384;             // the sheet format's own
constexpr int kMaxRows = 1048576;              // the sheet format's own
constexpr int kMaxCellText = 32767;            // the sheet format's own, in characters
constexpr int kMaxCells = 100000;              // a layout's, with room to spare
constexpr int kMaxDepth = 64;                  // elements inside elements
constexpr int kMaxAttributes = 256;            // on one element
constexpr int kMaxAttributeText = 32767;       // an attribute's value, in characters
constexpr int kMaxColumnRanges = 16384;        // <col> elements, at most one per column

// 16384 -> "16,384".
QString number(qint64 n) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(n);
}

[[noreturn]] void refuse(const QString& why) {
    throw std::runtime_error(why.toStdString());
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString zipError(zip_error_t* e) {
    return QString::fromUtf8(zip_error_strerror(e));
}

// A file descriptor, closed when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The parts of a zip archive on disk, through libzip.
class Zip {
public:
    explicit Zip(const QString& path) {
        // Only a regular file: a pipe would wait for a writer for ever and a device such as
        // /dev/zero never ends. Looked at before opening, and again on what was opened (the
        // name may point elsewhere by then); the opening itself does not wait.
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0) refuse(systemError(errno));
        if (!S_ISREG(st.st_mode)) refuse(QStringLiteral("%1 is not a regular file").arg(path));
        Descriptor file;
        file.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file.fd < 0) refuse(systemError(errno));
        if (::fstat(file.fd, &st) != 0) refuse(systemError(errno));
        if (!S_ISREG(st.st_mode)) refuse(QStringLiteral("%1 is not a regular file").arg(path));
        if (st.st_size > kMaxArchiveBytes)
            refuse(QStringLiteral("the file is larger than %1 MB, more than a template may be")
                       .arg(kMaxArchiveBytes >> 20));
        // With libzip's consistency check: every entry's local header must agree with the
        // directory, and no two parts may share a name.
        int code = 0;
        zip_.reset(zip_fdopen(file.fd, ZIP_RDONLY | ZIP_CHECKCONS, &code));
        if (!zip_) refuse(openError(file.fd, code));
        file.fd = -1;  // the archive has it now (it is left alone where the opening fails)
        if (zip_get_num_entries(zip_.get(), 0) > kMaxEntries)
            refuse(QStringLiteral("the zip archive holds more than %1 parts").arg(number(kMaxEntries)));
    }
    bool has(const QString& name) const {
        return zip_name_locate(zip_.get(), name.toUtf8().constData(), 0) >= 0;
    }

    // The part unpacked; refused once it grows past kMaxPartBytes, whatever its entry claims,
    // and refused as damaged where it does not hold the size its entry claims.
    QByteArray read(const QString& name) const {
        const QByteArray entry = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip_.get(), entry.constData(), 0, &st) != 0)
            refuse(QStringLiteral("the workbook has no part %1").arg(name));
        const bool claimsSize = st.valid & ZIP_STAT_SIZE;
        zip_file_t* f = zip_fopen(zip_.get(), entry.constData(), 0);
        if (!f)
            refuse(QStringLiteral("the workbook part %1 cannot be read: %2")
                       .arg(name, zipError(zip_get_error(zip_.get()))));
        auto damaged = [&](const QString& why) {
            zip_fclose(f);
            refuse(QStringLiteral("the workbook part %1 is damaged: %2").arg(name, why));
        };
        QByteArray out;
        char chunk[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(f, chunk, sizeof chunk);
            if (n < 0) damaged(zipError(zip_file_get_error(f)));
            if (n == 0) break;
            if (out.size() + n > kMaxPartBytes) {
                zip_fclose(f);
                refuse(QStringLiteral("the workbook part %1 unpacks to more than %2 MB, the most a "
                                      "template's part may hold")
                           .arg(name)
                           .arg(kMaxPartBytes >> 20));
            }
            if (claimsSize && zip_uint64_t(out.size() + n) > st.size)
                damaged(QStringLiteral("it holds more than the %1 bytes its entry claims")
                            .arg(number(qint64(st.size))));
            out.append(chunk, qsizetype(n));
        }
        if (claimsSize && zip_uint64_t(out.size()) != st.size)
            damaged(QStringLiteral("it holds %1 bytes where its entry claims %2")
                        .arg(number(out.size()), number(qint64(st.size))));
        zip_fclose(f);
        return out;
    }

private:
    // Why libzip would not open the archive, in words that say what is wrong with it.
    static QString openError(int fd, int code) {
        switch (code) {
            case ZIP_ER_NOZIP: {
                // The consistency check reports an archive whose entries disagree with its
                // directory (entries laid over one another, a bomb's trick) as no archive at all:
                // without it, such a file opens. Tried on a copy of the descriptor, which the
                // archive takes where it opens.
                const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
                if (copy < 0) return QStringLiteral("the file is no zip archive");
                zip_t* plain = zip_fdopen(copy, ZIP_RDONLY, &code);
                if (!plain) {
                    ::close(copy);
                    return QStringLiteral("the file is no zip archive");
                }
                zip_discard(plain);
                [[fallthrough]];
            }
            case ZIP_ER_INCONS:
                return QStringLiteral(
                    "the zip archive is inconsistent: its entries disagree with its directory");
            case ZIP_ER_EXISTS:
                return QStringLiteral("the zip archive holds two parts of the same name");
            case ZIP_ER_NOENT:
                // The only name libzip looks for while opening an archive it already has is the
                // ZIP64 field that an entry's sizes of 0xFFFFFFFF call for.
                return QStringLiteral(
                    "the zip archive is damaged: an entry's sizes call for a ZIP64 field "
                    "that it does not have");
            default: {
                zip_error_t e;
                zip_error_init_with_code(&e, code);
                const QString text = zipError(&e);
                zip_error_fini(&e);
                return QStringLiteral("the zip archive cannot be read: %1").arg(text);
            }
        }
    }

    std::unique_ptr<zip_t, void (*)(zip_t*)> zip_{nullptr, zip_discard};
};

[[noreturn]] void hasDocumentType(const QString& part) {
    refuse(QStringLiteral("the workbook part %1 holds a document type declaration (<!DOCTYPE>), which "
                          "a workbook's part never has")
               .arg(part));
}

// What the XML reader would spend memory or time on before it reports a token, looked for in
// the part's own text first, so that the reader never sees it:
//   - a document type declaration: its entities make gigabytes of a small part, and its
//     declarations alone fill memory before the reader reports the declaration;
//   - more than kMaxAttributes attributes on one element: the reader checks them against each
//     other, in a time that grows with the square of their number;
//   - a text or an attribute value longer than a cell may hold: the reader builds it whole.
// `Unit` is a byte of an encoding that keeps ASCII as it is (UTF-8 above all), or a UTF-16 code
// unit. Characters are counted as the reader gives them: a reference ("&amp;") is one.
template <typename Unit>
void checkMarkup(const Unit* p, qsizetype n, const QString& part) {
    enum class In { Text, Tag, Value, EndTag, Comment, CData, Instruction };
    In in = In::Text;
    Unit quote = 0;
    qsizetype length = 0;    // characters of the current text or attribute value
    int attributes = 0;      // of the current element
    bool reference = false;  // between a reference's '&' and its ';'
    const auto at = [&](qsizetype i, const char* what) {
        for (qsizetype k = 0; what[k]; ++k)
            if (i + k >= n || p[i + k] != Unit(what[k])) return false;
        return true;
    };
    // One more character of a text, or of a value (`references`: outside CDATA).
    const auto count = [&](Unit c, bool references) {
        if (references && reference) {
            reference = c != Unit(';');
            return;
        }
        if (references && c == Unit('&')) reference = true;
        if constexpr (sizeof(Unit) == 1) {
            if ((uchar(c) & 0xC0) == 0x80) return;  // inside a UTF-8 sequence
        } else {
            if (c >= 0xDC00 && c <= 0xDFFF) return;  // the second half of a surrogate pair
        }
        if (in == In::Value && ++length > kMaxAttributeText)
            refuse(QStringLiteral("an attribute's value in the workbook part %1 is longer than %2 characters")
                       .arg(part, number(kMaxAttributeText)));
        if (in != In::Value && ++length > kMaxCellText)
            refuse(QStringLiteral("a text in the workbook part %1 is longer than %2 characters, the most a "
                                  "cell may hold")
                       .arg(part, number(kMaxCellText)));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const Unit c = p[i];
        switch (in) {
            case In::Text:
                if (c != Unit('<')) {
                    count(c, true);
                    break;
                }
                length = 0;
                reference = false;
                if (at(i, "<!--")) {
                    in = In::Comment;
                    i += 3;
                } else if (at(i, "<![CDATA[")) {
                    in = In::CData;
                    i += 8;
                } else if (at(i, "<!DOCTYPE")) {
                    hasDocumentType(part);
                } else if (at(i, "<!")) {
                    refuse(QStringLiteral("the workbook part %1 holds a markup declaration (<!...>), which a "
                                          "workbook's part never has")
                               .arg(part));
                } else if (at(i, "<?")) {
                    in = In::Instruction;
                    ++i;
                } else if (at(i, "</")) {
                    in = In::EndTag;
                    ++i;
                } else {
                    in = In::Tag;
                    attributes = 0;
                }
                break;
            case In::Tag:
                if (c == Unit('>')) {
                    in = In::Text;
                } else if (c == Unit('"') || c == Unit('\'')) {
                    if (++attributes > kMaxAttributes)
                        refuse(
                            QStringLiteral("an element in the workbook part %1 has more than %2 attributes")
                                .arg(part)
                                .arg(kMaxAttributes));
                    in = In::Value;
                    quote = c;
                    length = 0;
                    reference = false;
                }
                break;
            case In::Value:
                if (c == quote)
                    in = In::Tag;
                else
                    count(c, true);
                break;
            case In::EndTag:
                if (c == Unit('>')) in = In::Text;
                break;
            case In::Comment:
                if (at(i, "-->")) {
                    in = In::Text;
                    i += 2;
                }
                break;
            case In::CData:
                if (at(i, "]]>")) {
                    in = In::Text;
                    length = 0;
                    i += 2;
                } else {
                    count(c, false);
                }
                break;
            case In::Instruction:
                if (at(i, "?>")) {
                    in = In::Text;
                    ++i;
                }
                break;
        }
    }
}

// One XML part, read token by token; refuses what checkMarkup refuses, elements nested deeper
// than kMaxDepth and a text longer than a cell may hold, counted as it is read.
class Part {
public:
    Part(const Zip& zip, QString name) : name_(std::move(name)), data_(zip.read(name_)) {
        // A part in UTF-16 or UTF-32 (marked, or starting with '<' in it) is looked at as the
        // reader will read it; any other encoding keeps ASCII's bytes.
        const auto encoding = QStringConverter::encodingForData(data_, u'<');
        if (encoding && *encoding != QStringConverter::Utf8 && *encoding != QStringConverter::Latin1 &&
            *encoding != QStringConverter::System) {
            const QString text = QStringDecoder(*encoding).decode(data_);
            checkMarkup(reinterpret_cast<const char16_t*>(text.constData()), text.size(), name_);
        } else {
            checkMarkup(data_.constData(), data_.size(), name_);
        }
        xml_.addData(data_);
    }

    bool next() {
        if (xml_.atEnd()) return false;
        xml_.readNext();
        if (xml_.tokenType() == QXmlStreamReader::DTD) hasDocumentType(name_);
        if (xml_.isStartElement() && ++depth_ > kMaxDepth)
            refuse(QStringLiteral("the workbook part %1 nests its elements more than %2 deep")
                       .arg(name_)
                       .arg(kMaxDepth));
        if (xml_.isEndElement()) --depth_;
        return !xml_.atEnd();
    }
    // The text of the element just started, up to its end: its texts added up as the reader
    // gives them, refused once they pass what a cell may hold.
    QString text() {
        QString t;
        while (next()) {
            if (xml_.isCharacters()) {
                checkLength(t.size() + xml_.text().size());
                t += xml_.text();
            } else if (xml_.isEndElement()) {
                break;
            } else if (xml_.isStartElement()) {
                xml_.raiseError(QStringLiteral("Expected character data."));
                break;
            }
        }
        return t;
    }
    void checkLength(qsizetype length) const {
        if (length > kMaxCellText)
            refuse(
                QStringLiteral("a cell's text in %1 is longer than %2 characters, the most a cell may hold")
                    .arg(name_, number(kMaxCellText)));
    }
    void done() const {
        if (xml_.hasError()) refuse(QStringLiteral("%1: %2").arg(name_, xml_.errorString()));
    }

    QXmlStreamReader& xml() { return xml_; }
    const QString& name() const { return name_; }

private:
    QString name_;
    QByteArray data_;
    QXmlStreamReader xml_;
    int depth_ = 0;
};

[[noreturn]] void tooManyColumns() {
    refuse(QStringLiteral("the sheet has more than %1 columns").arg(number(kMaxColumns)));
}

[[noreturn]] void tooManyRows() {
    refuse(QStringLiteral("the sheet has more than %1 rows").arg(number(kMaxRows)));
}

// "AB12" -> row 11, column 27 (both from 0); false when `ref` is no cell reference.
bool cellRef(QStringView ref, int* row, int* col) {
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size(); ++i) {
        const char16_t ch = ref[i].toUpper().unicode();
        if (ch < u'A' || ch > u'Z') break;
        c = c * 26 + (ch - u'A' + 1);
        if (c > kMaxColumns) tooManyColumns();
    }
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (c == 0 || !ok || r < 1) return false;
    if (r > kMaxRows) tooManyRows();
    *row = int(r - 1);
    *col = c - 1;
    return true;
}

// The path of a part a relation targets, from the folder of the part that holds it.
QString resolve(const QString& folder, QString target) {
    if (target.startsWith(u'/')) return target.mid(1);
    QString base = folder;
    while (target.startsWith(QStringLiteral("../"))) {
        target.remove(0, 3);
        base = base.left(base.lastIndexOf(u'/', base.size() - 2) + 1);
    }
    return base + target;
}

QString sheetPart(const Zip& zip, const QString& sheetName) {
    QString relation;
    {
        Part p(zip, QStringLiteral("xl/workbook.xml"));
        QXmlStreamReader& xml = p.xml();
        while (relation.isEmpty() && p.next()) {
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet") &&
                xml.attributes().value(QStringLiteral("name")) == sheetName)
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id")) relation = a.value().toString();
        }
        p.done();
    }
    if (relation.isEmpty()) refuse(QStringLiteral("the workbook has no sheet \"%1\"").arg(sheetName));
    Part p(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    QXmlStreamReader& xml = p.xml();
    while (p.next()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
            xml.attributes().value(QStringLiteral("Id")) == relation)
            return resolve(QStringLiteral("xl/"),
                           xml.attributes().value(QStringLiteral("Target")).toString());
    }
    p.done();
    refuse(QStringLiteral("the workbook does not say where its sheet is"));
}

// What the cells of the sheet point to elsewhere: a style (an index into styles.xml's
// cellXfs) and a shared text (an index into sharedStrings.xml). Only these are kept when
// those parts are read, so what the sheet does not use takes no memory.
struct References {
    QList<int> style;                    // per cell
    QList<std::pair<int, int>> strings;  // (cell, shared text)
};

void readCells(const Zip& zip, const QString& part, Sheet* out, References* refs) {
    Part p(zip, part);
    QXmlStreamReader& xml = p.xml();
    Cell cell;
    int style = 0;
    int sharedText = -1;
    QString type;
    bool inCell = false;
    int nextRow = 0, nextCol = 0;
    int columnRanges = 0;
    qint64 columnsCovered = 0;  // by the ranges so far, one over another counted again
    while (p.next()) {
        if (xml.isStartElement()) {
            const auto element = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (element == QLatin1String("col")) {
                if (++columnRanges > kMaxColumnRanges)
                    refuse(QStringLiteral("the sheet has more than %1 column ranges (<col>)")
                               .arg(number(kMaxColumnRanges)));
                const qint64 from = qMax<qint64>(a.value(QStringLiteral("min")).toLongLong(), 1);
                const qint64 to = a.value(QStringLiteral("max")).toLongLong();
                if (from > kMaxColumns || to > kMaxColumns) tooManyColumns();
                // Each column a range covers is one insertion: together they may cover as many
                // columns as a sheet has.
                if (to >= from && (columnsCovered += to - from + 1) > kMaxColumns)
                    refuse(QStringLiteral("the sheet's column ranges cover more than %1 columns")
                               .arg(number(kMaxColumns)));
                const double width = a.value(QStringLiteral("width")).toDouble();
                for (qint64 c = from; c <= to; ++c) out->colWidths.insert(int(c - 1), width);
            } else if (element == QLatin1String("row")) {
                const qint64 r = a.value(QStringLiteral("r")).toLongLong();
                if (r > kMaxRows) tooManyRows();
                nextRow = r > 0 ? int(r - 1) : nextRow;
                nextCol = 0;
            } else if (element == QLatin1String("c")) {
                cell = Cell();
                inCell = true;
                sharedText = -1;
                if (!cellRef(a.value(QStringLiteral("r")), &cell.row, &cell.col)) {
                    if (nextRow >= kMaxRows) tooManyRows();
                    if (nextCol >= kMaxColumns) tooManyColumns();
                    cell.row = nextRow;
                    cell.col = nextCol;
                }
                nextCol = cell.col + 1;
                type = a.value(QStringLiteral("t")).toString();
                style = a.value(QStringLiteral("s")).toInt();
            } else if (inCell && element == QLatin1String("v")) {
                const QString v = p.text();
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    sharedText = v.toInt(&ok);
                    if (!ok) sharedText = -1;
                } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                    cell.text = v;
                } else if (type == QLatin1String("b")) {
                    cell.text = v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else {
                    cell.number = v.toDouble(&cell.isNumber);
                }
            } else if (inCell && type == QLatin1String("inlineStr") && element == QLatin1String("t")) {
                cell.text += p.text();
                p.checkLength(cell.text.size());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
            inCell = false;
            if (out->cells.size() >= kMaxCells)
                refuse(QStringLiteral("the sheet has more than %1 cells, more than a template may hold")
                           .arg(number(kMaxCells)));
            if (sharedText >= 0) refs->strings.append({int(out->cells.size()), sharedText});
            refs->style.append(style);
            out->cells << cell;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            ++nextRow;
        }
    }
    p.done();
}

// The texts of sharedStrings.xml that `wanted` names, by their index.
QHash<int, QString> sharedStrings(const Zip& zip, const QSet<int>& wanted) {
    QHash<int, QString> out;
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    if (wanted.isEmpty() || !zip.has(name)) return out;
    Part p(zip, name);
    QXmlStreamReader& xml = p.xml();
    int index = -1;
    qsizetype length = 0;  // of the current text, kept or not
    int phonetic = 0;      // texts inside <rPh> are reading aids, not the cell's text
    while (p.next()) {
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("si")) {
                ++index;
                length = 0;
            } else if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (xml.name() == QLatin1String("t") && !phonetic && index >= 0) {
                const QString t = p.text();
                length += t.size();
                p.checkLength(length);
                if (wanted.contains(index)) out[index] += t;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("rPh")) {
            --phonetic;
        }
    }
    p.done();
    return out;
}

struct Style {
    int numFmtId = 0;
    QString numFormat;
    bool bold = false;
};

// The cell styles of styles.xml that `wanted` names, by their index.
QHash<int, Style> styles(const Zip& zip, const QSet<int>& wanted) {
    QHash<int, Style> out;
    const QString name = QStringLiteral("xl/styles.xml");
    if (!zip.has(name)) return out;
    QHash<int, QString> formats;
    QList<bool> boldFonts;
    Part p(zip, name);
    QXmlStreamReader& xml = p.xml();
    QString section;
    int xf = -1;
    while (p.next()) {
        if (xml.isEndElement() &&
            (xml.name() == QLatin1String("fonts") || xml.name() == QLatin1String("cellXfs")))
            section.clear();
        if (!xml.isStartElement()) continue;
        const auto element = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (element == QLatin1String("fonts") || element == QLatin1String("cellXfs")) {
            section = element.toString();
        } else if (element == QLatin1String("numFmt")) {
            formats.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                           a.value(QStringLiteral("formatCode")).toString());
        } else if (section == QLatin1String("fonts") && element == QLatin1String("font")) {
            boldFonts << false;
        } else if (section == QLatin1String("fonts") && element == QLatin1String("b") &&
                   !boldFonts.isEmpty()) {
            const auto v = a.value(QStringLiteral("val"));
            boldFonts.last() = v.isEmpty() || v == QLatin1String("1") || v == QLatin1String("true");
        } else if (section == QLatin1String("cellXfs") && element == QLatin1String("xf")) {
            if (!wanted.contains(++xf)) continue;
            Style s;
            s.numFmtId = a.value(QStringLiteral("numFmtId")).toInt();
            s.numFormat = formats.value(s.numFmtId);
            s.bold = boldFonts.value(a.value(QStringLiteral("fontId")).toInt(), false);
            out.insert(xf, s);
        }
    }
    p.done();
    return out;
}

}  // namespace

Outcome readSheet(const QString& path, const QString& sheetName, Sheet* out) {
    *out = Sheet();
    return attempt(QStringLiteral("The workbook %1 could not be read.").arg(path), [&] {
        const Zip zip(path);
        Sheet sheet;
        References refs;
        readCells(zip, sheetPart(zip, sheetName), &sheet, &refs);

        QSet<int> wanted;
        for (const auto& [cell, text] : refs.strings) wanted.insert(text);
        const QHash<int, QString> texts = sharedStrings(zip, wanted);
        for (const auto& [cell, text] : refs.strings) sheet.cells[cell].text = texts.value(text);

        wanted = QSet<int>(refs.style.cbegin(), refs.style.cend());
        const QHash<int, Style> found = styles(zip, wanted);
        for (qsizetype i = 0; i < sheet.cells.size(); ++i) {
            const Style s = found.value(refs.style.at(i));
            Cell& c = sheet.cells[i];
            c.numFmtId = s.numFmtId;
            c.numFormat = s.numFormat;
            c.bold = s.bold;
        }
        *out = std::move(sheet);
    });
}

}  // namespace xlsx
