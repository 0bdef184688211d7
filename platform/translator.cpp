/*
 * Translates the texts of Qt windows from a tab-separated dictionary in which each column is a
 * declared language and column 0 is the language the program is written in. Dictionary finds a
 * text by exact match, or through %1–%9 patterns whose filled-in parts are looked up too. The
 * single Translator keeps a list of registered windows. It retranslates them when added, on every
 * Show event, on a language change and on a new dictionary file, and rewrites text properties of
 * labels, buttons, actions, menus, group boxes and editors. Each object remembers its original and
 * last shown text as dynamic properties, so every translation starts again from the original.
 */
#include "platform/translator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTime>
#include <QVariant>

namespace platform {

namespace {

// "\t" and "\n" become tab and newline. A backslash before any other character yields that
// character, so "\\" gives one backslash. A trailing lone backslash is kept.
QString unescape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar c = s[++i];
        if (c == u't')
            out += u'\t';
        else if (c == u'n')
            out += u'\n';
        else
            out += c;
    }
    return out;
}

// Dynamic properties that remember, per translated property, the original
// text and the text last written.
QByteArray sourceKey(const char* property) {
    // For example, "text" gives "_tr_source_text".
    return QByteArray("_tr_source_") + property;
}
QByteArray shownKey(const char* property) {
    return QByteArray("_tr_shown_") + property;
}

}  // namespace

// ---------------------------------------------------------------------------
// Dictionary

void Dictionary::clear() {
    // error_ is left alone, so a message set before clear() survives it.
    languages_.clear();
    entries_.clear();
    patterns_.clear();
    default_ = 0;
}

// A file that cannot be opened still leaves the dictionary empty. The whole file is read as UTF-8.
bool Dictionary::load(const QString& path) {
    clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    return parse(QString::fromUtf8(f.readAll()));
}

bool Dictionary::parse(const QString& text) {
    clear();
    error_.clear();
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r')) line.chop(1);
        // A byte order mark is stripped from any line, not only the first.
        if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
        // A comment needs '#' in the first column.
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        // Sets error_ before clear(), so a bad file leaves both the message and an empty
        // dictionary, never a half-loaded one.
        auto fail = [&](const QString& why) {
            error_ = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            clear();
            return false;
        };
        if (line.startsWith(u'@')) {
            // simplified() collapses runs of whitespace, so "@language  2  Arabic  rtl" splits
            // into four words. A fourth word other than "rtl" in any case is rejected.
            const QStringList w = line.simplified().split(u' ');
            bool ok = false;
            if (w[0] == QLatin1String("@language") && (w.size() == 3 || w.size() == 4)) {
                Language l;
                l.number = w[1].toInt(&ok);
                l.name = w[2];
                l.rightToLeft = w.size() == 4 && w[3].compare(QLatin1String("rtl"), Qt::CaseInsensitive) == 0;
                if (!ok || (w.size() == 4 && !l.rightToLeft))
                    return fail(QStringLiteral("bad language line"));
                if (language(l.number))
                    return fail(QStringLiteral("language %1 declared twice").arg(l.number));
                languages_ << l;
            } else if (w[0] == QLatin1String("@default") && w.size() == 2) {
                // @default may come before its @language line. The check waits until the whole
                // file has been read.
                default_ = w[1].toInt(&ok);
                if (!ok) return fail(QStringLiteral("bad default language"));
            } else {
                return fail(QStringLiteral("unknown directive %1").arg(w[0]));
            }
            continue;
        }
        if (languages_.isEmpty()) return fail(QStringLiteral("an entry before any @language line"));
        // A line may have fewer columns than there are languages. A missing or empty column means
        // that text has no translation in that language.
        QStringList texts = line.split(u'\t');
        if (texts.size() > languages_.size()) return fail(QStringLiteral("more texts than languages"));
        for (QString& t : texts) t = unescape(t);
        const QString source = texts.first();
        entries_.insert(source, texts);
        addPattern(source, texts);
    }
    if (default_ != 0 && !language(default_)) {
        const int d = default_;
        clear();
        error_ = QStringLiteral("the default language %1 is not declared").arg(d);
        return false;
    }
    return true;
}

