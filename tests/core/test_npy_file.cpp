// The .npy header: numpy's magic and version, the header's length, the dict literal padded with
// spaces and ended with "\n" so that the data starts at a multiple of 64 bytes; and a whole file's
// values right after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/npy_file.h"

namespace {

size_t LengthField(const std::string& bytes)
{
    return static_cast<uint8_t>(bytes[8]) | (static_cast<size_t>(static_cast<uint8_t>(bytes[9])) << 8);
}

struct HeaderCase {
    const char* name;
    std::string descr;
    std::vector<int64_t> shape;
    std::string dict;  // the literal numpy reads
    size_t nSpaces;    // the padding that brings the data to the next multiple of 64
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class NpyHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(NpyHeaderTest, PadsTheDataToAMultipleOf64AndSaysWhereItStarts)
{
    const HeaderCase& c = GetParam();
    const std::string header = NpyHeader(c.descr, c.shape);
    const size_t length = c.dict.size() + c.nSpaces + 1;
    std::string expected("\x93NUMPY\x01\x00", 8);
    expected += static_cast<char>(length & 0xFF);
    expected += static_cast<char>(length >> 8);
    expected += c.dict + std::string(c.nSpaces, ' ') + "\n";
    EXPECT_EQ(header, expected);
    EXPECT_EQ(header.size() % 64, 0u);
    ASSERT_GE(header.size(), 10u);
    EXPECT_EQ(10 + LengthField(header), header.size());
}

// The program writes float32 matrices (frames x bins) and float64 tables (rows x 3, and columns);
// their headers end between 66 and 106 bytes before padding. The headers of more dimensions put
// the end just before the boundary at 128, on it, and just after it.
INSTANTIATE_TEST_SUITE_P(
    Shapes, NpyHeaderTest,
    ::testing::Values(
        HeaderCase{"Scalar", "<f8", {}, "{'descr': '<f8', 'fortran_order': False, 'shape': (), }", 62},
        HeaderCase{"EmptyColumn", "<f8", {0}, "{'descr': '<f8', 'fortran_order': False, 'shape': (0,), }", 60},
        HeaderCase{"Column", "<f8", {1025}, "{'descr': '<f8', 'fortran_order': False, 'shape': (1025,), }", 57},
        HeaderCase{"Table", "<f8", {512, 3}, "{'descr': '<f8', 'fortran_order': False, 'shape': (512, 3), }", 56},
        HeaderCase{"Matrix", "<f4", {123456, 32769},
                   "{'descr': '<f4', 'fortran_order': False, 'shape': (123456, 32769), }", 49},
        HeaderCase{"LargestDimensions", "<f4", {INT64_MAX, INT64_MAX},
                   "{'descr': '<f4', 'fortran_order': False, 'shape': (9223372036854775807, "
                   "9223372036854775807), }",
                   22},
        HeaderCase{"OneByteBeforeTheBoundary", "<f8", std::vector<int64_t>(7, 1000000),
                   "{'descr': '<f8', 'fortran_order': False, 'shape': (1000000, 1000000, 1000000, 1000000, "
                   "1000000, 1000000, 1000000), }",
                   1},
        HeaderCase{"OnTheBoundary", "<f4", {10000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000},
                   "{'descr': '<f4', 'fortran_order': False, 'shape': (10000000, 1000000, 1000000, 1000000, "
                   "1000000, 1000000, 1000000), }",
                   0},
        HeaderCase{"OneByteAfterTheBoundary", "<f8", {100000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000},
                   "{'descr': '<f8', 'fortran_order': False, 'shape': (100000000, 1000000, 1000000, 1000000, "
                   "1000000, 1000000, 1000000), }",
                   63}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// A whole file: the values start where the length field says, at a multiple of 64, and run to the
// end of the file, in C order and little-endian.
TEST(NpyFile, TheValuesStartWhereTheHeaderSaysAtAMultipleOf64)
{
    struct Case {
        std::vector<int64_t> shape;
        size_t nValues;
    };
    for (const Case& c : {Case{{}, 1}, Case{{0}, 0}, Case{{5}, 5}, Case{{4, 3}, 12}, Case{{2, 3, 4}, 24}}) {
        std::vector<double> values(c.nValues);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = (i % 2 ? -1.0 : 1.0) * (0.25 + static_cast<double>(i) * 1e-3);
        const std::string bytes = NpyFloat64(values, c.shape);
        SCOPED_TRACE(NpyHeader("<f8", c.shape));
        ASSERT_GE(bytes.size(), 10u);
        const size_t start = 10 + LengthField(bytes);
        EXPECT_EQ(start % 64, 0u);
        EXPECT_EQ(bytes.compare(0, start, NpyHeader("<f8", c.shape)), 0);
        ASSERT_EQ(bytes.size(), start + 8 * values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            uint64_t bits = 0;
            for (int b = 0; b < 8; ++b)
                bits |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[start + 8 * i + b])) << (8 * b);
            double value;
            std::memcpy(&value, &bits, 8);
            EXPECT_EQ(value, values[i]) << "value " << i;
        }
    }
}

} // namespace
