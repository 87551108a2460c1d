// The data writer's text: what a document parses into, and the line and message of each syntax
// fault.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tools/DataWriter/DataWriterText.h"

namespace
{
bool ParseText(const std::string& text, DataWriterDocument& document, DataWriterError& error)
{
    return ParseDataWriterText(text.data(), text.size(), document, error);
}

TEST(DataWriterText, ADocumentParsesIntoItsFormatExternalsAndObjects)
{
    const std::string text = "# fixtures for a reader\n"
                             "format 22 big-endian   # swapped\n"
                             "external \"shared.assets\"\n"
                             "external \"library/oxlen default resources\" guid 0000000000000000e000000000000000 "
                             "type 3\n"
                             "\n"
                             "object -7 TagManager\n"
                             "  tags: [\"a\\\"b\", \"\\x41\\t\",\n"
                             "         ]\n"
                             "  \"Odd Name\": {first: -12, second: {file: 1, id: 0x10}}\n"
                             "  flag: true\n"
                             "object 9223372036854775807 GameObject\n";
    DataWriterDocument document;
    DataWriterError error;
    ASSERT_TRUE(ParseText(text, document, error)) << error.line << ": " << error.message;
    EXPECT_EQ(document.formatVersion, 22u);
    EXPECT_EQ(document.formatLine, 2);
    EXPECT_TRUE(document.bigEndian);
    ASSERT_EQ(document.externals.size(), 2u);
    EXPECT_EQ(document.externals[0].path, "shared.assets");
    EXPECT_FALSE(document.externals[0].guid.IsValid());
    EXPECT_EQ(document.externals[1].guid, OxlenGUID(0, 0, 14, 0));
    EXPECT_EQ(document.externals[1].type, 3);
    EXPECT_EQ(document.externals[1].line, 4);

    ASSERT_EQ(document.objects.size(), 2u);
    const DataWriterObject& tags = document.objects[0];
    EXPECT_EQ(tags.pathID, -7);
    EXPECT_EQ(tags.className, "TagManager");
    EXPECT_EQ(tags.line, 6);
    ASSERT_EQ(tags.fields.size(), 3u);
    const DataWriterValue& list = tags.fields[0].value;
    EXPECT_EQ(list.kind, DataWriterValue::kArray);
    ASSERT_EQ(list.elements.size(), 2u);
    EXPECT_EQ(list.elements[0].text, "a\"b");
    EXPECT_EQ(list.elements[1].text, "A\t");
    EXPECT_EQ(tags.fields[1].name, "Odd Name");
    EXPECT_EQ(tags.fields[1].line, 9);
    const DataWriterValue& pair = tags.fields[1].value;
    ASSERT_EQ(pair.kind, DataWriterValue::kStruct);
    ASSERT_EQ(pair.members.size(), 2u);
    EXPECT_EQ(pair.members[0].value.kind, DataWriterValue::kWord);
    EXPECT_EQ(pair.members[0].value.text, "-12");
    EXPECT_EQ(pair.members[1].value.members[1].value.text, "0x10");
    EXPECT_EQ(tags.fields[2].value.kind, DataWriterValue::kBoolean);
    EXPECT_TRUE(tags.fields[2].value.boolean);

    EXPECT_EQ(document.objects[1].pathID, INT64_MAX);
    EXPECT_TRUE(document.objects[1].fields.empty());
}

TEST(DataWriterText, WithoutAFormatLineTheCurrentFormatIsWrittenLittleEndian)
{
    DataWriterDocument document;
    DataWriterError error;
    ASSERT_TRUE(ParseText("", document, error));
    EXPECT_EQ(document.formatVersion, 22u);
    EXPECT_EQ(document.formatLine, 0);
    EXPECT_FALSE(document.bigEndian);
}

TEST(DataWriterText, EachFaultNamesItsLine)
{
    const struct
    {
        std::string text;
        int line;
        std::string message;
    } cases[] = {
        {"format 22\nformat 22\n", 2, "the format is already given on line 1"},
        {"object 1 A\nformat 22\n", 2, "the format line comes before externals and objects"},
        {"format twenty\n", 1, "\"format\" needs a format version number"},
        {"format 22 little\n", 1, "unexpected \"little\" at the end of the line"},
        {"external shared\n", 1, "\"external\" needs the file's path as a string"},
        {"external \"a\" guid 123\n", 1, "\"guid\" needs 32 hexadecimal digits"},
        {"external \"a\" guid 0000000000000000000000000000000g\n", 1, "\"guid\" needs 32 hexadecimal digits"},
        {"external \"a\" type 2147483648\n", 1, "\"type\" needs a 32-bit number"},
        {"object 0 A\n", 1, "\"object\" needs a path id, a 64-bit number other than 0"},
        {"object 9223372036854775808 A\n", 1, "\"object\" needs a path id, a 64-bit number other than 0"},
        {"\n\nobject 1\n", 3, "\"object\" needs a class name after the path id"},
        {"m_Name: \"x\"\n", 1, "a field outside an object: an \"object\" line comes first"},
        {"objects 1 A\n", 1, "unknown directive \"objects\""},
        {"{\n", 1, "expected \"format\", \"external\" or \"object\""},
        {"object 1 A\n  m_Name: \"abc\n", 2, "the string does not end on its line"},
        {"object 1 A\n  m_Name: \"a\\q\"\n", 2, "unknown escape \\q"},
        {"object 1 A\n  m_Name: \"\\x4\"\n", 2, "\\x needs two hexadecimal digits"},
        {"object 1 A\n  m_List: [1, 2\n", 2, "the list opened here is not closed with ]"},
        {"object 1 A\n  m_List: [1 2]\n", 2, "expected \",\" or \"]\", not \"2\""},
        {"object 1 A\n  m_List: [\n    1,\n    }\n", 4, "expected a value, not \"}\""},
        {"object 1 A\n  m_Pair: {x 1}\n", 2, "expected \"name: value\" inside braces, not \"x\""},
        {"object 1 A\n  m_Value:\n", 2, "expected a value, not end of the line"},
        {"object 1 A\n  m_Value: 1 2\n", 2, "unexpected \"2\" at the end of the line"},
        {"object 1 A\n  m_Value: " + std::string(65, '[') + "\n", 2, "values nest deeper than 64 levels"},
    };
    for (const auto& c : cases)
    {
        DataWriterDocument document;
        DataWriterError error;
        EXPECT_FALSE(ParseText(c.text, document, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
}
} // namespace
