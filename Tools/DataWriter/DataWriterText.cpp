#include "Tools/DataWriter/DataWriterText.h"

#include <cstring>

#include "Runtime/Utilities/StringParsing.h"
#include "Tools/DataWriter/DataWriterNumbers.h"

namespace
{
enum TokenKind
{
    kTokenEnd,
    kTokenNewline,
    // A run of characters that are neither blank nor punctuation: numbers, names, keywords.
    kTokenWord,
    kTokenString,
    kTokenPunctuation,
};

struct Token
{
    TokenKind kind = kTokenEnd;
    int line = 1;
    std::string text;
};

bool IsWordCharacter(char c)
{
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '#' && c != '"' && strchr("{}[]:,", c) == nullptr;
}

class Lexer
{
public:
    Lexer(const char* text, size_t size) : m_At(text), m_End(text + size) {}

    bool Next(Token& token, DataWriterError& error)
    {
        SkipBlanksAndComments();
        token = Token{kTokenEnd, m_Line, {}};
        if (m_At == m_End)
            return true;
        const char c = *m_At;
        if (c == '\n')
        {
            ++m_At;
            ++m_Line;
            token.kind = kTokenNewline;
            return true;
        }
        if (c == '"')
            return ReadString(token, error);
        if (!IsWordCharacter(c))
        {
            ++m_At;
            token.kind = kTokenPunctuation;
            token.text.assign(1, c);
            return true;
        }
        const char* start = m_At;
        while (m_At != m_End && IsWordCharacter(*m_At))
            ++m_At;
        token.kind = kTokenWord;
        token.text.assign(start, size_t(m_At - start));
        return true;
    }

private:
    void SkipBlanksAndComments()
    {
        while (m_At != m_End)
        {
            if (*m_At == ' ' || *m_At == '\t' || *m_At == '\r')
                ++m_At;
            else if (*m_At == '#')
                while (m_At != m_End && *m_At != '\n')
                    ++m_At;
            else
                break;
        }
    }

    bool ReadString(Token& token, DataWriterError& error)
    {
        token.kind = kTokenString;
        ++m_At;
        while (m_At != m_End && *m_At != '"' && *m_At != '\n')
        {
            const char c = *m_At++;
            if (c != '\\')
            {
                token.text.push_back(c);
                continue;
            }
            if (m_At == m_End || *m_At == '\n')
                break;
            const char escaped = *m_At++;
            switch (escaped)
            {
                case '"':
                case '\\':
                    token.text.push_back(escaped);
                    break;
                case 'n':
                    token.text.push_back('\n');
                    break;
                case 't':
                    token.text.push_back('\t');
                    break;
                case 'r':
                    token.text.push_back('\r');
                    break;
                case '0':
                    token.text.push_back('\0');
                    break;
                case 'x':
                {
                    const int high = m_End - m_At >= 2 ? HexDigitValue(m_At[0]) : -1;
                    const int low = high >= 0 ? HexDigitValue(m_At[1]) : -1;
                    if (low < 0)
                        return Fail(error, "\\x needs two hexadecimal digits");
                    token.text.push_back(char(high * 16 + low));
                    m_At += 2;
                    break;
                }
                default:
                {
                    std::string message = "unknown escape \\";
                    message.push_back(escaped);
                    return Fail(error, message);
                }
            }
        }
        if (m_At == m_End || *m_At != '"')
            return Fail(error, "the string does not end on its line");
        ++m_At;
        return true;
    }

    bool Fail(DataWriterError& error, const std::string& message)
    {
        error = {m_Line, message};
        return false;
    }

    const char* m_At;
    const char* m_End;
    int m_Line = 1;
};

class Parser
{
public:
    Parser(const char* text, size_t size, DataWriterDocument& document, DataWriterError& error)
        : m_Lexer(text, size), m_Document(document), m_Error(error)
    {
    }

