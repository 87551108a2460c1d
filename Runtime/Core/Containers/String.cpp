// The two string instances are compiled once here; the header declares them extern.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>

namespace core
{
namespace detail
{
// The embedded area shares its storage with the heap form's three words; the mode follows the
// union and the label closes the object.
struct StringStorageLayout
{
    template <typename Char>
    static constexpr bool Check()
    {
        typedef StringStorageDefault<Char> S;
        static_assert(sizeof(S::m_Heap) == 3 * sizeof(void*));
        static_assert(offsetof(S, m_Heap) == 0 && offsetof(S, m_Embedded) == 0);
        static_assert(offsetof(S, m_Mode) == 32);
        static_assert(offsetof(S, m_Label) == 36);
        static_assert(sizeof(S) == 48);
        return true;
    }
};

static_assert(string_embedded_capacity<char>() == 24);
static_assert(string_embedded_capacity<wchar_t>() == 7);
static_assert(StringStorageLayout::Check<char>() && StringStorageLayout::Check<wchar_t>());
} // namespace detail

template class StringStorageDefault<char>;
template class StringStorageDefault<wchar_t>;
template class basic_string<char>;
template class basic_string<wchar_t>;

static_assert(sizeof(string) == sizeof(StringStorageDefault<char>), "the string adds no fields");
static_assert(sizeof(wstring) == sizeof(StringStorageDefault<wchar_t>), "the string adds no fields");
} // namespace core
