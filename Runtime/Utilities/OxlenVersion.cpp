#include "Runtime/Utilities/OxlenVersion.h"

#include "Runtime/Core/Format/Format.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const char kExpectedDigit[] = "number digit(0 - 9)";
const char kExpectedSeparator[] = "separator (.)";
const char kExpectedReleaseType[] = "release type(a|b|f|p|x)";

const char* const kReleaseTypeLetters[] = {"a", "b", "f", "p", "x"};

// The result of parsing. The parse is a constant expression, so that the build's own version is
// checked at compile time and kCurrentVersion needs no dynamic initialisation.
struct ParsedVersion
{
    OxlenVersion::Fields fields;
    // Null when the text was accepted; otherwise the item that was expected where `got` stood.
    const char* expected;
    char got;
};

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks the text once and never past its terminator.
class VersionParser
{
public:
    constexpr explicit VersionParser(const char* text) : m_Cursor(text != nullptr ? text : "") {}

    constexpr ParsedVersion Parse()
    {
        for (int field = OxlenVersion::kMajor; field <= OxlenVersion::kRevision; ++field)
        {
            if (field != OxlenVersion::kMajor)
            {
                if (AtEnd())
                    return EndOfText();
                if (*m_Cursor != '.')
                    return Fail(kExpectedSeparator);
                ++m_Cursor;
            }
            if (AtEnd())
                return EndOfText();
            if (!IsDigit(*m_Cursor))
                return Fail(kExpectedDigit);
            m_Result.fields[field] = ReadDigits();
        }
        if (AtEnd())
            return EndOfText();

        unsigned int releaseType = 0;
        switch (*m_Cursor | 0x20) // ASCII letters to lower case
        {
            case 'a':
                releaseType = OxlenVersion::kAlpha;
                break;
            case 'b':
                releaseType = OxlenVersion::kBeta;
                break;
            case 'f':
                releaseType = OxlenVersion::kFinal;
                break;
            case 'p':
                releaseType = OxlenVersion::kPatch;
                break;
            case 'x':
                // Experimental builds carry free text after the letter; none of it is read.
                m_Result.fields[OxlenVersion::kReleaseType] = OxlenVersion::kExperimental;
                return m_Result;
            default:
                return Fail(kExpectedReleaseType);
        }
        m_Result.fields[OxlenVersion::kReleaseType] = releaseType;
        ++m_Cursor;
        if (AtEnd())
            return m_Result;
        if (!IsDigit(*m_Cursor))
            return Fail(kExpectedDigit);
        m_Result.fields[OxlenVersion::kReleaseNumber] = ReadDigits();
        // Anything after the release number is ignored.
        return m_Result;
    }

private:
    constexpr bool AtEnd() const { return *m_Cursor == '\0'; }

    constexpr unsigned int ReadDigits()
    {
        unsigned int value = 0;
        for (; IsDigit(*m_Cursor); ++m_Cursor)
            value = value * 10 + unsigned(*m_Cursor - '0');
        return value;
    }

    // A version that simply stops is final; the release number stays 0.
    constexpr ParsedVersion EndOfText()
    {
        m_Result.fields[OxlenVersion::kReleaseType] = OxlenVersion::kFinal;
        return m_Result;
    }

    // The fields not read stay 0, release type included (alpha).
    constexpr ParsedVersion Fail(const char* expected)
    {
        m_Result.expected = expected;
        m_Result.got = *m_Cursor;
        return m_Result;
    }

    const char* m_Cursor;
    ParsedVersion m_Result = {{0, 0, 0, 0, 0}, nullptr, '\0'};
};

constexpr ParsedVersion ParseVersion(const char* text)
{
    return VersionParser(text).Parse();
}

static_assert(ParseVersion(OXLEN_BUILD_VERSION).expected == nullptr, "The build's version string is malformed");
} // namespace

constinit const OxlenVersion OxlenVersion::kCurrentVersion(ParseVersion(OXLEN_BUILD_VERSION).fields);
constinit const char OxlenVersion::kCurrentVersionString[] = OXLEN_BUILD_VERSION;

OxlenVersion::OxlenVersion(const char* text)
{
    const ParsedVersion parsed = ParseVersion(text);
    m_Fields = parsed.fields;
    if (parsed.expected != nullptr)
        ErrorStringMsg("Invalid version provided - %s or end of string expected, got %c", parsed.expected, parsed.got);
}

core::string OxlenVersion::ToString() const
{
    const unsigned int releaseType = m_Fields[kReleaseType];
    const char* letter = "";
    if (releaseType <= kExperimental)
        letter = kReleaseTypeLetters[releaseType];
    else
        ErrorStringMsg("Invalid release type index - %s expected, got %d", "(0|1|2|3|4)", int(releaseType));
    return core::Format("{0}.{1}.{2}{3}{4}", m_Fields[kMajor], m_Fields[kMinor], m_Fields[kRevision], letter,
                        m_Fields[kReleaseNumber]);
}
