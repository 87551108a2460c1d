#include "Runtime/Scripting/ScriptingAssemblies.h"

#include <climits>
#include <cstring>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<ScriptingAssemblies> s_ScriptingAssemblies(kMemScriptManagerId);

constexpr const char* kFileName = "ScriptingAssemblies.json";
// Skipped members nest at most this deep, so that hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// A strict reader of the JSON text (RFC 8259) for this one document.
class AssemblyListReader
{
public:
    AssemblyListReader(const char* text, size_t length) : m_Text(text), m_End(text + length), m_Position(text) {}

    bool Read(ScriptingAssemblies& out)
    {
        bool sawNames = false;
        bool sawTypes = false;
        if (!Expect('{'))
            return false;
        if (Peek() != '}')
        {
            for (;;)
            {
                core::string key(kMemTempAlloc);
                if (!ReadString(key) || !Expect(':'))
                    return false;
                bool read;
                if (key == "names")
                    read = ReadNames(out.names, sawNames);
                else if (key == "types")
                    read = ReadTypes(out.types, sawTypes);
                else
                    read = SkipValue(0);
                if (!read)
                    return false;
                if (Peek() != ',')
                    break;
                ++m_Position;
            }
        }
        if (!Expect('}'))
            return false;
        SkipBlanks();
        if (m_Position != m_End)
            return Fail("text after the document");
        if (!sawNames || !sawTypes)
            return Fail(sawNames ? "no \"types\" member" : "no \"names\" member");
        if (out.names.size() != out.types.size())
            return Fail("\"names\" and \"types\" differ in length");
        return true;
    }

    const char* Error() const { return m_Error; }
    size_t ErrorOffset() const { return static_cast<size_t>(m_ErrorPosition - m_Text); }

private:
    bool Fail(const char* error)
    {
        if (m_Error == nullptr)
        {
            m_Error = error;
            m_ErrorPosition = m_Position;
        }
        return false;
    }

    void SkipBlanks()
    {
        while (m_Position != m_End &&
               (*m_Position == ' ' || *m_Position == '\t' || *m_Position == '\n' || *m_Position == '\r'))
            ++m_Position;
    }

    // The next character after blanks, 0 at the end.
    char Peek()
    {
        SkipBlanks();
        return m_Position != m_End ? *m_Position : '\0';
    }

    bool Expect(char c)
    {
        if (Peek() != c)
            return Fail(m_Position == m_End ? "unexpected end of text" : "unexpected character");
        ++m_Position;
        return true;
    }

    bool ReadHex4(uint32_t& value)
    {
        if (m_End - m_Position < 4)
            return Fail("truncated \\u escape");
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = *m_Position++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        return true;
    }

    static void AppendUtf8(core::string& out, uint32_t codePoint)
    {
        if (codePoint < 0x80)
        {
            out += static_cast<char>(codePoint);
        }
        else if (codePoint < 0x800)
        {
            out += static_cast<char>(0xC0 | (codePoint >> 6));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else if (codePoint < 0x10000)
        {
            out += static_cast<char>(0xE0 | (codePoint >> 12));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (codePoint >> 18));
            out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }

    bool ReadEscape(core::string& out)
    {
        if (m_Position == m_End)
            return Fail("unterminated string");
        const char c = *m_Position++;
        switch (c)
        {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return Fail("bad escape");
        }
        uint32_t unit = 0;
        if (!ReadHex4(unit))
            return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return Fail("lone low surrogate");
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            uint32_t low = 0;
            if (m_End - m_Position < 2 || m_Position[0] != '\\' || m_Position[1] != 'u')
                return Fail("lone high surrogate");
            m_Position += 2;
            if (!ReadHex4(low))
                return false;
            if (low < 0xDC00 || low > 0xDFFF)
                return Fail("lone high surrogate");
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, unit);
        return true;
    }

    bool ReadString(core::string& out)
    {
        if (!Expect('"'))
            return false;
        for (;;)
        {
            if (m_Position == m_End)
                return Fail("unterminated string");
            const char c = *m_Position;
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("control character in a string");
            ++m_Position;
            if (c == '"')
                return true;
            if (c != '\\')
                out += c;
            else if (!ReadEscape(out))
                return false;
        }
    }

    // A JSON number; `integer` is set when it is one within the int range.
    bool ReadNumber(bool& isInteger, int& integer)
    {
        SkipBlanks();
        const char* start = m_Position;
        bool negative = false;
        if (m_Position != m_End && *m_Position == '-')
        {
            negative = true;
            ++m_Position;
        }
        if (m_Position == m_End || *m_Position < '0' || *m_Position > '9')
            return Fail("bad number");
        long long magnitude = 0;
        bool fits = true;
        if (*m_Position == '0')
        {
            ++m_Position;
        }
        else
        {
            while (m_Position != m_End && *m_Position >= '0' && *m_Position <= '9')
            {
                magnitude = magnitude * 10 + (*m_Position - '0');
                if (magnitude > static_cast<long long>(INT_MAX) + 1)
                {
                    fits = false;
                    magnitude = static_cast<long long>(INT_MAX) + 1;
                }
                ++m_Position;
            }
        }
        isInteger = true;
        if (m_Position != m_End && *m_Position == '.')
        {
            isInteger = false;
            ++m_Position;
            if (!SkipDigits())
                return Fail("bad number");
        }
        if (m_Position != m_End && (*m_Position == 'e' || *m_Position == 'E'))
        {
            isInteger = false;
            ++m_Position;
            if (m_Position != m_End && (*m_Position == '+' || *m_Position == '-'))
                ++m_Position;
            if (!SkipDigits())
                return Fail("bad number");
        }
        const long long value = negative ? -magnitude : magnitude;
        if (isInteger && (!fits || value > INT_MAX || value < INT_MIN))
            isInteger = false;
        integer = isInteger ? static_cast<int>(value) : 0;
        return m_Position != start;
    }

