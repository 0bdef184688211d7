/*
 * Turns template text into a Template: Template::parse starts from the defaults of empty() and
 * hands the text to a Reader, whose run() takes the text line by line. Each line is cut by
 * splitLine into a lower-cased directive, its arguments and any content after '|'. A small block
 * state routes it: top-level lines set the page, font, copies or printer, "query" and "band" open
 * blocks that "end" closes, and lines inside a block become query parts or items of the newest
 * band. Every problem is appended to the template's errors as "line N: ..." and reading carries
 * on, so whatever parsed is kept.
 */
#include "platform/report/template.h"

#include <QHash>
#include <QRegularExpression>

namespace report {

namespace {

// One argument of a directive line: a bare word, a "quoted text", an
// [expression], or key=value where the value is any of those.
struct Arg {
    // Lower-cased by splitLine so keys match case-insensitively; the value keeps its case.
    QString key;  // empty for a positional argument
    QString value;
    bool bracketed = false;  // the value was written as [expression]
};

// One template line after tokenising; hasContent tells a bare trailing '|' (empty content) from a
// line with no '|' at all.
struct Line {
    QString directive;
    std::vector<Arg> args;
    QString content;  // after '|'
    bool hasContent = false;
};

// Reads a quoted text from s[i] (the quote) and leaves i after the closing quote.
QString readQuoted(const QString& s, int& i) {
    // A backslash takes the next character literally, so "say \"hi\"" reads as say "hi"; a missing
    // closing quote reads to the end of the line.
    const QChar q = s[i++];
    QString out;
    while (i < s.size()) {
        const QChar c = s[i++];
        if (c == u'\\' && i < s.size()) {
            out += s[i++];
            continue;
        }
        if (c == q) break;
        out += c;
    }
    return out;
}

// Reads [ ... ] with nesting and quotes; leaves i after the closing bracket.
QString readBracketed(const QString& s, int& i) {
    // The brackets stay in the returned text, and brackets inside quotes are not counted:
    // [a["x]"]] is read whole, depth going 1, 2, then back to 0 at the last bracket. Quotes here
    // have no escapes, and an unclosed bracket takes the rest of the line.
    const int start = i;
    int depth = 0;
    QChar quote;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']' && --depth == 0) {
            ++i;
            return s.mid(start, i - start);
        }
    }
    return s.mid(start);
}

// A bare word stops at whitespace or '|', so "x=5|text" ends the value at the bar; an empty value
// comes back when i already stands on a space or the end.
QString readValue(const QString& s, int& i, bool& bracketed) {
    bracketed = false;
    if (i >= s.size()) return QString();
    if (s[i] == u'"') return readQuoted(s, i);
    if (s[i] == u'[') {
        bracketed = true;
        return readBracketed(s, i);
    }
    const int start = i;
    while (i < s.size() && !s[i].isSpace() && s[i] != u'|') ++i;
    return s.mid(start, i - start);
}

// Only an argument that starts with neither a quote nor a bracket can carry a key, found by
// scanning for '=' before any space or '|': "size=A4" gives key size and value A4, "a=b=c" gives
// key a and value b=c, and when=[a = b] gives key when with a bracketed value.
Line splitLine(const QString& text) {
    Line line;
    int i = 0;
    const int n = int(text.size());
    auto skipSpace = [&] {
        while (i < n && text[i].isSpace()) ++i;
    };
    skipSpace();
    const int start = i;
    while (i < n && !text[i].isSpace() && text[i] != u'|') ++i;
    line.directive = text.mid(start, i - start).toLower();
    // SQL is kept raw so that quotes, brackets and '|' in it are not taken apart as arguments.
    if (line.directive == QLatin1String("sql")) {  // the rest of the line, as written
        line.content = text.mid(i).trimmed();
        line.hasContent = true;
        return line;
    }
    while (true) {
        skipSpace();
        if (i >= n) break;
        if (text[i] == u'|') {
            line.content = text.mid(i + 1).trimmed();
            line.hasContent = true;
            break;
        }
        Arg a;
        if (text[i] != u'"' && text[i] != u'[') {
            int j = i;
            while (j < n && !text[j].isSpace() && text[j] != u'=' && text[j] != u'|') ++j;
            if (j < n && text[j] == u'=') {
                a.key = text.mid(i, j - i).toLower();
                i = j + 1;
            }
        }
        a.value = readValue(text, i, a.bracketed);
        line.args.push_back(a);
    }
    return line;
}

