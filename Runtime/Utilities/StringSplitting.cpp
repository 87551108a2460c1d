#include "Runtime/Utilities/StringSplitting.h"

namespace
{
bool IsWhitespace(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}
} // namespace

void SplitRespectQuotes(core::string_ref text, dynamic_array<core::string>& out)
{
    size_t pos = 0;
    while (true)
    {
        while (pos < text.size() && IsWhitespace(text[pos]))
            ++pos;
        if (pos == text.size())
            return;

        const size_t start = pos;
        char quote = 0;
        for (; pos < text.size(); ++pos)
        {
            const char c = text[pos];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (IsWhitespace(c))
            {
                break;
            }
        }

        core::string& token = out.emplace_back();
        token.reserve(pos - start);
        for (size_t i = start; i < pos; ++i)
        {
            if (text[i] != '"' && text[i] != '\'')
                token.push_back(text[i]);
        }
    }
}

namespace core
{
void Split(string_ref text, char separator, SplitCallback callback, void* user)
{
    split_detail::ForEachPiece(
        text, [separator](char c) { return c == separator; },
        [&](string_ref piece, string_ref)
        {
            callback(piece, user);
            return true;
        });
}

string_ref Trim(string_ref text, const char* characters)
{
    const string_ref set(characters);
    size_t first = 0;
    size_t last = text.size();
    while (first < last && set.find(text[first]) != string_ref::npos)
        ++first;
    while (last > first && set.find(text[last - 1]) != string_ref::npos)
        --last;
    return string_ref(text.data() + first, last - first);
}
} // namespace core
