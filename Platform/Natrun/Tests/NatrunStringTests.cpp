// Managed strings are UTF-16; the engine converts them back with its own UTF-16 to UTF-8 code.
#include <string>

#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/Utilities/UTF8.h"

using namespace NatrunBinding;

namespace
{
std::u16string UnitsOf(NatrunString* string)
{
    return std::u16string(reinterpret_cast<const char16_t*>(natrun_string_chars(string)),
                          static_cast<size_t>(natrun_string_length(string)));
}

std::string EngineUtf8(NatrunString* string)
{
    core::string text(kMemTempAlloc);
    ConvertUTF16toUTF8(natrun_string_chars(string), static_cast<size_t>(natrun_string_length(string)), text);
    return std::string(text.c_str(), text.size());
}

TEST_F(NatrunTest, Utf8BecomesUtf16AndComesBackUnchanged)
{
    const struct
    {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"h\xc3\xa9llo", u"h\u00e9llo"},
        {"\xe2\x82\xac 5", u"\u20ac 5"},
        // Outside the basic plane: one surrogate pair.
        {"a\xf0\x9f\x98\x80z", u"a\U0001F600z"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        NatrunString* string = natrun_string_new(c.utf8.c_str());
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(UnitsOf(string), c.utf16);
        EXPECT_EQ(natrun_string_chars(string)[natrun_string_length(string)], 0);
        EXPECT_EQ(EngineUtf8(string), c.utf8);
    }
}

TEST_F(NatrunTest, BrokenUtf8BecomesReplacementCharacters)
{
    const struct
    {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"a\xff" "b", u"a\uFFFDb"},
        {"\xc3", u"\uFFFD"},
        {"\xe2\x82", u"\uFFFD\uFFFD"},
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xc0\xaf", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.utf8.size());
        EXPECT_EQ(UnitsOf(natrun_string_new_len(c.utf8.data(), static_cast<uint32_t>(c.utf8.size()))), c.utf16);
    }
}

TEST_F(NatrunTest, StringsTakeExactlyTheLengthGiven)
{
    const char text[] = {'a', '\0', 'b', 'c'};
    EXPECT_EQ(UnitsOf(natrun_string_new_len(text, 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(natrun_string_length(natrun_string_new_len(nullptr, 0)), 0);
    EXPECT_EQ(natrun_string_new_len(nullptr, 4), nullptr);
    EXPECT_EQ(natrun_string_new(nullptr), nullptr);
    const uint16_t units[] = {0xD83D, 0xDE00};
    EXPECT_EQ(UnitsOf(natrun_string_new_utf16(units, 2)), u"\U0001F600");
}

TEST_F(NatrunTest, StringLengthsOutsideTheLimitsAreRefused)
{
    const uint16_t unit = 'x';
    EXPECT_EQ(natrun_string_new_utf16(&unit, -1), nullptr);
    // Refused before anything is read or allocated.
    EXPECT_EQ(natrun_string_new_utf16(&unit, kNatrunStringMaxLength + 1), nullptr);
}

TEST_F(NatrunTest, TypeNamesComeBackAsHostTexts)
{
    char* name = natrun_type_get_name(CorlibType("String"));
    EXPECT_STREQ(name, "System.String");
    natrun_free(name);
    char* qualified = natrun_type_get_assembly_qualified_name(CorlibType("Int32"));
    EXPECT_STREQ(qualified, "System.Int32, mscorlib");
    natrun_free(qualified);
}
} // namespace
