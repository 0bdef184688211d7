/*
 * Decodes one LZRW1-KH block into at most maxOutput bytes. Items are read under 16-bit control
 * words, and any item that would read past the block, reach before the output's start or write
 * past the limit is rejected.
 */
#include "exchange/lzrw1kh.h"

namespace exchange {

namespace {
constexpr unsigned char kStored = 0x80;
}

std::optional<QByteArray> lzrw1khDecompress(const QByteArray& block, int maxOutput) {
    const auto* in = reinterpret_cast<const unsigned char*>(block.constData());
    const qsizetype size = block.size();
    // An empty block decodes to empty data, not to a failure.
    if (size == 0) return QByteArray();
    if (in[0] == kStored) {
        // A stored block is returned without its flag byte, provided it fits the limit.
        if (size - 1 > maxOutput) return std::nullopt;
        return block.mid(1);
    }
    // A compressed block needs at least the flag byte and its first control word.
    if (size < 3) return std::nullopt;

    QByteArray out(maxOutput, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // x is the read position, starting after the flag and the first control word; y is the number
    // of bytes written so far.
    qsizetype x = 3, y = 0;
    unsigned control = unsigned(in[1]) << 8 | in[2];
    int bits = 16;
    while (x < size) {
        if (bits == 0) {
            if (x + 2 > size) return std::nullopt;
            control = unsigned(in[x]) << 8 | in[x + 1];
            bits = 16;
            x += 2;
            // A control word that is the block's last two bytes ends decoding cleanly.
            if (x >= size) break;  // a control word with no items after it
        }
        if ((control & 0x8000) == 0) {
            if (y >= maxOutput) return std::nullopt;
            o[y++] = in[x++];
        } else {
            if (x + 2 > size) return std::nullopt;
            // The first byte and the high nibble of the second byte form the distance: bytes 0x01
            // 0x23 give distance 0x12 = 18, and the low nibble 3 gives a copy length of 3 + 3 = 6.
            const unsigned distance = unsigned(in[x]) << 4 | unsigned(in[x + 1]) >> 4;
            if (distance == 0) {
                if (x + 4 > size) return std::nullopt;
                // Bytes 0x00 0x00 0x04 and a fill byte give a run of 4 + 16 = 20 copies of that
                // fill byte.
                const qsizetype run = (qsizetype(in[x + 1] & 0x0F) << 8 | in[x + 2]) + 16;
                if (y + run > maxOutput) return std::nullopt;
                std::fill(o + y, o + y + run, in[x + 3]);
                y += run;
                x += 4;
            } else {
                const qsizetype length = qsizetype(in[x + 1] & 0x0F) + 3;
                if (qsizetype(distance) > y || y + length > maxOutput) return std::nullopt;
                // Byte by byte: a copy may overlap the bytes it produces.
                for (qsizetype k = 0; k < length; ++k, ++y) o[y] = o[y - distance];
                x += 2;
            }
        }
        // Shifting brings the next item's bit to the top while keeping the word at 16 bits.
        control = (control << 1) & 0xFFFF;
        --bits;
    }
    // Cuts the buffer, allocated at maxOutput, down to the bytes produced.
    out.truncate(y);
    return out;
}

}  // namespace exchange