void Dictionary::addPattern(const QString& source, const QStringList& texts) {
    // Only single-digit placeholders count, so "%10" is %1 followed by "0".
    static const QRegularExpression place(QStringLiteral("%([1-9])"));
    Pattern p;
    QString expression = QStringLiteral("^");
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = place.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Literal parts are escaped, and each placeholder becomes a lazy group needing at least
        // one character. "Table %1 of %2" matches "Table 5 of Hall", and numbers is [1, 2], so
        // group i+1 belongs to numbers[i].
        expression += QRegularExpression::escape(source.mid(from, m.capturedStart() - from));
        expression += QStringLiteral("(.+?)");
        p.numbers << m.captured(1).toInt();
        from = m.capturedEnd();
    }
    if (p.numbers.isEmpty()) return;
    expression += QRegularExpression::escape(source.mid(from)) + QStringLiteral("$");
    p.match.setPattern(expression);
    // Lets a filled-in part span several lines.
    p.match.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
    p.texts = texts;
    patterns_ << p;
}

QString Dictionary::entry(const QString& text, int pos) const {
    auto it = entries_.constFind(text);
    // An unknown text and a missing column both give an empty string, which callers treat as
    // untranslated.
    if (it == entries_.constEnd() || pos >= it->size()) return QString();
    return it->at(pos);
}

QString Dictionary::fromPattern(const QString& text, int pos) const {
    // Patterns are tried in file order, and the first one that matches and has text in this column
    // wins.
    for (const Pattern& p : patterns_) {
        if (pos >= p.texts.size() || p.texts.at(pos).isEmpty()) continue;
        const QRegularExpressionMatch m = p.match.match(text);
        if (!m.hasMatch()) continue;
        QString out = p.texts.at(pos);
        // Filled from the highest number down, so that "%1" never takes the
        // front of a "%12" written in a filled-in text.
        for (int n = 9; n >= 1; --n) {
            const qsizetype group = p.numbers.indexOf(n);
            if (group < 0) continue;
            const QString filled = m.captured(int(group) + 1);
            // Each captured part gets an exact lookup of its own: in "Table 5 of Hall", a
            // translated "Hall" is put in. Parts with no entry go in as captured.
            const QString own = entry(filled, pos);
            out.replace(QStringLiteral("%") + QString::number(n), own.isEmpty() ? filled : own);
        }
        return out;
    }
    return QString();
}

const Dictionary::Language* Dictionary::language(int number) const {
    for (const Language& l : languages_)
        if (l.number == number) return &l;
    return nullptr;
}

// An explicit @default comes first, then the first declared language, then 0 when there are none.
int Dictionary::defaultLanguage() const {
    if (default_ != 0) return default_;
    return languages_.isEmpty() ? 0 : languages_.first().number;
}

// The column index follows declaration order, and an undeclared number gives -1.
int Dictionary::position(int number) const {
    for (int i = 0; i < languages_.size(); ++i)
        if (languages_[i].number == number) return i;
    return -1;
}

bool Dictionary::has(const QString& text, int number) const {
    const int pos = position(number);
    if (pos < 0 || text.isEmpty()) return false;
    // Tries the text as given, then without its surrounding whitespace.
    for (const QString& t : {text, text.trimmed()})
        if (!entry(t, pos).isEmpty() || !fromPattern(t, pos).isEmpty()) return true;
    return false;
}

