// Reads a sheet template as the sales sheet does and says what came of it, for tests that run
// the reader on its own (under a memory limit, for instance).
//
//     sheet_template_probe PATH SHEET
//
// Prints "read N cells, M column widths" and exits 0, or prints why the template was refused
// and exits 1.

#include <cstdio>

#include "exchange/xlsxtemplate.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PATH SHEET\n", argv[0]);
        return 2;
    }
    xlsx::Sheet sheet;
    const Outcome o =
        xlsx::readSheet(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &sheet);
    if (!o) {
        std::printf("%s\n", qPrintable(o.text()));
        return 1;
    }
    std::printf("read %lld cells, %lld column widths\n", static_cast<long long>(sheet.cells.size()),
                static_cast<long long>(sheet.colWidths.size()));
    return 0;
}