// Fills the Template it was given, in place; each reader of a line records its own errors and
// leaves fields unchanged when a value is rejected.
class Reader {
public:
    explicit Reader(Template& t) : t_(t) {}

    void error(int lineNo, const QString& text) {
        t_.errors << QStringLiteral("line %1: %2").arg(lineNo).arg(text);
    }

    // A bare number is millimetres and the unit is case-insensitive: "1in" gives 25.4 and "12pt"
    // gives 12 × 25.4 / 72 ≈ 4.23. The pattern accepts ".5" and negative values but rejects "5.";
    // "%" is refused unless the caller passes percent to learn of it.
    std::optional<double> length(int lineNo, const QString& text, bool* percent = nullptr) {
        static const QRegularExpression re(QStringLiteral("^\\s*(-?\\d*\\.?\\d+)\\s*(mm|cm|in|pt|%)?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(text);
        if (!m.hasMatch()) {
            error(lineNo, QStringLiteral("not a length: %1").arg(text));
            return {};
        }
        double v = m.captured(1).toDouble();
        const QString unit = m.captured(2).toLower();
        if (percent) *percent = unit == QLatin1String("%");
        if (unit == QLatin1String("%") && !percent) {
            error(lineNo, QStringLiteral("a percentage is not allowed here: %1").arg(text));
            return {};
        }
        if (unit == QLatin1String("cm")) v *= 10;
        if (unit == QLatin1String("in")) v *= 25.4;
        if (unit == QLatin1String("pt")) v *= 25.4 / 72.0;
        return v;
    }

    // Leaves out unchanged on a bad length; the result tells the caller whether it was set, which
    // item() uses to mark an explicit height.
    bool setLength(int lineNo, const QString& text, Length& out) {
        bool percent = false;
        const auto v = length(lineNo, text, &percent);
        if (!v) return false;
        out = Length{*v, percent};
        return true;
    }

    std::optional<int> integer(int lineNo, const QString& text) {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (!ok) {
            error(lineNo, QStringLiteral("not a whole number: %1").arg(text));
            return {};
        }
        return v;
    }

    // A rejected text yields an invalid QColor, which an Item treats as black text or no fill.
    QColor colour(int lineNo, const QString& text) {
        const QColor c = QColor::fromString(text);
        if (!c.isValid()) error(lineNo, QStringLiteral("not a colour: %1").arg(text));
        return c;
    }

    // Font attributes shared by the top-level "font" line and text items.
    bool fontArg(int lineNo, const Arg& a, FontSpec& f) {
        if (a.key == QLatin1String("family") || a.key == QLatin1String("font")) {
            f.family = a.value;
        } else if (a.key == QLatin1String("size")) {
            bool ok = false;
            const double v = a.value.toDouble(&ok);
            if (!ok || v <= 0 || v > 400)
                error(lineNo, QStringLiteral("not a font size: %1").arg(a.value));
            else
                f.size = v;
        } else if (a.key.isEmpty() && a.value == QLatin1String("bold")) {
            f.bold = true;
        } else if (a.key.isEmpty() && a.value == QLatin1String("italic")) {
            f.italic = true;
        } else if (a.key.isEmpty() && a.value == QLatin1String("underline")) {
            f.underline = true;
        } else if (a.key.isEmpty() && a.value == QLatin1String("regular")) {
            f.bold = false;
            f.italic = false;
        } else {
            return false;
        }
        return true;
    }

    // Arguments apply left to right and later ones win: "page landscape a4" ends as portrait A4,
    // since a4 resets both sides after the swap.
    void page(int lineNo, const Line& l) {
        PageSetup& p = t_.page;
        for (const Arg& a : l.args) {
            const QString v = a.value.toLower();
            if (a.key == QLatin1String("size") || (a.key.isEmpty() && !v.isEmpty())) {
                if (v == QLatin1String("a4"))
                    p.width = 210, p.height = 297;
                else if (v == QLatin1String("a5"))
                    p.width = 148, p.height = 210;
                else if (v == QLatin1String("letter"))
                    p.width = 215.9, p.height = 279.4;
                else if (v == QLatin1String("roll80"))
                    p.width = 80, p.height = 0;
                else if (v == QLatin1String("roll58"))
                    p.width = 58, p.height = 0;
                else if (v == QLatin1String("landscape"))
                    std::swap(p.width, p.height);
                else if (v == QLatin1String("portrait")) {
                    // Swaps only a page wider than high, leaving rolls (height 0) alone.
                    if (p.width > p.height && p.height > 0) std::swap(p.width, p.height);
                } else
                    error(lineNo, QStringLiteral("unknown page size %1").arg(a.value));
            } else if (a.key == QLatin1String("orientation")) {
                // Any value other than "landscape" means portrait; the sides are swapped only when
                // the current shape differs, and a roll is never turned.
                const bool landscape = v == QLatin1String("landscape");
                if (p.height > 0 && (p.width > p.height) != landscape) std::swap(p.width, p.height);
            } else if (a.key == QLatin1String("width")) {
                if (auto x = length(lineNo, a.value)) p.width = *x;
            } else if (a.key == QLatin1String("height")) {
                if (v == QLatin1String("auto"))
                    p.height = 0;
                else if (auto x = length(lineNo, a.value))
                    p.height = *x;
            } else if (a.key == QLatin1String("margin") || a.key == QLatin1String("margins")) {
                // Parts that fail to parse are dropped after their error, so "5,x" leaves one
                // length and sets all four margins to 5. Two lengths are horizontal then vertical;
                // four go left, top, right, bottom.
                const QStringList parts = a.value.split(u',');
                std::vector<double> m;
                for (const QString& part : parts)
                    if (auto x = length(lineNo, part)) m.push_back(*x);
                if (m.size() == 1)
                    p.left = p.top = p.right = p.bottom = m[0];
                else if (m.size() == 2)
                    p.left = p.right = m[0], p.top = p.bottom = m[1];
                else if (m.size() == 4)
                    p.left = m[0], p.top = m[1], p.right = m[2], p.bottom = m[3];
                else
                    error(lineNo, QStringLiteral("margins take 1, 2 or 4 lengths"));
            } else if (a.key == QLatin1String("left") || a.key == QLatin1String("top") ||
                       a.key == QLatin1String("right") || a.key == QLatin1String("bottom")) {
                if (auto x = length(lineNo, a.value)) {
                    if (a.key == QLatin1String("left")) p.left = *x;
                    if (a.key == QLatin1String("top")) p.top = *x;
                    if (a.key == QLatin1String("right")) p.right = *x;
                    if (a.key == QLatin1String("bottom")) p.bottom = *x;
                }
            } else {
                error(lineNo,
                      QStringLiteral("unknown page setting %1").arg(a.key.isEmpty() ? a.value : a.key));
            }
        }
        // Checked once after all arguments, so a stage such as "roll80 landscape" (width 0, height
        // 80) is caught here and replaced by an 80 mm roll; the margins stay as given.
        if (p.width < 20 || p.width > 2000 || (p.height != 0 && (p.height < 20 || p.height > 5000))) {
            error(lineNo, QStringLiteral("page size out of range; using 80 mm roll"));
            p.width = 80, p.height = 0;
        }
        // An 80 mm page with 40 mm side margins prints 0 mm wide, so both side margins fall back
        // to 2 mm, leaving 76 mm.
        if (p.printableWidth() < 10) {
            error(lineNo, QStringLiteral("margins leave no room on the page"));
            p.left = p.right = 2;
        }
    }

    // Keyed and flag arguments go to fontArg first; of the rest, the first bare word is the family
    // and the second the size, so 'font "DejaVu Sans" 10 bold' sets all three whatever the
    // position of bold.
    void font(int lineNo, const Line& l) {
        int positional = 0;
        for (const Arg& a : l.args) {
            if (fontArg(lineNo, a, t_.font)) continue;
            if (a.key.isEmpty() && positional == 0) {
                t_.font.family = a.value;
                ++positional;
            } else if (a.key.isEmpty() && positional == 1) {
                fontArg(lineNo, Arg{QStringLiteral("size"), a.value, false}, t_.font);
                ++positional;
            } else {
                error(lineNo,
                      QStringLiteral("unknown font setting %1").arg(a.key.isEmpty() ? a.value : a.key));
            }
        }
    }

    // Case-insensitive; an unknown word gives nothing so the caller can report it.
    std::optional<BandKind> bandKind(const QString& word) {
        static const QHash<QString, BandKind> kinds{{QStringLiteral("title"), BandKind::Title},
                                                    {QStringLiteral("pageheader"), BandKind::PageHeader},
                                                    {QStringLiteral("header"), BandKind::Header},
                                                    {QStringLiteral("master"), BandKind::Master},
                                                    {QStringLiteral("footer"), BandKind::Footer},
                                                    {QStringLiteral("summary"), BandKind::Summary},
                                                    {QStringLiteral("pagefooter"), BandKind::PageFooter}};
        const auto it = kinds.find(word.toLower());
        if (it == kinds.end()) return {};
        return *it;
    }

    // The directive picks the kind. Arguments apply in order, later ones overriding, and bare
    // words that are no item flag go to fontArg as bold, italic and the like. The item is added
    // even when errors were logged, so the rest of the report still prints.
    void item(int lineNo, const Line& l, Band& band) {
        static const QHash<QString, ItemKind> kinds{{QStringLiteral("text"), ItemKind::Text},
                                                    {QStringLiteral("line"), ItemKind::Line},
                                                    {QStringLiteral("box"), ItemKind::Box},
                                                    {QStringLiteral("image"), ItemKind::Image},
                                                    {QStringLiteral("barcode"), ItemKind::Barcode}};
        const auto kind = kinds.find(l.directive);
        if (kind == kinds.end()) {
            error(lineNo, QStringLiteral("unknown item %1").arg(l.directive));
            return;
        }
        Item it;
        it.kind = *kind;
        it.line = lineNo;
        // A line is drawn with no height unless h= says otherwise; a barcode starts 12 mm high.
        if (it.kind == ItemKind::Line) it.h = Length{0, false};
        if (it.kind == ItemKind::Barcode) it.h = Length{12, false};
        for (const Arg& a : l.args) {
            const QString k = a.key;
            const QString v = a.value;
            if (k == QLatin1String("x")) {
                setLength(lineNo, v, it.x);
            } else if (k == QLatin1String("y")) {
                setLength(lineNo, v, it.y);
            } else if (k == QLatin1String("w")) {
                setLength(lineNo, v, it.w);
            } else if (k == QLatin1String("h")) {
                // hasHeight is set only when the length parsed, which the image check below relies
                // on.
                if (setLength(lineNo, v, it.h)) it.hasHeight = true;
            } else if (k == QLatin1String("when")) {
                // A bare condition is wrapped so that when=total>0 is read as the template
                // [total>0].
                it.when = TextTemplate(a.bracketed ? v : QLatin1Char('[') + v + QLatin1Char(']'));
            } else if (k == QLatin1String("format")) {
                it.format = v;
            } else if (k == QLatin1String("align")) {
                static const QHash<QString, HAlign> al{
                    {QStringLiteral("left"), HAlign::Left},       {QStringLiteral("center"), HAlign::Center},
                    {QStringLiteral("centre"), HAlign::Center},   {QStringLiteral("right"), HAlign::Right},
                    {QStringLiteral("justify"), HAlign::Justify}, {QStringLiteral("auto"), HAlign::Auto}};
                if (al.contains(v.toLower()))
                    it.align = al.value(v.toLower());
                else
                    error(lineNo, QStringLiteral("unknown alignment %1").arg(v));
            } else if (k == QLatin1String("valign")) {
                const QString lv = v.toLower();
                if (lv == QLatin1String("top"))
                    it.valign = VAlign::Top;
                else if (lv == QLatin1String("middle") || lv == QLatin1String("center"))
                    it.valign = VAlign::Middle;
                else if (lv == QLatin1String("bottom"))
                    it.valign = VAlign::Bottom;
                else
                    error(lineNo, QStringLiteral("unknown vertical alignment %1").arg(v));
            } else if (k == QLatin1String("color") || k == QLatin1String("colour")) {
                it.color = colour(lineNo, v);
            } else if (k == QLatin1String("fill")) {
                it.fill = colour(lineNo, v);
            } else if (k == QLatin1String("pen")) {
                if (auto x = length(lineNo, v)) it.pen = *x;
            } else if (k == QLatin1String("style")) {
                const QString lv = v.toLower();
                if (lv == QLatin1String("solid"))
                    it.penStyle = Qt::SolidLine;
                else if (lv == QLatin1String("dash"))
                    it.penStyle = Qt::DashLine;
                else if (lv == QLatin1String("dot"))
                    it.penStyle = Qt::DotLine;
                else
                    error(lineNo, QStringLiteral("unknown line style %1").arg(v));
            } else if (k == QLatin1String("file")) {
                it.file = v;
            } else if (k == QLatin1String("fit")) {
                // Any value other than "stretch" turns stretching off.
                it.fitStretch = v.toLower() == QLatin1String("stretch");
            } else if (k == QLatin1String("type")) {
                it.symbology = v.toLower();
            } else if (k.isEmpty() && v == QLatin1String("nowrap")) {
                it.wrap = false;
            } else if (k.isEmpty() && v == QLatin1String("wrap")) {
                it.wrap = true;
            } else if (k.isEmpty() && v == QLatin1String("fixed")) {
                it.stretch = false;
            } else if (k.isEmpty() && v == QLatin1String("frame")) {
                it.frame = true;
            } else if (k.isEmpty() && v == QLatin1String("notext")) {
                it.showText = false;
            } else if (k.isEmpty() && v == QLatin1String("showtext")) {
                it.showText = true;
            } else if (!fontArg(lineNo, a, it.font)) {
                error(lineNo,
                      QStringLiteral("unknown setting %1 of %2").arg(k.isEmpty() ? v : k, l.directive));
            }
        }
        // Parsed after the arguments; errors of the content and of when= are reported at this
        // item's line.
        if (l.hasContent) it.content = TextTemplate(l.content);
        for (const QString& e : it.content.errors()) error(lineNo, e);
        for (const QString& e : it.when.errors()) error(lineNo, e);
        // A picture comes from file= or from the content; an image also needs an explicit height.
        if (it.kind == ItemKind::Image && it.file.isEmpty() && it.content.isEmpty())
            error(lineNo, QStringLiteral("an image needs file= or a | [field] giving the picture"));
        if (it.kind == ItemKind::Image && !it.hasHeight)
            error(lineNo, QStringLiteral("an image needs its height h="));
        band.items.push_back(std::move(it));
    }

    // Line numbers count from 1 and include the skipped lines; a trailing '\r' is dropped so CRLF
    // files read alike. Blank and '#' lines are skipped inside blocks too.
    void run(const QString& text) {
        const QStringList lines = text.split(u'\n');
        enum class Block { None, Band, Query } block = Block::None;
        int blockStart = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const int lineNo = i + 1;
            QString raw = lines[i];
            if (raw.endsWith(u'\r')) raw.chop(1);
            const QString trimmed = raw.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
            const Line l = splitLine(raw);

            // "end" closes whatever block is open; a stray one is only logged.
            if (l.directive == QLatin1String("end")) {
                if (block == Block::None) error(lineNo, QStringLiteral("'end' without a band or query"));
                block = Block::None;
                continue;
            }
            if (block == Block::Query) {
                QueryDef& q = t_.queries.back();
                // Each sql line is appended to the newest query as written.
                if (l.directive == QLatin1String("sql")) {
                    q.sql << l.content;
                } else if (l.directive == QLatin1String("param") && !l.args.empty()) {
                    // The expression is the content after '|' or else the second argument;
                    // surrounding brackets are removed before checking, so [qty] and qty read the
                    // same. The param is kept even when it fails to parse.
                    QString expr =
                        l.hasContent ? l.content : (l.args.size() > 1 ? l.args[1].value : QString());
                    if (expr.startsWith(u'[') && expr.endsWith(u']')) expr = expr.mid(1, expr.size() - 2);
                    QString err;
                    if (!Expression::parse(expr, &err)) error(lineNo, err);
                    q.params.append({l.args[0].value, expr});
                } else {
                    error(lineNo, QStringLiteral("a query holds only sql and param lines"));
                }
                continue;
            }
            if (block == Block::Band) {
                // No continue here: the new band or query line falls through and is read at top
                // level. Any other line inside a band, even "page", is taken as an item and
                // reported as an unknown item.
                if (l.directive == QLatin1String("band") || l.directive == QLatin1String("query")) {
                    error(blockStart, QStringLiteral("band without 'end'"));
                    block = Block::None;
                } else {
                    item(lineNo, l, t_.bands.back());
                    continue;
                }
            }
            if (l.directive == QLatin1String("page")) {
                page(lineNo, l);
            } else if (l.directive == QLatin1String("font")) {
                font(lineNo, l);
            } else if (l.directive == QLatin1String("copies")) {
                if (l.args.empty()) {
                    error(lineNo, QStringLiteral("copies needs a number"));
                } else if (auto n = integer(lineNo, l.args[0].value)) {
                    if (*n < 1 || *n > 99)
                        error(lineNo, QStringLiteral("copies must be 1 to 99"));
                    else
                        t_.copies = *n;
                }
            } else if (l.directive == QLatin1String("printer")) {
                // A later printer line replaces an earlier one, and one with no argument clears
                // it.
                t_.printer = l.args.empty() ? QString() : l.args[0].value;
            } else if (l.directive == QLatin1String("query")) {
                // The first bare word names the query and the database defaults to "pos"; any
                // other argument is an error, and the query is kept even without a name so its
                // lines still have a block.
                QueryDef q;
                q.database = QStringLiteral("pos");
                for (const Arg& a : l.args) {
                    if (a.key.isEmpty() && q.name.isEmpty())
                        q.name = a.value;
                    else if (a.key == QLatin1String("database"))
                        q.database = a.value;
                    else
                        error(lineNo, QStringLiteral("unknown query setting %1").arg(a.key));
                }
                if (q.name.isEmpty()) error(lineNo, QStringLiteral("a query needs a name"));
                t_.queries.push_back(q);
                block = Block::Query;
                blockStart = lineNo;
            } else if (l.directive == QLatin1String("band")) {
                Band b;
                b.line = lineNo;
                bool kindSeen = false;
                // The first bare word is the kind; for a master band a second bare word is its
                // dataset, so "band master sales" reads both. An unknown kind leaves Title in
                // place, so a second bare word is then an unknown setting.
                for (const Arg& a : l.args) {
                    if (a.key.isEmpty() && !kindSeen) {
                        if (auto k = bandKind(a.value))
                            b.kind = *k;
                        else
                            error(lineNo, QStringLiteral("unknown band %1").arg(a.value));
                        kindSeen = true;
                    } else if (a.key.isEmpty() && b.kind == BandKind::Master && b.dataset.isEmpty()) {
                        b.dataset = a.value;
                    } else if (a.key == QLatin1String("height")) {
                        if (auto x = length(lineNo, a.value)) b.minHeight = *x;
                    } else if (a.key == QLatin1String("when")) {
                        b.when = TextTemplate(a.bracketed ? a.value
                                                          : QLatin1Char('[') + a.value + QLatin1Char(']'));
                        for (const QString& e : b.when.errors()) error(lineNo, e);
                    } else if (a.key == QLatin1String("dataset")) {
                        b.dataset = a.value;
                    } else if (a.key == QLatin1String("columns")) {
                        bool ok = false;
                        const int n = a.value.toInt(&ok);
                        if (ok && n >= 1 && n <= 20)
                            b.columns = n;
                        else
                            error(lineNo, QStringLiteral("columns must be a number from 1 to 20"));
                    } else if (a.key == QLatin1String("colwidth")) {
                        if (auto x = length(lineNo, a.value)) b.columnWidth = *x;
                    } else {
                        error(
                            lineNo,
                            QStringLiteral("unknown band setting %1").arg(a.key.isEmpty() ? a.value : a.key));
                    }
                }
                if (b.kind == BandKind::Master && b.dataset.isEmpty())
                    error(lineNo, QStringLiteral("a master band names its dataset"));
                // Pushed even with errors so that its items have a band to join.
                t_.bands.push_back(std::move(b));
                block = Block::Band;
                blockStart = lineNo;
            } else {
                error(lineNo, QStringLiteral("unknown line: %1").arg(trimmed));
            }
        }
        // An open block is reported at the line that opened it.
        if (block != Block::None) error(blockStart, QStringLiteral("missing 'end'"));
    }

private:
    Template& t_;
};

}  // namespace

// The page keeps the PageSetup defaults; only the font gets a family and 10 points.
Template Template::empty() {
    Template t;
    t.font.family = QStringLiteral("DejaVu Sans");
    t.font.size = 10;
    return t;
}

// Starting from empty() means a template with no font line still has DejaVu Sans at 10 points.
Template Template::parse(const QString& text) {
    Template t = empty();
    Reader(t).run(text);
    return t;
}

// Written in the same format parse reads; the text after '|' in the title band becomes the item's
// content.
QString newTemplateText() {
    return QStringLiteral(
        "# A new report: an A4 page with 10 mm margins.\n"
        "page size=A4 margins=10mm\n"
        "font family=\"DejaVu Sans\" size=10\n"
        "\n"
        "band title\n"
        "  text size=14 bold align=center | [frxconfigs.\"CASHNAME\"]\n"
        "end\n");
}

}  // namespace report
