/*
 * Returns the built-in three-column label layout as text; the printing window loads it as
 * "bar3.rtm" and its designer edits it. Each row of frxsttemp fills one label with descr1,
 * posprice1 and a barcode of item. Every element prints only when QUANTITY is not 0, so the blank
 * rows from buildLabelRows leave their labels empty.
 */
#include "backoffice/labelsheet.h"

namespace labels {

QString sheetLayoutText() {
    return QStringLiteral(
        "# Item labels on an A4 sheet of 3 x 8 labels (69.639 x 34.925 mm): the\n"
        "# description, the price and a Code 128 barcode of the label's code.\n"
        "# One label row of frxsttemp is one label; a blank row leaves its label empty.\n"
        "\n"
        "page width=210mm height=297mm margins=0.541mm,9.16mm,0.541mm,4.446mm\n"
        "font family=\"DejaVu Sans\" size=8\n"
        "\n"
        "band master frxsttemp columns=3 colwidth=69.639mm height=34.925mm\n"
        "  text x=3mm y=2mm w=63.6mm h=7mm fixed align=center when=[frxsttemp.QUANTITY <> 0] | "
        "[frxsttemp.descr1]\n"
        "  text x=3mm y=9.5mm w=63.6mm size=10 bold align=center when=[frxsttemp.QUANTITY <> 0] | "
        "[frxsttemp.posprice1 | ###0.00 L.L.]\n"
        "  barcode x=7mm y=15mm w=55.6mm h=17mm type=code128 when=[frxsttemp.QUANTITY <> 0] | "
        "[frxsttemp.item]\n"
        "end\n");
}

}  // namespace labels
