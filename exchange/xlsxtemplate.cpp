#include "exchange/xlsxtemplate.h"

#include <zlib.h>

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <stdexcept>

namespace xlsx {

namespace {

quint32 le(const QByteArray& b, qsizetype at, int bytes) {
    if (at < 0 || at + bytes > b.size()) throw std::runtime_error("the zip archive is cut short");
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | quint8(b[at + i]);
    return v;
}

// The parts of a zip archive, read whole from memory.
class Zip {
public:
    explicit Zip(QByteArray data) : data_(std::move(data)) {
        // The end of central directory record: its signature, searched from the end (a
        // comment of up to 64 KiB may follow it).
        qsizetype end = -1;
        for (qsizetype i = data_.size() - 22; i >= 0 && i >= data_.size() - 22 - 65535; --i)
            if (le(data_, i, 4) == 0x06054b50) {
                end = i;
                break;
            }
        if (end < 0) throw std::runtime_error("the file is no zip archive");
        const quint32 count = le(data_, end + 10, 2);
        qsizetype at = le(data_, end + 16, 4);
        for (quint32 n = 0; n < count; ++n) {
            if (le(data_, at, 4) != 0x02014b50) throw std::runtime_error("the zip directory is damaged");
            Entry e;
            e.method = le(data_, at + 10, 2);
            e.packed = le(data_, at + 20, 4);
            e.size = le(data_, at + 24, 4);
            const quint32 nameLength = le(data_, at + 28, 2);
            const quint32 extra = le(data_, at + 30, 2);
            const quint32 comment = le(data_, at + 32, 2);
            e.header = le(data_, at + 42, 4);
            entries_.insert(QString::fromUtf8(data_.mid(at + 46, nameLength)), e);
            at += 46 + nameLength + extra + comment;
        }
    }

    bool has(const QString& name) const { return entries_.contains(name); }

    QByteArray read(const QString& name) const {
        const auto it = entries_.constFind(name);
        if (it == entries_.cend())
            throw std::runtime_error(("the workbook has no part " + name).toStdString());
        const Entry& e = *it;
        if (le(data_, e.header, 4) != 0x04034b50) throw std::runtime_error("a zip entry is damaged");
        const qsizetype start = e.header + 30 + le(data_, e.header + 26, 2) + le(data_, e.header + 28, 2);
        if (start + qsizetype(e.packed) > data_.size())
            throw std::runtime_error("the zip archive is cut short");
        const QByteArray packed = data_.mid(start, e.packed);
        if (e.method == 0) return packed;
        if (e.method != 8) throw std::runtime_error("a workbook part is packed in a way not understood");
        QByteArray out(qsizetype(e.size), Qt::Uninitialized);
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::runtime_error("zlib could not start");
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        z.avail_in = uInt(packed.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (rc != Z_STREAM_END || z.total_out != e.size)
            throw std::runtime_error(("the workbook part " + name + " is damaged").toStdString());
        return out;
    }

private:
    struct Entry {
        quint32 method = 0, packed = 0, size = 0, header = 0;
    };
    QByteArray data_;
    QHash<QString, Entry> entries_;
};

void check(const QXmlStreamReader& xml, const QString& part) {
    if (xml.hasError())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(part, xml.errorString()).toStdString());
}

// "AB12" -> row 11, column 27 (both from 0).
bool cellRef(QStringView ref, int* row, int* col) {
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (c == 0 || !ok || r < 1) return false;
    *row = r - 1;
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
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd() && relation.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet") &&
                xml.attributes().value(QStringLiteral("name")) == sheetName)
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id")) relation = a.value().toString();
        }
        check(xml, QStringLiteral("xl/workbook.xml"));
    }
    if (relation.isEmpty())
        throw std::runtime_error(
            QStringLiteral("the workbook has no sheet \"%1\"").arg(sheetName).toStdString());
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
            xml.attributes().value(QStringLiteral("Id")) == relation)
            return resolve(QStringLiteral("xl/"),
                           xml.attributes().value(QStringLiteral("Target")).toString());
    }
    check(xml, QStringLiteral("xl/_rels/workbook.xml.rels"));
    throw std::runtime_error("the workbook does not say where its sheet is");
}

