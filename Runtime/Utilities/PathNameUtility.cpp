#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>
#include <utility>

const char kDeleteLastPathNameComponentPlatformSeparators[] = "/";

namespace
{
typedef core::string_ref view;
const size_t npos = view::npos;

// Slash, question mark, less-than, greater-than, backslash, colon, asterisk, vertical bar, quote.
const char kForbiddenFileNameCharacters[] = "/?<>\\:*|\"";

// path.substr(pos) that never points past the end.
view Rest(view path, size_t pos)
{
    return pos < path.size() ? view(path.data() + pos, path.size() - pos) : view(path.data() + path.size(), 0);
}

void ConvertSeparators(char* chars, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (chars[i] == '\\')
            chars[i] = '/';
    }
}

core::string ConvertedCopy(view path)
{
    core::string copy(path, kMemTempAlloc);
    ConvertSeparators(copy.data(), copy.size());
    return copy;
}

view DeleteLastComponent(view path, const char* separators)
{
    const size_t lastNameChar = path.find_last_not_of(separators);
    if (lastNameChar == npos)
        return view(path.data(), 0);
    const size_t separator = path.find_last_of(separators, lastNameChar);
    if (separator == npos)
        return view(path.data(), 0);
    const size_t directoryEnd = path.find_last_not_of(separators, separator);
    if (directoryEnd == npos)
        return view(path.data(), 1); // hung off the root: the leading separator stays
    return view(path.data(), directoryEnd + 1);
}

template <typename Piece>
void FindComponents(const char* text, size_t length, char separator, dynamic_array<Piece>& out)
{
    size_t start = 0;
    while (start < length)
    {
        if (text[start] == separator)
        {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < length && text[end] != separator)
            ++end;
        out.emplace_back(view(text + start, end - start));
        start = end;
    }
}

// The start of the n-th "/" at or after `from`, or npos.
size_t FindNthSlash(view path, size_t from, int n)
{
    size_t found = npos;
    for (int i = 0; i < n; ++i)
    {
        found = path.find('/', from);
        if (found == npos)
            return npos;
        from = found + 1;
    }
    return found;
}

void EraseBefore(core::string& path, size_t pos)
{
    if (pos != npos)
        path = core::string(Rest(path, pos), kMemTempAlloc);
}

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool IsDotComponent(view component)
{
    return component == view(".") || component == view("..");
}
} // namespace

void AppendPathNameImpl(view directory, view name, char separator, core::string& out)
{
    // The inputs may be views of `out` itself; the join is then built aside.
    const char* outBegin = std::as_const(out).data();
    const char* outEnd = outBegin + out.capacity() + 1;
    const auto overlaps = [&](view part)
    { return !part.empty() && part.data() < outEnd && part.data() + part.size() > outBegin; };
    if (overlaps(directory) || overlaps(name))
    {
        core::string joined(out.get_memory_label());
        AppendPathNameImpl(directory, name, separator, joined);
        out = std::move(joined);
        return;
    }

    out.clear();
    out.reserve(directory.size() + name.size() + 1);
    if (directory.empty())
        out.append(name);
    else if (name.empty())
        out.append(directory);
    else
    {
        out.append(directory);
        const bool directoryEnds = directory.back() == separator;
        const bool nameStarts = name.front() == separator;
        if (directoryEnds && nameStarts)
            out.append(Rest(name, 1));
        else
        {
            if (!directoryEnds && !nameStarts)
                out.push_back(separator);
            out.append(name);
        }
    }
}

core::string AppendPathName(view directory, view name)
{
    core::string result(kMemTempAlloc);
    AppendPathNameImpl(directory, name, '/', result);
    return result;
}

view DeleteLastPathNameComponent(view path)
{
    return DeleteLastComponent(path, "/");
}

view PlatformDeleteLastPathNameComponent(view path)
{
    return DeleteLastComponent(path, kDeleteLastPathNameComponentPlatformSeparators);
}

view DeleteLastPathNameComponentWithAnySlash(view path)
{
    // The platform's separator set is "/" alone, so any slash means the same here.
    return DeleteLastComponent(path, kDeleteLastPathNameComponentPlatformSeparators);
}

view DeleteLastPathNameComponents(view path, size_t n)
{
    for (size_t i = 0; i < n && !path.empty(); ++i)
        path = DeleteLastPathNameComponent(path);
    return path;
}

view GetLastPathNameComponent(view path)
{
    const size_t slash = path.rfind('/');
    return slash == npos ? path : Rest(path, slash + 1);
}