QString Dictionary::translate(const QString& text, int number) const {
    const int pos = position(number);
    // Position 0 is the source column and -1 an undeclared language, and both return the text as
    // written.
    if (pos <= 0 || text.isEmpty()) return text;
    auto lookup = [&](const QString& t) -> QString {
        const QString own = entry(t, pos);
        return own.isEmpty() ? fromPattern(t, pos) : own;
    };
    QString found = lookup(text);
    if (!found.isEmpty()) return found;
    const QString trimmed = text.trimmed();
    // The text's own spacing is kept: "  Total: " found as "Total:" keeps its two leading spaces
    // and its trailing one around the translation.
    if (trimmed.isEmpty() || trimmed == text) return text;
    found = lookup(trimmed);
    if (found.isEmpty()) return text;
    const qsizetype lead = text.indexOf(trimmed);
    return text.left(lead) + found + text.mid(lead + trimmed.size());
}

// ---------------------------------------------------------------------------
// Translator

Translator::Translator(QObject* parent) : QObject(parent) {}

Translator& translator() {
    // One Translator for the process, built on first use.
    static Translator t;
    return t;
}

bool Translator::setDictionaryFile(const QString& path) {
    file_ = path;
    const bool ok = dict_.load(path);
    // The current language survives a new file that declares it. Windows are retranslated even
    // after a failed load: with an empty dictionary, translate() returns each stored original, so
    // the original texts come back.
    if (!dict_.language(language_)) language_ = dict_.defaultLanguage();
    for (const auto& w : windows_)
        if (w) translate(w);
    return ok;
}

// An undeclared number is accepted as well. Its position is -1, so windows show their original
// texts.
void Translator::setLanguage(int number) {
    language_ = number;
    for (const auto& w : windows_)
        if (w) translate(w);
    emit languageChanged(number);
}

bool Translator::isRightToLeft() const {
    const Dictionary::Language* l = dict_.language(language_);
    return l && l->rightToLeft;
}

void Translator::add(QObject* window) {
    if (!window) return;
    for (const auto& w : windows_)
        if (w == window) return;
    // Entries for destroyed windows are purged before appending. The event filter retranslates the
    // window on every later Show.
    windows_.removeAll(QPointer<QObject>());
    windows_ << QPointer<QObject>(window);
    window->installEventFilter(this);
    translate(window);
}

void Translator::remove(QObject* window) {
    windows_.removeAll(QPointer<QObject>(window));
    if (window) window->removeEventFilter(this);
}

bool Translator::isActiveWindowTranslated() const {
    for (const auto& w : windows_)
        if (w && w->isWidgetType() && w->property("isActiveWindow").toBool()) return true;
    return false;
}

bool Translator::covers(const QObject* o) const {
    // The walk runs up the parent chain and stops at a nested dialog or main window. A registered
    // window is matched before that check, so a registered dialog still covers its own children.
    for (const QObject* p = o; p; p = p->parent()) {
        for (const auto& w : windows_)
            if (w == p) return true;
        // Another window opened inside is no part of its parent's.
        if (p->inherits("QDialog") || p->inherits("QMainWindow")) return false;
    }
    return false;
}

QLocale Translator::locale() const {
    const Dictionary::Language* l = dict_.language(language_);
    if (!l) return QLocale();
    // The dictionary's language name is compared, ignoring case, with Qt's English language names,
    // for example "Arabic". An unmatched name gives the default QLocale.
    QLocale::Language named = QLocale::AnyLanguage;
    for (int n = QLocale::AnyLanguage + 1; n <= QLocale::LastLanguage; ++n)
        if (QLocale::languageToString(QLocale::Language(n)).compare(l->name, Qt::CaseInsensitive) == 0) {
            named = QLocale::Language(n);
            break;
        }
    if (named == QLocale::AnyLanguage) return QLocale();
    const QLocale usual(named);
    // Figures keep the Western digits of the rest of the till: a country of
    // the language that writes them and names the months alike.
    if (usual.zeroDigit() == QLatin1String("0")) return usual;
    for (const QLocale& other : QLocale::matchingLocales(named, usual.script(), QLocale::AnyTerritory))
        if (other.zeroDigit() == QLatin1String("0") && other.monthName(12) == usual.monthName(12) &&
            other.dayName(1) == usual.dayName(1))
            return other;
    return usual;
}

