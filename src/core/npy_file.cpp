/*
 * Builds numpy's .npy bytes and a stored .npz archive in memory, with every multi-byte field
 * written little-endian through AppendBits. NpyHeader makes the padded header, NpyFloat64 appends
 * the values to it, and StoredZip packs any such files into a zip whose CRCs come from zlib in
 * chunks.
 */
#include "core/npy_file.h"

#include <cstring>

#include <zlib.h>

namespace {

// Writes the low count bytes of bits, least significant first; higher bits are dropped, so count 2
// with 0x12345 gives 0x45, 0x23.
void AppendBits(std::string& bytes, uint64_t bits, int count)
{
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

uint32_t Crc32(const std::string& bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    size_t left = bytes.size();
    // Each call gets at most 1 GiB so the length fits zlib's uInt; passing crc back in makes the
    // chunks give the same CRC as one call.
    while (left > 0) { // zlib takes at most 4 GiB - 1 per call
        const uInt chunk = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
        crc = crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

} // namespace

std::string NpyHeader(const std::string& descr, const std::vector<int64_t>& shape)
{
    std::string dims;
    for (const int64_t d : shape)
        dims += std::to_string(d) + ", ";
    // Shape {512, 3} builds "512, 3, " and loses two characters; shape {7} builds "7, " and loses
    // only the space; an empty shape gives "()".
    if (shape.size() > 1)
        dims.erase(dims.size() - 2); // "(n, m)"; a single dimension keeps its comma: "(n,)"
    else if (!shape.empty())
        dims.erase(dims.size() - 1);
    std::string dict = "{'descr': '" + descr + "', 'fortran_order': False, 'shape': (" + dims + "), }";
    // Ten bytes of magic, version and length, then the dict and its newline; a 60-character dict
    // gives 71, so 57 spaces bring the data to byte 128.
    const size_t total = 10 + dict.size() + 1;
    dict.append((64 - total % 64) % 64, ' ');
    dict += '\n';
    // The length is given so that the NUL version byte is kept.
    std::string header("\x93NUMPY\x01\x00", 8);
    AppendBits(header, dict.size(), 2);
    return header + dict;
}

void AppendLittleEndian(std::string& bytes, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    AppendBits(bytes, bits, 4);
}

void AppendLittleEndian(std::string& bytes, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    AppendBits(bytes, bits, 8);
}

std::string NpyFloat64(const std::vector<double>& values, const std::vector<int64_t>& shape)
{
    // Reserves room for 8 bytes per value after the header.
    std::string bytes = NpyHeader("<f8", shape);
    bytes.reserve(bytes.size() + values.size() * 8);
    for (const double v : values)
        AppendLittleEndian(bytes, v);
    return bytes;
}

std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members)
{
    // Dates are left at 0 (no clock in the bytes: the same arrays give the same archive).
    std::string archive, directory;
    for (const auto& [name, bytes] : members) {
        const uint32_t crc = Crc32(bytes);
        // The local header's position, which the central directory entry records.
        const uint64_t offset = archive.size();
        // Local file header.
        AppendBits(archive, 0x04034b50, 4);
        AppendBits(archive, 20, 2); // version needed: 2.0
        AppendBits(archive, 0, 2);  // flags
        AppendBits(archive, 0, 2);  // stored
        AppendBits(archive, 0, 4);  // time and date
        AppendBits(archive, crc, 4);
        AppendBits(archive, bytes.size(), 4);
        // Compressed and uncompressed sizes are equal because nothing is compressed.
        AppendBits(archive, bytes.size(), 4);
        AppendBits(archive, name.size(), 2);
        AppendBits(archive, 0, 2); // extra field
        archive += name;
        archive += bytes;
        // Its entry in the central directory.
        AppendBits(directory, 0x02014b50, 4);
        AppendBits(directory, 20, 2); // made by: 2.0
        // Version needed 2.0, no flags, method stored, time and date 0, as in the local header.
        AppendBits(directory, 20, 2);
        AppendBits(directory, 0, 2);
        AppendBits(directory, 0, 2);
        AppendBits(directory, 0, 4);
        AppendBits(directory, crc, 4);
        AppendBits(directory, bytes.size(), 4);
        AppendBits(directory, bytes.size(), 4);
        AppendBits(directory, name.size(), 2);
        AppendBits(directory, 0, 2); // extra field
        AppendBits(directory, 0, 2); // comment
        AppendBits(directory, 0, 2); // disk
        AppendBits(directory, 0, 2); // internal attributes
        AppendBits(directory, 0, 4); // external attributes
        AppendBits(directory, offset, 4);
        directory += name;
    }
    // The directory follows every local entry, and its start is recorded in the end record.
    const uint64_t directoryOffset = archive.size();
    archive += directory;
    // The end record: disk numbers 0, the entry count for this disk and in total, then the
    // directory's size and offset.
    AppendBits(archive, 0x06054b50, 4);
    AppendBits(archive, 0, 2);
    AppendBits(archive, 0, 2);
    AppendBits(archive, members.size(), 2);
    AppendBits(archive, members.size(), 2);
    AppendBits(archive, directory.size(), 4);
    AppendBits(archive, directoryOffset, 4);
    AppendBits(archive, 0, 2); // comment
    return archive;
}