    bool Parse()
    {
        if (!Advance() || !Advance())
            return false;
        for (;;)
        {
            if (!SkipNewlines())
                return false;
            if (m_Token.kind == kTokenEnd)
                return true;
            if (IsFieldStart())
                return Fail(m_Token.line, "a field outside an object: an \"object\" line comes first");
            if (m_Token.kind != kTokenWord)
                return Fail(m_Token.line, "expected \"format\", \"external\" or \"object\"");
            bool parsed = false;
            if (m_Token.text == "format")
                parsed = ParseFormat();
            else if (m_Token.text == "external")
                parsed = ParseExternal();
            else if (m_Token.text == "object")
                parsed = ParseObject();
            else
                return Fail(m_Token.line, "unknown directive \"" + m_Token.text + "\"");
            if (!parsed)
                return false;
        }
    }

private:
    // The current token and the one after it, for telling a field ("name:") from a directive.
    bool Advance()
    {
        m_Token = std::move(m_Next);
        return m_Lexer.Next(m_Next, m_Error);
    }

    bool SkipNewlines()
    {
        while (m_Token.kind == kTokenNewline)
        {
            if (!Advance())
                return false;
        }
        return true;
    }

    bool IsPunctuation(char c) const { return m_Token.kind == kTokenPunctuation && m_Token.text[0] == c; }
    bool IsFieldStart() const
    {
        return (m_Token.kind == kTokenWord || m_Token.kind == kTokenString) && m_Next.kind == kTokenPunctuation &&
               m_Next.text[0] == ':';
    }

    bool Fail(int line, const std::string& message)
    {
        m_Error = {line, message};
        return false;
    }

    bool ExpectLineEnd()
    {
        if (m_Token.kind != kTokenNewline && m_Token.kind != kTokenEnd)
            return Fail(m_Token.line, "unexpected " + Describe(m_Token) + " at the end of the line");
        return true;
    }

    static std::string Describe(const Token& token)
    {
        switch (token.kind)
        {
            case kTokenEnd:
                return "end of the text";
            case kTokenNewline:
                return "end of the line";
            case kTokenString:
                return "string \"" + token.text + "\"";
            default:
                return "\"" + token.text + "\"";
        }
    }

    bool ParseFormat()
    {
        const int line = m_Token.line;
        if (m_Document.formatLine != 0)
            return Fail(line, "the format is already given on line " + std::to_string(m_Document.formatLine));
        if (!m_Document.externals.empty() || !m_Document.objects.empty())
            return Fail(line, "the format line comes before externals and objects");
        if (!Advance())
            return false;
        uint64_t version = 0;
        if (m_Token.kind != kTokenWord || !ParseUnsignedWord(m_Token.text, UINT32_MAX, version))
            return Fail(line, "\"format\" needs a format version number");
        m_Document.formatVersion = uint32_t(version);
        m_Document.formatLine = line;
        if (!Advance())
            return false;
        if (m_Token.kind == kTokenWord && m_Token.text == "big-endian")
        {
            m_Document.bigEndian = true;
            if (!Advance())
                return false;
        }
        return ExpectLineEnd();
    }

    bool ParseExternal()
    {
        DataWriterExternal external;
        external.line = m_Token.line;
        if (!Advance())
            return false;
        if (m_Token.kind != kTokenString)
            return Fail(external.line, "\"external\" needs the file's path as a string");
        external.path = m_Token.text;
        if (!Advance())
            return false;
        while (m_Token.kind == kTokenWord && (m_Token.text == "guid" || m_Token.text == "type"))
        {
            const bool isGUID = m_Token.text == "guid";
            if (!Advance())
                return false;
            if (isGUID && !ParseGUID(m_Token, external.guid))
                return Fail(external.line, "\"guid\" needs 32 hexadecimal digits");
            int64_t type = 0;
            if (!isGUID && (m_Token.kind != kTokenWord || !ParseSignedWord(m_Token.text, INT32_MIN, INT32_MAX, type)))
                return Fail(external.line, "\"type\" needs a 32-bit number");
            if (!isGUID)
                external.type = int32_t(type);
            if (!Advance())
                return false;
        }
        if (!ExpectLineEnd())
            return false;
        m_Document.externals.push_back(std::move(external));
        return true;
    }

    static bool ParseGUID(const Token& token, OxlenGUID& guid)
    {
        if (token.kind != kTokenWord || token.text.size() != 32)
            return false;
        for (char c : token.text)
        {
            if (HexDigitValue(c) < 0)
                return false;
        }
        guid = StringToGUID(core::string_ref(token.text.data(), token.text.size()));
        return true;
    }

