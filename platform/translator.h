#pragma once
// Translation of the windows' texts from the dictionary file beside the
// program ("poslumeria.mld").
//
// The dictionary file is UTF-8 text:
//
//     # a comment
//     @language 1 English
//     @language 2 Arabic rtl
//     @language 3 French
//     @language 4 Portuguese
//     @default 1
//     Exit<TAB>خروج<TAB>Quitter<TAB>Sair
//
// "@language <number> <name> [rtl]" declares a language; the number is the
// one lang.inf holds and "rtl" lays the windows out right to left. The first
// language declared is the one the program's texts are written in. "@default"
// names the language used until one is chosen (else the first). Every other
// non-blank line is an entry: its texts in the order the languages were
// declared, separated by one TAB. A missing or empty text keeps the original.
// In a text "\t", "\n" and "\\" stand for a tab, a line break and a backslash.
// A source text with "%1" ... "%9" in it is a pattern for the messages the
// program fills in ("%1 takes a number."): a text without an entry of its own
// that matches it is given the language's text with each "%n" replaced by what
// stood there, itself translated when the dictionary has an entry for it.
//
// A window that carries a translator is added to the translator: its texts
// (captions, titles, hints, status texts, placeholders, read-only memo texts)
// are translated when added, at every change of language and every time it
// is shown, and it is laid out right to left while the language says so. A
// text the program changes later (a user name, a total) is taken as the new
// original; objects whose property "translate" is false keep their texts.
// Works on the objects' properties, so it needs no widget library.

#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace platform {

class Dictionary {
public:
    struct Language {
        int number = 0;
        QString name;
        bool rightToLeft = false;
    };

    // Replaces the content with the file's. False (see errorString()) when
    // the file cannot be read or a line is malformed; the dictionary is then
    // empty.
    bool load(const QString& path);
    bool parse(const QString& text);
    void clear();
    QString errorString() const { return error_; }

    const QList<Language>& languages() const { return languages_; }
    const Language* language(int number) const;
    int defaultLanguage() const;
    // The text in `language`; the text itself when there is no entry. A text
    // with blanks around it is also found by its trimmed form.
    QString translate(const QString& text, int language) const;
    // Whether the dictionary gives `text` (or its trimmed form) a text of
    // its own in `language`, even one spelt as the original ("OK").
    bool has(const QString& text, int language) const;

private:
    struct Pattern {
        QRegularExpression match;  // the source text, each "%n" a captured group
        QList<int> numbers;        // the "n" of each group, in order
        QStringList texts;         // by language position
    };

    int position(int language) const;
    void addPattern(const QString& source, const QStringList& texts);
    // The text of the entry for exactly `text` at `pos`, or an empty one.
    QString entry(const QString& text, int pos) const;
    // The pattern's text at `pos` filled with what `text` has in its places,
    // or an empty text when no pattern with a text at `pos` matches.
    QString fromPattern(const QString& text, int pos) const;

    QList<Language> languages_;
    int default_ = 0;
    QHash<QString, QStringList> entries_;  // source text -> texts by language position
    QList<Pattern> patterns_;
    QString error_;
};

class Translator : public QObject {
    Q_OBJECT
public:
    explicit Translator(QObject* parent = nullptr);

    // Loads the dictionary; a missing or unreadable file leaves it empty (texts
    // stay as written). The language is kept when the new dictionary has it,
    // else it becomes the dictionary's default.
    bool setDictionaryFile(const QString& path);
    QString dictionaryFile() const { return file_; }
    const Dictionary& dictionary() const { return dict_; }

    int language() const { return language_; }
    // Sets the language and translates every window added. A number the
    // dictionary does not declare is kept but translates nothing.
    void setLanguage(int number);
    bool isRightToLeft() const;

    // The current language's text for `text`.
    QString tr(const QString& text) const { return dict_.translate(text, language_); }
    // Texts a window draws or writes itself (painted captions, grid headers,
    // messages set while it is shown): the language's text when `inside`
    // lies in a window added, else `text` as written.
    QString tr(const QObject* inside, const QString& text) const { return covers(inside) ? tr(text) : text; }
    // A figure (amount, count, table number) the window puts into a text:
    // kept left to right when `inside` lies in a window added and the
    // language runs right to left, so that "-3,000.00" keeps its minus first.
    QString figure(const QObject* inside, const QString& figure) const {
        return covers(inside) && isRightToLeft() ? leftToRight(figure) : figure;
    }
    // `figure` isolated as a left-to-right run of the text it stands in.
    static QString leftToRight(const QString& figure) { return QChar(0x2066) + figure + QChar(0x2069); }
    // Whether `o` is a window added or lies inside one.
    bool covers(const QObject* o) const;
    // The conventions of the current language: month and day names, its
    // clock (24-hour in French), with the digits the till shows figures in.
    QLocale locale() const;
    // Dates and times a window writes: the language's conventions when
    // `inside` lies in a window added and the language is not the one the
    // program is written in, else the program's own (`QLocale()`).
    QLocale locale(const QObject* inside) const;
    // A time of day as a window shows it: "hh:mm AP" as written, the
    // language's own short clock in a translated window.
    QString timeText(const QObject* inside, const QTime& time) const;
    // Translates `o` alone again, when it lies in a window added: for a text
    // the program set while the window is shown.
    void retranslate(QObject* o) const;

    void add(QObject* window);
    void remove(QObject* window);
    // Whether the window the user works in (the active one) has been added:
    // the questions it asks are then put into the language too.
    bool isActiveWindowTranslated() const;
    // Translates `root` and every object inside it once, apart from other
    // windows (dialogs) that have `root` as their parent.
    void translate(QObject* root) const;

signals:
    void languageChanged(int number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void translateTree(QObject* o) const;
    void translateObject(QObject* o) const;
    void translateProperty(QObject* o, const char* property) const;

    Dictionary dict_;
    QString file_;
    int language_ = 0;
    QList<QPointer<QObject>> windows_;
};

// The program's translator.
Translator& translator();

}  // namespace platform