QLocale Translator::locale(const QObject* inside) const {
    // In the first declared language, or outside registered windows, the default QLocale is used.
    const bool written = dict_.languages().isEmpty() || dict_.languages().first().number == language_;
    return covers(inside) && !written ? locale() : QLocale();
}

QString Translator::timeText(const QObject* inside, const QTime& time) const {
    const bool written = dict_.languages().isEmpty() || dict_.languages().first().number == language_;
    // Fixed 12-hour form with an AM/PM marker.
    if (!covers(inside) || written) return time.toString(QStringLiteral("hh:mm AP"));
    const QLocale l = locale();
    return l.toString(time, l.timeFormat(QLocale::ShortFormat));
}

void Translator::retranslate(QObject* o) const {
    if (covers(o)) translateObject(o);
}

bool Translator::eventFilter(QObject* watched, QEvent* event) {
    // Text set while the window was hidden is caught when it shows. The base result is returned,
    // so the event still reaches the window.
    if (event->type() == QEvent::Show) translate(watched);
    return QObject::eventFilter(watched, event);
}

void Translator::translate(QObject* root) const {
    if (!root) return;
    if (root->isWidgetType()) {
        // Only the root gets a direction. Its child widgets take it from their parent, unless a
        // child has its own.
        root->setProperty("layoutDirection",
                          QVariant::fromValue(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight));
    }
    translateTree(root);
}

void Translator::translateTree(QObject* o) const {
    translateObject(o);
    for (QObject* child : o->children()) {
        // Another window opened with this one as its parent is no part of it:
        // it carries the translator itself or stays as written.
        if (child->inherits("QDialog") || child->inherits("QMainWindow")) continue;
        translateTree(child);
    }
}

void Translator::translateObject(QObject* o) const {
    const QVariant flag = o->property("translate");
    // An object with the dynamic property translate set to false keeps its texts, but
    // translateTree still walks its children.
    if (flag.isValid() && !flag.toBool()) return;
    if (o->inherits("QLabel") || o->inherits("QAbstractButton") || o->inherits("QAction"))
        translateProperty(o, "text");
    if (o->inherits("QMenu") || o->inherits("QGroupBox")) translateProperty(o, "title");
    // A menu pops up as a window of its own, which takes no direction from
    // the window that holds it: it reads in the language's direction too.
    if (o->inherits("QMenu"))
        o->setProperty("layoutDirection",
                       QVariant::fromValue(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight));
    if (o->isWidgetType()) translateProperty(o, "windowTitle");
    if (o->isWidgetType() || o->inherits("QAction")) {
        translateProperty(o, "toolTip");
        translateProperty(o, "statusTip");
        translateProperty(o, "whatsThis");
    }
    if (o->inherits("QLineEdit") || o->inherits("QTextEdit") || o->inherits("QPlainTextEdit"))
        translateProperty(o, "placeholderText");
    // Only read-only editors are translated, since an editable one holds what the user typed.
    if ((o->inherits("QTextEdit") || o->inherits("QPlainTextEdit")) && o->property("readOnly").toBool())
        translateProperty(o, "plainText");
}

void Translator::translateProperty(QObject* o, const char* property) const {
    const QVariant current = o->property(property);
    if (!current.isValid()) return;
    const QString now = current.toString();
    const QByteArray sk = sourceKey(property), wk = shownKey(property);
    // An empty property never translated is skipped, so it gets no dynamic properties. A
    // translated property later cleared carries on and records the empty text as its new original.
    if (now.isEmpty() && !o->property(wk.constData()).isValid()) return;
    QString source = o->property(sk.constData()).toString();
    // Text the program wrote since the last translation is the new original.
    if (!o->property(wk.constData()).isValid() || o->property(wk.constData()).toString() != now) source = now;
    const QString shown = dict_.translate(source, language_);
    o->setProperty(sk.constData(), source);
    o->setProperty(wk.constData(), shown);
    // The property is written only when the text changes, so an unchanged text is not set again.
    if (shown != now) o->setProperty(property, shown);
}

}  // namespace platform
