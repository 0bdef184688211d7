/*
 * Spells a fixed-point Money value in English words, and a whole number in Arabic.
 * TNumberToText::Text() splits the raw value into a whole part and four decimal digits, and spells
 * the whole part with wordsOf(). wordsOf() recurses on the largest order word (hundred, thousand,
 * …) at or below the value, and spells what is under 100 by subtracting table names. Every word
 * goes through join(), which skips empty pieces and puts Separator between the rest. tables_ must
 * be set by setLanguage() before spelling; the constructor does this. NumberToArabicWords recurses
 * by magnitude bands, with its own word tables.
 */
#include "platform/numbertotext.h"

#include <iterator>

const TNumberToText::Tables& TNumberToText::englishUS() {
    static const NameOf names[] = {{0, "zero"},     {1, "one"},        {2, "two"},       {3, "three"},
                                   {4, "four"},     {5, "five"},       {6, "six"},       {7, "seven"},
                                   {8, "eight"},    {9, "nine"},       {10, "ten"},      {11, "eleven"},
                                   {12, "twelve"},  {13, "thirteen"},  {14, "fourteen"}, {15, "fifteen"},
                                   {16, "sixteen"}, {17, "seventeen"}, {18, "eighteen"}, {19, "nineteen"},
                                   {20, "twenty"},  {30, "thirty"},    {40, "forty"},    {50, "fifty"},
                                   {60, "sixty"},   {70, "seventy"},   {80, "eighty"},   {90, "ninety"}};
    static const NameOf orders[] = {
        {100ULL, "hundred"},        {1000ULL, "thousand"},          {1000000ULL, "million"},
        {1000000000ULL, "billion"}, {1000000000000ULL, "trillion"}, {1000000000000000ULL, "quadrillion"}};
    // Built once as a function-local static. The counts come from std::size, so adding table
    // entries keeps them right.
    static const Tables t{names,  int(std::size(names)), orders, int(std::size(orders)), "zero", "point",
                          "minus"};
    return t;
}

void TNumberToText::setLanguage(TNumberLanguage l) {
    language_ = l;
    // Whatever `l` is, the English tables are loaded. DecimalSeparator and MinusName are
    // overwritten, so words set before this call are lost.
    tables_ = &englishUS();  // the only language the till uses
    DecimalSeparator = QString::fromLatin1(tables_->point);
    MinusName = QString::fromLatin1(tables_->minus);
}

QString TNumberToText::wordsOf(uint64_t v) const {
    // Empty rather than "zero", so a zero remainder adds no word through join(); Text() supplies
    // "zero" for a zero whole part itself.
    if (v == 0) return QString();
    if (v >= 100) {
        // Searches down from the largest order; with v >= 100 it stops at an order <= v. Example:
        // 2,345 takes thousand, q = 2, r = 345, giving "two thousand three hundred forty five".
        int k = tables_->orderCount - 1;
        while (k > 0 && tables_->orders[k].value > v) --k;
        const NameOf& order = tables_->orders[k];
        const uint64_t q = v / order.value;
        const uint64_t r = v % order.value;
        // Only a quotient of exactly 1 is dropped: with IgnoreOne, 1,500 reads "thousand five
        // hundred".
        const QString head = (q == 1 && IgnoreOne) ? QString() : wordsOf(q);
        return join(join(head, QString::fromLatin1(order.word)), wordsOf(r));
    }
    QString out;
    // Below 100, the largest name <= v is taken and subtracted: 47 gives forty (7 left), then
    // seven. Teens are names of their own, so 13 takes one pass.
    while (v > 0) {
        int k = tables_->nameCount - 1;
        while (k > 0 && tables_->names[k].value > v) --k;
        out = join(out, QString::fromLatin1(tables_->names[k].word));
        v -= tables_->names[k].value;
    }
    return out;
}

QString TNumberToText::Text() const {
    const int64_t raw = Number.raw();
    const bool negative = raw < 0;
    // Negated in unsigned arithmetic so the most negative raw value has a magnitude without signed
    // overflow.
    const uint64_t mag = negative ? 0 - uint64_t(raw) : uint64_t(raw);
    // Example: raw -125000 gives mag 125000, whole 12 and frac 5000.
    const uint64_t whole = mag / uint64_t(Money::kScale);
    const uint64_t frac = mag % uint64_t(Money::kScale);

    // A zero whole part is spoken, so -0.5 reads "minus zero point five".
    QString text = whole == 0 ? QString::fromLatin1(tables_->zero) : wordsOf(whole);
    if (negative) text = join(MinusName, text);
    if (frac == 0) return text;

    // The decimals, digit by digit: leading zeros as "zero", trailing zeros dropped.
    QString digits = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
    while (digits.endsWith(u'0')) digits.chop(1);
    // Zero-padding keeps leading zeros and chopping drops trailing ones: frac 500 gives "0500",
    // then "05", then "point zero five".
    QString decimals = DecimalSeparator;
    // digitValue() indexes names[0..9], which hold the single digits in order.
    for (const QChar d : digits)
        decimals = join(decimals, QString::fromLatin1(tables_->names[d.digitValue()].word));
    return join(text, decimals);
}