view DeleteFirstPathNameComponent(view path)
{
    const size_t slash = path.find('/');
    return slash == npos ? Rest(path, path.size()) : Rest(path, slash + 1);
}

view GetPathNameExtension(view path)
{
    const size_t dot = path.rfind('.');
    if (dot == npos)
        return Rest(path, path.size());
    const size_t slash = path.rfind('/');
    if (slash != npos && slash > dot)
        return Rest(path, path.size());
    return Rest(path, dot + 1);
}

view DeletePathNameExtension(view path)
{
    const size_t dot = path.rfind('.');
    if (dot == npos)
        return path;
    const size_t slash = path.rfind('/');
    if (slash != npos && slash > dot)
        return path;
    return view(path.data(), dot);
}

view StandardizePathName(view path)
{
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return Rest(path, 1);
    return path;
}

void FindSeparatedPathComponents(const char* text, size_t length, char separator, dynamic_array<core::string>& out)
{
    FindComponents(text, length, separator, out);
}

void FindSeparatedPathComponentRefs(const char* text, size_t length, char separator, dynamic_array<view>& out)
{
    FindComponents(text, length, separator, out);
}

bool HasPathComponent(view path, view component)
{
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == npos)
            end = path.size();
        const view piece(path.data() + start, end - start);
        if (piece.size() == component.size() && piece.compare(component, core::kComparisonIgnoreCase) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool StaysInsideFolder(view path)
{
    core::string converted(path, kMemTempAlloc);
    ConvertSeparatorsToOxlen(converted);
    return (converted.empty() || converted[0] != '/') && !HasPathComponent(converted, "..");
}

bool StartsWithPath(view path, view prefix)
{
    const size_t p = prefix.size() - (!prefix.empty() && prefix.back() == '/' ? 1 : 0);
    const size_t a = path.size() - (!path.empty() && path.back() == '/' ? 1 : 0);
    if (p == 0)
        return true;
    if (a < p)
        return false;
    for (size_t i = 0; i < p; ++i)
    {
        if (FoldAscii(path[i]) == FoldAscii(prefix[i]))
            continue;
        // Callers may not have converted the prefix's separators yet.
        if (path[i] == '/' && prefix[i] == '\\')
            continue;
        return false;
    }
    return a == p || path[p] == '/' || prefix[p - 1] == '/';
}

view SkipPathPrefix(view path, view prefix, bool absolutePrefix, core::ComparisonType comparison)
{
    view rest = path;
    if (absolutePrefix)
    {
        if (!path.starts_with(prefix, comparison))
            return path;
        rest = Rest(path, prefix.size());
    }
    else
    {
        const size_t found =
            comparison == core::kComparisonIgnoreCase ? path.find_case_insensitive(prefix) : path.find(prefix);
        if (found != npos)
            rest = Rest(path, found + prefix.size());
    }
    const size_t firstNonSlash = rest.find_first_not_of('/');
    return Rest(rest, firstNonSlash == npos ? rest.size() : firstNonSlash);
}

void ConvertSeparatorsToOxlen(core::string& path)
{
    // Only a string that holds a backslash is touched, so shared or external texts stay as they are.
    if (path.find('\\') != npos)
        ConvertSeparators(path.data(), path.size());
}

void ConvertSeparatorsToOxlen(char* path)
{
    if (path != nullptr)
        ConvertSeparators(path, strlen(path));
}

core::string RemoveMountpoint(view path)
{
    core::string result = ConvertedCopy(path);
    if (view(result).starts_with("//?/"))
    {
        const size_t elementStart = Rest(result, 4).starts_with("UNC/") ? 9 : 5;
        if (result.find(':', 4) != npos)
            EraseBefore(result, result.find('/', elementStart));
        else
        {
            const size_t second = FindNthSlash(result, elementStart, 2);
            EraseBefore(result, second != npos ? second : result.find('/', elementStart));
        }
    }
    if (view(result).starts_with("//./"))
        EraseBefore(result, result.find('/', 5));
    if (view(result).starts_with("//"))
        EraseBefore(result, FindNthSlash(result, 3, 2));
    const size_t colon = result.find(':');
    if (colon != npos)
        EraseBefore(result, colon + 1);
    return result;
}

void FlattenRelativePathInPlace(core::string& path, bool removeLeadingParent)
{
    // One scan decides whether there is anything to resolve; most paths have nothing.
    const size_t length = path.size();
    const char* chars = path.c_str();
    bool needsWork = false;
    size_t separators = 0;
    size_t componentStart = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        const bool atSeparator = i < length && (chars[i] == '/' || chars[i] == '\\');
        if (i < length && !atSeparator)
            continue;
        if (atSeparator)
        {
            ++separators;
            if (i > 0 && (chars[i - 1] == '/' || chars[i - 1] == '\\'))
                needsWork = true;
        }
        if (IsDotComponent(view(chars + componentStart, i - componentStart)))
            needsWork = true;
        componentStart = i + 1;
    }
    ConvertSeparatorsToOxlen(path);
    if (!needsWork)
        return;

    const view converted(path);
    const bool leadingSlash = converted.front() == '/';
    const bool trailingSlash = converted.back() == '/';
    dynamic_array<view> components(kMemTempAlloc);
    components.reserve(separators + 1);
    FindComponents(converted.data(), converted.size(), '/', components);

    // Kept components, written over the array's front.
    size_t kept = 0;
    for (size_t i = 0; i < components.size(); ++i)
    {
        const view component = components[i];
        if (component == view("."))
            continue;
        if (component == view(".."))
        {
            // A ".." cancels the component before it, but not a ".." that was itself kept: both
            // climb.
            if (kept > 0 && components[kept - 1] != view(".."))
                --kept;
            else if (!removeLeadingParent)
                components[kept++] = component;
            continue;
        }
        components[kept++] = component;
    }

    core::string flattened(path.get_memory_label());
    if (kept != 0)
    {
        flattened.reserve(path.size());
        if (leadingSlash && !removeLeadingParent)
            flattened.push_back('/');
        for (size_t i = 0; i < kept; ++i)
        {
            if (i != 0)
                flattened.push_back('/');
            flattened.append(components[i]);
        }
        if (trailingSlash)
            flattened.push_back('/');
    }
    path = std::move(flattened);
}

