#pragma once
// core::string_with_label: an engine string whose label number is fixed by the type. When it is
// built from another string or given a label, only that label's allocation root is taken.
#include "Runtime/Core/Containers/String.h"

namespace core
{
template <MemLabelIdentifier Label, typename Char = char>
class string_with_label : public basic_string<Char>
{
    typedef basic_string<Char> base;

    static MemLabelId fixed(const MemLabelId& label) { return MemLabelId(Label, label.rootReference); }

public:
    string_with_label() : base(MemLabelId(Label)) {}
    explicit string_with_label(const MemLabelId& label) : base(fixed(label)) {}
    string_with_label(const Char* s, const MemLabelId& label = MemLabelId(Label)) : base(s, fixed(label)) {}
    string_with_label(const Char* s, size_t n, const MemLabelId& label = MemLabelId(Label)) : base(s, n, fixed(label))
    {
    }
    explicit string_with_label(basic_string_ref<Char> s, const MemLabelId& label = MemLabelId(Label))
        : base(s, fixed(label))
    {
    }
    string_with_label(const base& other) : base(other, fixed(other.get_memory_label())) {}
    string_with_label(const base& other, const MemLabelId& label) : base(other, fixed(label)) {}
    string_with_label(const string_with_label& other) : base(other) {}
    string_with_label(string_with_label&& other) noexcept : base(std::move(other)) {}

    string_with_label& operator=(const base& other)
    {
        base::assign(other);
        return *this;
    }
    string_with_label& operator=(const string_with_label& other)
    {
        base::assign(other);
        return *this;
    }
    string_with_label& operator=(string_with_label&& other) noexcept
    {
        base::assign(std::move(other));
        return *this;
    }
    string_with_label& operator=(const Char* s)
    {
        base::assign(s);
        return *this;
    }
    string_with_label& operator=(basic_string_ref<Char> s)
    {
        base::assign(s);
        return *this;
    }
};

typedef string_with_label<kMemTempAllocId, char> temp_string;
typedef string_with_label<kMemTempAllocId, wchar_t> temp_wstring;
} // namespace core