// Outside 1..999,999,999 the result is empty. That also ends the recursion: a zero remainder adds
// nothing.
QString NumberToArabicWords(int64_t n) {
    static const QString units[] = {QString(),
                                    QStringLiteral("واحد"),
                                    QStringLiteral("أثنان"),
                                    QStringLiteral("ثلاثة"),
                                    QStringLiteral("اربعة"),
                                    QStringLiteral("خمسة"),
                                    QStringLiteral("ستة"),
                                    QStringLiteral("سبعة"),
                                    QStringLiteral("ثمانية"),
                                    QStringLiteral("تسعة")};
    static const QString stems[] = {QStringLiteral("أحد"), QStringLiteral("أثنا")};  // of 11 and 12
    static const QString teen = QStringLiteral("عشر");
    static const QString tens[] = {QString(),
                                   QStringLiteral("عشرة"),
                                   QStringLiteral("عشرون"),
                                   QStringLiteral("ثلاثون"),
                                   QStringLiteral("اربعون"),
                                   QStringLiteral("خمسون"),
                                   QStringLiteral("ستون"),
                                   QStringLiteral("سبعون"),
                                   QStringLiteral("ثمانون"),
                                   QStringLiteral("تسعون")};
    static const QString hundreds[] = {QString(), QStringLiteral("مائه"), QStringLiteral("مائتان")};
    static const QString thousands[] = {QString(), QStringLiteral("الف"), QStringLiteral("الفان")};
    static const QString thousandsPlural = QStringLiteral("الاف");
    static const QString millions[] = {QString(), QStringLiteral("مليون"), QStringLiteral("مليونان")};
    static const QString millionsPlural = QStringLiteral("ملايين");
    static const QString joiner = QStringLiteral(" و ");
    static const QString blank = QStringLiteral(" ");

    if (n <= 0 || n > 999999999) return QString();
    // The joiner goes in only when the rest has words, so 2,000 gets no trailing joiner.
    const auto withRest = [](const QString& head, int64_t rest) {
        const QString r = NumberToArabicWords(rest);
        return r.isEmpty() ? head : head + joiner + r;
    };
    if (n < 10) return units[n];
    if (n == 10) return tens[1];
    // 11 and 12 use the stems table before the teen word; 13 to 19 use the unit word instead.
    if (n < 13) return stems[n - 11] + blank + teen;
    if (n < 20) return units[n - 10] + blank + teen;
    // The unit word comes before the tens word, linked by the joiner; whole tens stand alone.
    if (n < 100) return n % 10 == 0 ? tens[n / 10] : units[n % 10] + joiner + tens[n / 10];
    if (n < 1000) {
        const int64_t d = n / 100;
        // 100 and 200 have words of their own; 300 to 900 are a unit word plus hundreds[1].
        return withRest(d <= 2 ? hundreds[d] : units[d] + blank + hundreds[1], n % 100);
    }
    if (n < 10000) {
        const int64_t d = n / 1000;
        return withRest(d <= 2 ? thousands[d] : units[d] + blank + thousandsPlural, n % 1000);
    }
    if (n < 100000) {
        const int64_t d = n / 1000;
        // From 10,000 to 99,999 the count of thousands is spelled recursively. Exactly 10 takes
        // the plural word, any other count the singular. Example: 25,300 is the words of 25,
        // thousands[1], then the words of 300.
        return withRest(NumberToArabicWords(d) + blank + (d == 10 ? thousandsPlural : thousands[1]),
                        n % 1000);
    }
    if (n < 1000000) return withRest(NumberToArabicWords(n / 1000) + blank + thousands[1], n % 1000);
    if (n < 10000000) {
        const int64_t d = n / 1000000;
        // Millions follow the same bands as thousands: own words for 1 and 2 million, a unit plus
        // the plural for 3 to 9.
        return withRest(d <= 2 ? millions[d] : units[d] + blank + millionsPlural, n % 1000000);
    }
    if (n < 100000000) {
        const int64_t d = n / 1000000;
        return withRest(NumberToArabicWords(d) + blank + (d == 10 ? millionsPlural : millions[1]),
                        n % 1000000);
    }
    return withRest(NumberToArabicWords(n / 1000000) + blank + millions[1], n % 1000000);
}