core::string FlattenRelativePath(view path, bool removeLeadingParent)
{
    core::string result(path, kMemTempAlloc);
    FlattenRelativePathInPlace(result, removeLeadingParent);
    return result;
}

core::string FlattenRelativePathAndRemoveMountpoint(view path, bool removeLeadingParent)
{
    core::string result = RemoveMountpoint(path);
    FlattenRelativePathInPlace(result, removeLeadingParent);
    return result;
}

size_t FindStartOfNextNthPathElement(view path, size_t start, size_t n)
{
    size_t next = start;
    for (size_t i = 0; i < n && next < path.size(); ++i)
    {
        const size_t slash = path.find('/', next);
        if (slash == npos)
            break;
        next = slash + 1;
    }
    return next;
}

bool IsValidFileNameSymbol(char c)
{
    return c != '\0' && strchr(kForbiddenFileNameCharacters, c) == nullptr;
}

int CheckValidFileNameDetail(view name)
{
    if (name.find_first_of("/\\") != npos)
        return 1;
    const size_t dot = name.find('.');
    if (dot == 0)
        return 1;
    // Device names the file systems of other platforms reserve, with any extension.
    if (dot == 3 && (name.starts_with("prn") || name.starts_with("nul") || name.starts_with("con")))
        return 1;
    if (dot == 4 && (name.starts_with("lpt") || name.starts_with("com")) && name[3] >= '0' && name[3] <= '9')
        return 1;
    if (name.empty())
        return 0;
    if (name.back() == ' ' || name.back() == '.')
        return 1;
    if (name.front() == ' ')
        return 2;
    for (char c : name)
    {
        if (!IsValidFileNameSymbol(c))
            return 2;
    }
    return 0;
}

bool CheckValidFileName(view name)
{
    return CheckValidFileNameDetail(name) == 0;
}

core::string MakeFileNameValid(view name)
{
    const size_t firstNonBlank = name.find_first_not_of(' ');
    core::string result(Rest(name, firstNonBlank == npos ? name.size() : firstNonBlank), kMemTempAlloc);
    if (result.empty())
        return result;
    if (result.front() == '.')
        result.front() = '_';
    if (result.back() == ' ' || result.back() == '.')
        result.back() = '_';
    for (char& c : result)
    {
        if (!IsValidFileNameSymbol(c))
            c = '_';
    }
    if (CheckValidFileNameDetail(result) != 0)
        result.clear();
    return result;
}

core::string ReplaceDirectoryInPath(view path, view oldDirectory, view newDirectory)
{
    const core::string convertedPath = ConvertedCopy(path);
    const core::string convertedOld = ConvertedCopy(oldDirectory);
    if (!StartsWithPath(convertedPath, convertedOld))
        return core::string(path, kMemTempAlloc);
    return AppendPathName(ConvertedCopy(newDirectory), Rest(convertedPath, convertedOld.size()));
}