QStringList sharedStrings(const Zip& zip) {
    QStringList out;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    if (!zip.has(part)) return out;
    QXmlStreamReader xml(zip.read(part));
    int phonetic = 0;  // texts inside <rPh> are reading aids, not the cell's text
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("si"))
                out << QString();
            else if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && !phonetic && !out.isEmpty())
                out.last() += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("rPh")) {
            --phonetic;
        }
    }
    check(xml, part);
    return out;
}

struct Style {
    int numFmtId = 0;
    QString numFormat;
    bool bold = false;
};

QList<Style> styles(const Zip& zip) {
    QList<Style> out;
    const QString part = QStringLiteral("xl/styles.xml");
    if (!zip.has(part)) return out;
    QHash<int, QString> formats;
    QList<bool> boldFonts;
    QXmlStreamReader xml(zip.read(part));
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() &&
            (xml.name() == QLatin1String("fonts") || xml.name() == QLatin1String("cellXfs")))
            section.clear();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("fonts") || name == QLatin1String("cellXfs")) {
            section = name.toString();
        } else if (name == QLatin1String("numFmt")) {
            formats.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                           a.value(QStringLiteral("formatCode")).toString());
        } else if (section == QLatin1String("fonts") && name == QLatin1String("font")) {
            boldFonts << false;
        } else if (section == QLatin1String("fonts") && name == QLatin1String("b") && !boldFonts.isEmpty()) {
            const auto v = a.value(QStringLiteral("val"));
            boldFonts.last() = v.isEmpty() || v == QLatin1String("1") || v == QLatin1String("true");
        } else if (section == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
            Style s;
            s.numFmtId = a.value(QStringLiteral("numFmtId")).toInt();
            s.numFormat = formats.value(s.numFmtId);
            s.bold = boldFonts.value(a.value(QStringLiteral("fontId")).toInt(), false);
            out << s;
        }
    }
    check(xml, part);
    return out;
}

void readCells(const Zip& zip, const QString& part, const QStringList& strings, const QList<Style>& styles,
               Sheet* out) {
    QXmlStreamReader xml(zip.read(part));
    Cell cell;
    QString type;
    bool inCell = false;
    int nextRow = 0, nextCol = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (name == QLatin1String("col")) {
                const int from = a.value(QStringLiteral("min")).toInt();
                const int to = a.value(QStringLiteral("max")).toInt();
                const double width = a.value(QStringLiteral("width")).toDouble();
                for (int c = from; c <= to && c - from < 1024; ++c) out->colWidths.insert(c - 1, width);
            } else if (name == QLatin1String("row")) {
                const int r = a.value(QStringLiteral("r")).toInt();
                nextRow = r > 0 ? r - 1 : nextRow;
                nextCol = 0;
            } else if (name == QLatin1String("c")) {
                cell = Cell();
                inCell = true;
                if (!cellRef(a.value(QStringLiteral("r")), &cell.row, &cell.col)) {
                    cell.row = nextRow;
                    cell.col = nextCol;
                }
                nextCol = cell.col + 1;
                type = a.value(QStringLiteral("t")).toString();
                const Style s = styles.value(a.value(QStringLiteral("s")).toInt());
                cell.numFmtId = s.numFmtId;
                cell.numFormat = s.numFormat;
                cell.bold = s.bold;
            } else if (inCell && name == QLatin1String("v")) {
                const QString v = xml.readElementText();
                if (type == QLatin1String("s")) {
                    cell.text = strings.value(v.toInt());
                } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                    cell.text = v;
                } else if (type == QLatin1String("b")) {
                    cell.text = v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else {
                    cell.number = v.toDouble(&cell.isNumber);
                }
            } else if (inCell && type == QLatin1String("inlineStr") && name == QLatin1String("t")) {
                cell.text += xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
            inCell = false;
            out->cells << cell;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            ++nextRow;
        }
    }
    check(xml, part);
}

}  // namespace

Outcome readSheet(const QString& path, const QString& sheetName, Sheet* out) {
    *out = Sheet();
    return attempt(QStringLiteral("The workbook %1 could not be read.").arg(path), [&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
        const Zip zip(f.readAll());
        const QString part = sheetPart(zip, sheetName);
        readCells(zip, part, sharedStrings(zip), styles(zip), out);
    });
}

}  // namespace xlsx