    bool ParseObject()
    {
        DataWriterObject object;
        object.line = m_Token.line;
        if (!Advance())
            return false;
        if (m_Token.kind != kTokenWord || !ParseSignedWord(m_Token.text, INT64_MIN, INT64_MAX, object.pathID) ||
            object.pathID == 0)
            return Fail(object.line, "\"object\" needs a path id, a 64-bit number other than 0");
        if (!Advance())
            return false;
        if (m_Token.kind != kTokenWord)
            return Fail(object.line, "\"object\" needs a class name after the path id");
        object.className = m_Token.text;
        if (!Advance() || !ExpectLineEnd())
            return false;
        for (;;)
        {
            if (!SkipNewlines())
                return false;
            if (!IsFieldStart())
                break;
            DataWriterMember field;
            if (!ParseMember(field, 0) || !ExpectLineEnd())
                return false;
            object.fields.push_back(std::move(field));
        }
        m_Document.objects.push_back(std::move(object));
        return true;
    }

    // "name: value"; the current token is the name.
    bool ParseMember(DataWriterMember& member, int depth)
    {
        member.name = m_Token.text;
        member.line = m_Token.line;
        if (!Advance() || !Advance())
            return false;
        return ParseValue(member.value, depth);
    }

    // Inside brackets and braces a value may continue on the following lines.
    bool ParseValue(DataWriterValue& value, int depth)
    {
        if (depth >= kDataWriterMaxValueDepth)
            return Fail(m_Token.line,
                        "values nest deeper than " + std::to_string(kDataWriterMaxValueDepth) + " levels");
        if (depth > 0 && !SkipNewlines())
            return false;
        value.line = m_Token.line;
        if (m_Token.kind == kTokenString)
        {
            value.kind = DataWriterValue::kString;
            value.text = m_Token.text;
            return Advance();
        }
        if (m_Token.kind == kTokenWord)
        {
            value.kind =
                m_Token.text == "true" || m_Token.text == "false" ? DataWriterValue::kBoolean : DataWriterValue::kWord;
            value.boolean = m_Token.text == "true";
            value.text = m_Token.text;
            return Advance();
        }
        if (IsPunctuation('['))
        {
            value.kind = DataWriterValue::kArray;
            return ParseList(']', depth,
                             [&]
                             {
                                 value.elements.emplace_back();
                                 return ParseValue(value.elements.back(), depth + 1);
                             });
        }
        if (IsPunctuation('{'))
        {
            value.kind = DataWriterValue::kStruct;
            return ParseList('}', depth,
                             [&]
                             {
                                 if (!IsFieldStart())
                                     return Fail(m_Token.line,
                                                 "expected \"name: value\" inside braces, not " + Describe(m_Token));
                                 value.members.emplace_back();
                                 return ParseMember(value.members.back(), depth + 1);
                             });
        }
        return Fail(m_Token.line, "expected a value, not " + Describe(m_Token));
    }

    // Items separated by commas up to the closing character; a comma may follow the last item.
    template <class ParseItem>
    bool ParseList(char closing, int depth, ParseItem&& parseItem)
    {
        const int opening = m_Token.line;
        if (!Advance())
            return false;
        for (;;)
        {
            if (!SkipNewlines())
                return false;
            if (IsPunctuation(closing))
                return Advance();
            if (m_Token.kind == kTokenEnd)
                return Fail(opening, std::string("the list opened here is not closed with ") + closing);
            if (!parseItem() || !SkipNewlines())
                return false;
            if (m_Token.kind == kTokenEnd)
                return Fail(opening, std::string("the list opened here is not closed with ") + closing);
            if (IsPunctuation(','))
            {
                if (!Advance())
                    return false;
            }
            else if (!IsPunctuation(closing))
            {
                return Fail(m_Token.line,
                            std::string("expected \",\" or \"") + closing + "\", not " + Describe(m_Token));
            }
        }
    }

    Lexer m_Lexer;
    Token m_Token;
    Token m_Next;
    DataWriterDocument& m_Document;
    DataWriterError& m_Error;
};
} // namespace

bool ParseDataWriterText(const char* text, size_t size, DataWriterDocument& document, DataWriterError& error)
{
    return Parser(text, size, document, error).Parse();
}
