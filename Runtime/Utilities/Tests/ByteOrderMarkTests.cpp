#include <string>

#include <gtest/gtest.h>

#include "Runtime/Utilities/ByteOrderMark.h"

namespace
{
TEST(ByteOrderMark, IdentifiesMarkByLength)
{
    using namespace ByteOrderMark;
    struct Case
    {
        std::string data;
        EMark expected;
    };
    const Case cases[] = {
        {"", kNone},
        {"\xEF", kNone},
        {std::string("\xFF\xFE\x00\x00", 4), kUTF32LittleEndian},
        {std::string("\xFF\xFE\x00", 3), kUTF16LittleEndian},
        {"\xFF\xFE", kUTF16LittleEndian},
        {"\xFF\xFE"
         "ab",
         kUTF16LittleEndian},
        {std::string("\x00\x00\xFE\xFF", 4), kUTF32BigEndian},
        {"+/v8", kUTF7},
        {"+/vX", kUTF7},
        {"+/v", kNone},
        {"\xEF\xBB\xBF", kUTF8},
        {"\xEF\xBB\xBF"
         "x",
         kUTF8},
        {"\xEF\xBB", kNone},
        {"\xFE\xFF", kUTF16BigEndian},
        {"\xFE\xFF"
         "ab",
         kUTF16BigEndian},
        {"abcd", kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdentifyMark(c.data.data(), c.data.size()), c.expected) << c.data.size();
}
} // namespace
