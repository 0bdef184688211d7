#pragma once
// LZRW1-KH, the compression of the older archive blocks (read only).
//
// A block starts with a flag byte: 0x80 means the rest of the block is the data as it is;
// otherwise the rest is groups of up to sixteen items, each group led by a 16-bit big-endian
// control word read from its top bit down. A clear bit is one literal byte. A set bit is a
// two-byte item: the top 12 bits are a distance back into the output; distance 0 is a run
// (the low 4 bits and a third byte give the run length less 16, a fourth byte the repeated
// byte), otherwise the low 4 bits are the copy length less 3.

#include <QByteArray>
#include <optional>

namespace exchange {

// The output of the older archives' blocks never exceeds 32 KB.
inline constexpr int kLzrwMaxOutput = 32 * 1024;

// Decompresses one block. Nothing when the block is damaged: an item that runs past the
// block's end, a distance before the start of the output, or more than `maxOutput` bytes.
std::optional<QByteArray> lzrw1khDecompress(const QByteArray& block, int maxOutput = kLzrwMaxOutput);

}  // namespace exchange
