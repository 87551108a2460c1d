#include "Runtime/Utilities/StringJoining.h"

void ConcatWithSeparatorImpl(core::string_ref a, core::string_ref separator, core::string_ref b, core::string& out)
{
    const bool separate = !a.empty() && !b.empty();
    out.clear();
    out.reserve(a.size() + b.size() + (separate ? separator.size() : 0));
    out.append(a);
    if (separate)
        out.append(separator);
    out.append(b);
}
