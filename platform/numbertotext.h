#pragma once
// Amounts in words, for receipts and invoices: TNumberToText spells a number
// in English (decimals digit by digit after "point"), NumberToArabicWords
// spells a whole number from 1 to 999,999,999 in Arabic. Both work from the
// fixed-point value and give Unicode text; they need nothing but QtCore, so
// the data module's bills query spells its totals with them too.

#include <QString>
#include <cstdint>

#include "platform/money.h"

enum class TNumberLanguage { nlEnglishUS };

class TNumberToText {
public:
    // Loads the US English tables, Separator " ", IgnoreOne false.
    TNumberToText() { setLanguage(TNumberLanguage::nlEnglishUS); }

    QString DecimalSeparator;                 // the word between the whole part and the decimals
    bool IgnoreOne = false;                   // true: "hundred" instead of "one hundred"
    QString MinusName;                        // the word before a negative number
    Money Number;                             // the number to spell
    QString Separator = QStringLiteral(" ");  // between any two words

    TNumberLanguage Language() const { return language_; }
    // Loads the language's tables and resets DecimalSeparator and MinusName
    // to its words.
    void setLanguage(TNumberLanguage l);

    // The words of Number.
    QString Text() const;

private:
    struct NameOf {
        uint64_t value;
        const char* word;
    };
    struct Tables {
        const NameOf* names;  // ascending
        int nameCount;
        const NameOf* orders;  // ascending powers of ten
        int orderCount;
        const char* zero;
        const char* point;
        const char* minus;
    };
    static const Tables& englishUS();

    QString join(const QString& a, const QString& b) const {
        if (a.isEmpty()) return b;
        if (b.isEmpty()) return a;
        return a + Separator + b;
    }
    QString wordsOf(uint64_t v) const;

    TNumberLanguage language_ = TNumberLanguage::nlEnglishUS;
    const Tables* tables_ = nullptr;
};

// The Arabic words of a whole number from 1 to 999,999,999; empty for 0, for
// negative numbers and above that range.
QString NumberToArabicWords(int64_t n);
