#pragma once
// Splitting text into pieces and trimming it. Pieces are views into the text or new strings that
// carry the output array's label.
#include <cstddef>
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicArray.h"

// Tokens separated by white space outside quotes; a double or single quote opens a section that
// runs to the next quote of the same kind (or the end). Both kinds of quote are removed from each
// token, which is appended even when that leaves it empty.
void SplitRespectQuotes(core::string_ref text, dynamic_array<core::string>& out);

namespace core
{
namespace split_detail
{
// Calls `emit(piece, rest)` for each non-empty piece between separators, where `rest` runs from the
// piece to the end of the text; stops when emit returns false.
template <typename IsSeparator, typename Emit>
void ForEachPiece(string_ref text, IsSeparator isSeparator, Emit emit)
{
    size_t pos = 0;
    while (pos < text.size())
    {
        if (isSeparator(text[pos]))
        {
            ++pos;
            continue;
        }
        size_t end = pos;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        if (!emit(string_ref(text.data() + pos, end - pos), string_ref(text.data() + pos, text.size() - pos)))
            return;
        pos = end;
    }
}
} // namespace split_detail

// Appends the non-empty pieces between separators. When `maxParts` is not 0, the maxParts-th
// piece of this call is the whole rest of the text ("a,b,c" with 2 gives "a" and "b,c").
template <typename Piece>
void Split(string_ref text, char separator, dynamic_array<Piece>& out, size_t maxParts = 0)
{
    size_t appended = 0;
    split_detail::ForEachPiece(
        text, [separator](char c) { return c == separator; },
        [&](string_ref piece, string_ref rest)
        {
            const bool last = maxParts != 0 && appended + 1 == maxParts;
            out.emplace_back(last ? rest : piece);
            ++appended;
            return !last;
        });
}

// The same with any byte of `separators` separating; here `maxParts` counts every element of
// `out`, including those it held before the call.
template <typename Piece>
void Split(string_ref text, const char* separators, dynamic_array<Piece>& out, size_t maxParts = 0)
{
    const string_ref set(separators);
    split_detail::ForEachPiece(
        text, [set](char c) { return set.find(c) != string_ref::npos; },
        [&](string_ref piece, string_ref rest)
        {
            const bool last = maxParts != 0 && out.size() + 1 == maxParts;
            out.emplace_back(last ? rest : piece);
            return !last;
        });
}

typedef void (*SplitCallback)(string_ref piece, void* user);
void Split(string_ref text, char separator, SplitCallback callback, void* user);

// The view without leading and trailing bytes that occur in `characters`.
string_ref Trim(string_ref text, const char* characters);
} // namespace core
