/*
 * Walks a compact font table just far enough to list its glyphs' CIDs. The path runs from the
 * header over the name index to the first top dictionary, whose operators give the places of the
 * charstrings and the charset; the charstrings' count says how many CIDs to read. All reads go
 * through one Reader, whose failure flag stays set, so the steps can run on and test it
 * afterwards. Offsets taken from the table are therefore followed without a bounds check of their
 * own.
 */
#include "pdf_writer/cff_charset.h"

#include <cstddef>

namespace pdf_writer {

namespace {

// Reads the table's bytes; any read past its end marks the reader failed.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool failed() const { return failed_; }
    std::size_t size() const { return bytes_.size(); }
    unsigned Byte(std::size_t at) {
        // Yields 0 past the end instead of stopping, so a value read is only meaningful while
        // failed() is false.
        if (at >= bytes_.size()) {
            failed_ = true;
            return 0;
        }
        return static_cast<unsigned char>(bytes_[at]);
    }
    unsigned Card16(std::size_t at) { return Byte(at) << 8 | Byte(at + 1); }
    // Big-endian, of 1 to 4 bytes; ReadIndex refuses other sizes before calling this.
    unsigned Offset(std::size_t at, unsigned size) {
        unsigned value = 0;
        for (unsigned i = 0; i < size; ++i) value = value << 8 | Byte(at + i);
        return value;
    }

private:
    std::string_view bytes_;
    bool failed_ = false;
};

struct Index {
    unsigned count = 0;
    std::size_t data = 0;  // where the first item starts, less one (offsets count from 1)
    unsigned offsetSize = 0;
    std::size_t offsets = 0;
    std::size_t end = 0;  // the first byte after the index
};

// The index is a 2-byte count, a 1-byte offset size, count + 1 offsets, then the items. For at =
// 4, count 1 and offset size 1, the offsets start at 7 and data is 7 + 2 - 1 = 8, so offset 1
// means byte 9. A last offset of 12 puts the end at 20.
Index ReadIndex(Reader& reader, std::size_t at) {
    Index index;
    index.count = reader.Card16(at);
    // An empty index is its count alone: no offset size or offsets follow.
    if (index.count == 0) {
        index.end = at + 2;
        return index;
    }
    index.offsetSize = reader.Byte(at + 2);
    if (index.offsetSize < 1 || index.offsetSize > 4) {
        reader.Byte(reader.size());  // fails
        return index;
    }
    index.offsets = at + 3;
    index.data = index.offsets + (index.count + 1) * index.offsetSize - 1;
    index.end = index.data + reader.Offset(index.offsets + index.count * index.offsetSize, index.offsetSize);
    return index;
}

// -1 marks an operator that did not occur; CidsOfGlyphs tells it from a real offset by its range
// checks.
struct TopDict {
    bool cidKeyed = false;
    long charset = -1;
    long charStrings = -1;
};

// The operators a charset needs from the top dictionary; operands are
// skipped by their encoding.
TopDict ReadTopDict(Reader& reader, std::size_t begin, std::size_t end) {
    TopDict dict;
    // Operands come before their operator, so the latest one is kept until an operator uses it.
    // Earlier operands of the same operator are overwritten, which is enough for the two offsets
    // wanted, as each has a single operand.
    long operand = 0;
    for (std::size_t at = begin; at < end && !reader.failed();) {
        const unsigned b0 = reader.Byte(at);
        if (b0 >= 32 && b0 <= 246) {
            operand = static_cast<long>(b0) - 139;
            at += 1;
        } else if (b0 >= 247 && b0 <= 250) {
            // The first byte picks a block of 256 values: 247, 0 gives 108 and 248, 0 gives 364.
            // The next branch mirrors this below zero, 251, 0 giving -108.
            operand = (static_cast<long>(b0) - 247) * 256 + reader.Byte(at + 1) + 108;
            at += 2;
        } else if (b0 >= 251 && b0 <= 254) {
            operand = -(static_cast<long>(b0) - 251) * 256 - reader.Byte(at + 1) - 108;
            at += 2;
        } else if (b0 == 28) {
            // The cast restores the sign: bytes FF FE are -2, not 65534.
            operand = static_cast<std::int16_t>(reader.Card16(at + 1));
            at += 3;
        } else if (b0 == 29) {
            operand = static_cast<std::int32_t>(reader.Card16(at + 1) << 16 | reader.Card16(at + 3));
            at += 5;
        } else if (b0 == 30) {  // a real number: nibbles up to an 0xF
            ++at;
            while (at < end && (reader.Byte(at) & 0x0F) != 0x0F && (reader.Byte(at) >> 4) != 0x0F) ++at;
            ++at;
        } else if (b0 == 12) {
            if (reader.Byte(at + 1) == 30) dict.cidKeyed = true;  // ROS
            at += 2;
        } else {
            if (b0 == 15) dict.charset = operand;
            if (b0 == 17) dict.charStrings = operand;
            at += 1;
        }
    }
    return dict;
}

}  // namespace

std::optional<std::vector<std::uint16_t>> CidsOfGlyphs(std::string_view cff) {
    Reader reader(cff);
    // Byte 2 of the header holds the header's own size, which is where the name index starts.
    const Index names = ReadIndex(reader, reader.Byte(2));
    const Index tops = ReadIndex(reader, names.end);
    if (reader.failed() || tops.count == 0) return std::nullopt;
    const std::size_t topBegin = tops.data + reader.Offset(tops.offsets, tops.offsetSize);
    // The second offset ends the first dictionary; any further ones are not read.
    const std::size_t topEnd = tops.data + reader.Offset(tops.offsets + tops.offsetSize, tops.offsetSize);
    const TopDict top = ReadTopDict(reader, topBegin, topEnd);
    // Charset values 0 to 2 name predefined charsets rather than offsets, and -1 means none was
    // given, so neither leads to a table that can be read.
    if (reader.failed() || !top.cidKeyed || top.charset <= 2 || top.charStrings <= 0) return std::nullopt;
    const unsigned glyphs = ReadIndex(reader, static_cast<std::size_t>(top.charStrings)).count;
    if (reader.failed() || glyphs == 0) return std::nullopt;

    // The charset leaves glyph 0 out, so its entry is put in here and the table's first entry
    // belongs to glyph 1.
    std::vector<std::uint16_t> cids{0};  // glyph 0 is CID 0
    cids.reserve(glyphs);
    std::size_t at = static_cast<std::size_t>(top.charset);
    const unsigned format = reader.Byte(at++);
    while (cids.size() < glyphs && !reader.failed()) {
        if (format == 0) {
            cids.push_back(static_cast<std::uint16_t>(reader.Card16(at)));
            at += 2;
        } else if (format == 1 || format == 2) {
            const unsigned first = reader.Card16(at);
            const unsigned left = format == 1 ? reader.Byte(at + 2) : reader.Card16(at + 2);
            at += format == 1 ? 3 : 4;
            // `left` does not count the first CID: first 100 and left 2 give 100, 101, 102. A
            // range running past the last glyph is cut there.
            for (unsigned i = 0; i <= left && cids.size() < glyphs; ++i)
                cids.push_back(static_cast<std::uint16_t>(first + i));
        } else {
            return std::nullopt;
        }
    }
    if (reader.failed()) return std::nullopt;
    return cids;
}

}  // namespace pdf_writer
