// Expansion of composite format strings.
#include "Runtime/Core/Format/Format.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/StringParsing.h"

namespace core
{
namespace
{
typedef core::basic_string_ref<char> string_view;

// Index of the argument the identifier selects, or -1.
int ResolveArgument(string_view identifier, const FormatArgs& args)
{
    const int count = args.Count();
    if (!identifier.empty() && identifier[0] >= '0' && identifier[0] <= '9')
    {
        const int index = StringToInt(identifier);
        return index >= 0 && index < count ? index : -1;
    }
    if (!args.HasNamedArguments())
        return -1;
    for (int i = 0; i < count; ++i)
    {
        const NamedFormatArg* named = args.GetAsNamedArgument(i);
        if (named == nullptr)
            continue;
        if (strlen(named->name) == identifier.size() && memcmp(named->name, identifier.data(), identifier.size()) == 0)
            return i;
    }
    return -1;
}

// Reduces each "{{" and "}}" to one brace.
core::string UnescapeBraces(string_view content)
{
    core::string result(kMemTempAlloc);
    result.reserve(content.size());
    for (size_t i = 0; i < content.size(); ++i)
    {
        const char c = content[i];
        result.push_back(c);
        if ((c == '{' || c == '}') && i + 1 < content.size() && content[i + 1] == c)
            ++i;
    }
    return result;
}

void ExpandPlaceholder(core::string& out, string_view content, const FormatArgs& args)
{
    const size_t comma = content.find(',');
    const size_t colon = content.find(':', comma == string_view::npos ? 0 : comma + 1);
    const string_view identifier = content.substr(0, comma != string_view::npos ? comma : colon);
    const int width = comma == string_view::npos ? 0 : StringToInt(content.substr(comma + 1, colon - comma - 1));
    const string_view format = colon == string_view::npos ? string_view() : content.substr(colon + 1);

    const int index = ResolveArgument(identifier, args);
    if (index < 0)
    {
        out.push_back('{');
        out.append(content);
        out.push_back('}');
        return;
    }
    const size_t start = out.size();
    args.info->entries[index].formatter(out, format, args.GetValue(index));
    const size_t appended = out.size() - start;
    const long long absoluteWidth = std::llabs((long long)width);
    if ((unsigned long long)absoluteWidth <= appended)
        return;
    const size_t padding = size_t(absoluteWidth) - appended;
    if (width > 0)
        out.insert(start, padding, ' ');
    else
        out.append(padding, ' ');
}
} // namespace

namespace detail
{
core::string FormatInternal(core::basic_string_ref<char> format, const FormatArgs& args)
{
    core::string out(SetCurrentMemoryOwner(kMemTempAlloc));
    FormatToInternal(out, format, args);
    return out;
}

void FormatToInternal(core::string& out, core::basic_string_ref<char> format, const FormatArgs& args)
{
    if (out.capacity() < format.size())
        out.reserve(format.size());
    if (format.empty())
        return;

    const char* const end = format.data() + format.size();
    const char* run = format.data();
    const char* p = run;
    while (p < end)
    {
        const char c = *p;
        if (c != '{' && c != '}')
        {
            ++p;
            continue;
        }
        out.append(run, size_t(p - run));
        if (p + 1 == end)
        {
            out.push_back(c);
            return;
        }
        if (p[1] == c || c == '}')
        {
            // "{{" and "}}" give one brace; a lone "}" is copied once.
            out.push_back(c);
            p += p[1] == c ? 2 : 1;
            run = p;
            continue;
        }

        // A placeholder runs to the first "}" that is not doubled.
        const char* q = p + 1;
        bool escaped = false;
        while (q < end)
        {
            if ((*q == '{' || *q == '}') && q + 1 < end && q[1] == *q)
            {
                escaped = true;
                q += 2;
                continue;
            }
            if (*q == '}')
                break;
            ++q;
        }
        if (q == end)
        {
            out.append(p, size_t(end - p));
            return;
        }
        const string_view content(p + 1, size_t(q - p - 1));
        if (escaped)
            ExpandPlaceholder(out, UnescapeBraces(content), args);
        else
            ExpandPlaceholder(out, content, args);
        p = q + 1;
        run = p;
    }
    out.append(run, size_t(end - run));
}
} // namespace detail
} // namespace core
