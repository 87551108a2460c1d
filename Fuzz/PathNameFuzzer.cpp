// Feeds arbitrary text to the path-name functions. The first byte picks the options (bit 0: drop
// leading "..", bit 1: absolute prefix, bit 2: ignore case) and a count (bits 3 to 7); the rest
// splits at its first two NUL bytes into a path, a second path (prefix, name, old directory) and a
// third (new directory). The texts are views into the input, which has exactly its size, so that a
// read past a view's end is seen. Views a function returns must lie inside its input; resolved
// paths must hold no backslash and resolve to themselves again; repaired file names must be valid.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
using fuzzing::Check;
using fuzzing::TakePiece;
typedef core::string_ref view;

struct PathInput
{
    bool removeLeadingParent;
    bool absolutePrefix;
    core::ComparisonType comparison;
    size_t count;
    view path;
    view other;
    view third;
};

// The next NUL-terminated piece of the rest; the whole rest when there is no NUL.

bool Inside(view part, view whole)
{
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

void CheckFlattened(view path, bool removeLeadingParent)
{
    const core::string flattened = FlattenRelativePath(path, removeLeadingParent);
    Check(flattened.find('\\') == core::string::npos);
    Check(FlattenRelativePath(flattened, removeLeadingParent) == flattened);
    const core::string unmounted = FlattenRelativePathAndRemoveMountpoint(path, removeLeadingParent);
    Check(unmounted.find('\\') == core::string::npos);
}

void TakeApart(view path, size_t count)
{
    Check(Inside(DeleteLastPathNameComponent(path), path));
    Check(Inside(PlatformDeleteLastPathNameComponent(path), path));
    Check(Inside(DeleteLastPathNameComponentWithAnySlash(path), path));
    Check(Inside(DeleteLastPathNameComponents(path, count), path));
    Check(Inside(GetLastPathNameComponent(path), path));
    Check(Inside(DeleteFirstPathNameComponent(path), path));
    Check(Inside(GetPathNameExtension(path), path));
    Check(Inside(DeletePathNameExtension(path), path));
    Check(Inside(StandardizePathName(path), path));

    dynamic_array<core::string> components(kMemTempAlloc);
    FindSeparatedPathComponents(path.data(), path.size(), '/', components);
    for (const core::string& component : components)
        Check(!component.empty() && component.find('/') == core::string::npos);
    dynamic_array<view> refs(kMemTempAlloc);
    FindSeparatedPathComponentRefs(path.data(), path.size(), '/', refs);
    Check(refs.size() == components.size());
    for (const view& ref : refs)
        Check(Inside(ref, path));

    const size_t next = FindStartOfNextNthPathElement(path, count, count);
    Check(next == count || next <= path.size());
}

void Combine(const PathInput& input)
{
    core::string joined = AppendPathName(input.path, input.other);
    // The join of a string with a view of itself is built aside.
    AppendPathNameImpl(view(joined), input.third, '/', joined);
    HasPathComponent(input.path, input.other);
    StartsWithPath(input.path, input.other);
    Check(Inside(SkipPathPrefix(input.path, input.other, input.absolutePrefix, input.comparison), input.path));
    ReplaceDirectoryInPath(input.path, input.other, input.third);
    RemoveMountpoint(input.path);
}

void CheckFileName(view name)
{
    CheckValidFileNameDetail(name);
    const core::string repaired = MakeFileNameValid(name);
    Check(repaired.empty() || CheckValidFileName(repaired));
}

void ConvertSeparators(view path)
{
    core::string copy(path, kMemTempAlloc);
    ConvertSeparatorsToOxlen(copy);
    Check(copy.find('\\') == core::string::npos);
    std::string text(path.data(), path.size());
    ConvertSeparatorsToOxlen(text.data());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    PathInput input;
    input.removeLeadingParent = (data[0] & 1) != 0;
    input.absolutePrefix = (data[0] & 2) != 0;
    input.comparison = (data[0] & 4) != 0 ? core::kComparisonIgnoreCase : core::kComparisonCaseSensitive;
    input.count = data[0] >> 3;
    const char* cursor = reinterpret_cast<const char*>(data + 1);
    const char* end = reinterpret_cast<const char*>(data + size);
    input.path = TakePiece(cursor, end);
    input.other = TakePiece(cursor, end);
    input.third = view(cursor, size_t(end - cursor));

    CheckFlattened(input.path, input.removeLeadingParent);
    TakeApart(input.path, input.count);
    Combine(input);
    CheckFileName(input.path);
    ConvertSeparators(input.path);
    return 0;
}