    bool SkipDigits()
    {
        const char* start = m_Position;
        while (m_Position != m_End && *m_Position >= '0' && *m_Position <= '9')
            ++m_Position;
        return m_Position != start;
    }

    bool ReadWord(const char* word)
    {
        const size_t length = std::strlen(word);
        if (static_cast<size_t>(m_End - m_Position) < length || std::memcmp(m_Position, word, length) != 0)
            return Fail("unexpected character");
        m_Position += length;
        return true;
    }

    bool SkipValue(int depth)
    {
        if (depth >= kMaxDepth)
            return Fail("nested too deeply");
        const char c = Peek();
        if (c == '"')
        {
            core::string ignored(kMemTempAlloc);
            return ReadString(ignored);
        }
        if (c == '{' || c == '[')
        {
            const char close = c == '{' ? '}' : ']';
            ++m_Position;
            if (Peek() == close)
            {
                ++m_Position;
                return true;
            }
            for (;;)
            {
                if (c == '{')
                {
                    core::string ignored(kMemTempAlloc);
                    if (!ReadString(ignored) || !Expect(':'))
                        return false;
                }
                if (!SkipValue(depth + 1))
                    return false;
                if (Peek() != ',')
                    break;
                ++m_Position;
            }
            return Expect(close);
        }
        if (c == 't')
            return ReadWord("true");
        if (c == 'f')
            return ReadWord("false");
        if (c == 'n')
            return ReadWord("null");
        bool isInteger = false;
        int integer = 0;
        return ReadNumber(isInteger, integer);
    }

    // The elements of an array, each read by `element`.
    template <typename ReadElement>
    bool ReadArray(bool& seen, ReadElement element)
    {
        if (seen)
            return Fail("repeated member");
        seen = true;
        if (!Expect('['))
            return false;
        if (Peek() == ']')
        {
            ++m_Position;
            return true;
        }
        for (;;)
        {
            if (!element())
                return false;
            if (Peek() != ',')
                break;
            ++m_Position;
        }
        return Expect(']');
    }

    bool ReadNames(dynamic_array<core::string>& names, bool& seen)
    {
        return ReadArray(seen,
                         [&]()
                         {
                             core::string name(kMemDefault);
                             if (Peek() != '"')
                                 return Fail("a name that is not a string");
                             if (!ReadString(name))
                                 return false;
                             names.push_back(name);
                             return true;
                         });
    }

    bool ReadTypes(dynamic_array<int>& types, bool& seen)
    {
        return ReadArray(seen,
                         [&]()
                         {
                             bool isInteger = false;
                             int value = 0;
                             const char c = Peek();
                             if (c != '-' && (c < '0' || c > '9'))
                                 return Fail("a kind that is not a number");
                             if (!ReadNumber(isInteger, value))
                                 return false;
                             if (!isInteger)
                                 return Fail("a kind that is not a 32-bit integer");
                             types.push_back(value);
                             return true;
                         });
    }

    const char* m_Text;
    const char* m_End;
    const char* m_Position;
    const char* m_Error = nullptr;
    const char* m_ErrorPosition = nullptr;
};
} // namespace

ScriptingAssemblies& GetScriptingAssemblies()
{
    return *s_ScriptingAssemblies;
}

bool ParseScriptingAssemblies(const char* text, size_t length, ScriptingAssemblies& out)
{
    ScriptingAssemblies parsed;
    AssemblyListReader reader(text, length);
    if (!reader.Read(parsed))
    {
        ErrorStringMsg("%s: %s at byte %zu", kFileName, reader.Error(), reader.ErrorOffset());
        return false;
    }
    out.names = parsed.names;
    out.types = parsed.types;
    return true;
}

bool LoadScriptingAssemblies(const core::string& dataFolder)
{
    const core::string path = AppendPathName(dataFolder, kFileName);
    core::string text(kMemTempAlloc);
    if (!ReadStringFromFile(text, path))
    {
        ErrorStringMsg("The assembly list '%s' cannot be read", path.c_str());
        return false;
    }
    ScriptingAssemblies assemblies;
    if (!ParseScriptingAssemblies(text.c_str(), text.size(), assemblies))
        return false;
    ScriptingManager::SetScriptingAssemblies(assemblies);
    return true;
}
