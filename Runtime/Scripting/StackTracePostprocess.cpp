#include "Runtime/Scripting/StackTracePostprocess.h"

#include "Runtime/Utilities/StringEditing.h"
#include "Runtime/Utilities/StringSplitting.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const char* const kSystemPrefixes[] = {"OxlenEditor.", "OxlenEngine.", "System.", "OxlenScript.Lang.", "Boo.Lang."};

bool BeginsWith(core::string_ref text, core::string_ref prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(core::string_ref text, core::string_ref suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool Contains(core::string_ref text, const char* part)
{
    return text.find(part) != core::string_ref::npos;
}

// Every line of the text, empty ones included.
dynamic_array<core::string_ref> SplitLines(core::string_ref text)
{
    dynamic_array<core::string_ref> lines(kMemTempAlloc);
    size_t start = 0;
    while (true)
    {
        const size_t end = text.find('\n', start);
        if (end == core::string_ref::npos)
        {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The current directory with a trailing "/" and forward slashes; empty when there is none.
core::string DirectoryPrefix()
{
    core::string prefix(GetFileSystem().CurrentDirectory(), kMemTempAlloc);
    if (prefix.empty())
        return prefix;
    prefix.append("/");
    replace_string(prefix, "\\", "/");
    return prefix;
}

// The cleaned form of one line; false when the line is dropped.
bool CleanLine(core::string_ref line, const core::string& directoryPrefix, core::string& cleaned)
{
    if (Contains(line, "(wrapper managed-to-native)") || Contains(line, "(wrapper delegate-invoke)") ||
        Contains(line, "at <0x00000> <unknown method>"))
        return false;
    if (BeginsWith(line, "[") && EndsWith(line, "]"))
        return false;
    if (BeginsWith(line, "at "))
        line = line.substr(3);
    cleaned.assign(line);
    const size_t offset = cleaned.find("[0x");
    if (offset != core::string::npos)
    {
        const size_t close = cleaned.find(']', offset);
        if (close != core::string::npos)
            cleaned.erase(offset, close - offset + 1);
    }
    replace_string(cleaned, "  in <filename unknown>:0", "");
    replace_string(cleaned, "\\", "/");
    replace_string(cleaned, directoryPrefix, "");
    const size_t in = cleaned.rfind("  in ");
    if (in != core::string::npos)
    {
        cleaned.replace(in, 5, " (at ");
        cleaned.append(")");
    }
    return true;
}
} // namespace

bool IsSystemStacktraceType(core::basic_string_ref<char> line)
{
    for (const char* prefix : kSystemPrefixes)
    {
        if (BeginsWith(line, prefix))
            return true;
    }
    return false;
}

void PostprocessStacktrace(const char* raw, core::string& out)
{
    if (raw == nullptr)
        return;
    const dynamic_array<core::string_ref> lines = SplitLines(raw);
    const core::string directoryPrefix = DirectoryPrefix();
    core::string result(kMemTempAlloc);
    core::string cleaned(kMemTempAlloc);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        core::string_ref line = core::Trim(lines[i], " \t\r");
        if (line.empty() || line[0] == '\n' || BeginsWith(line, "in (unmanaged)"))
            continue;
        if (BeginsWith(line, "OxlenEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        if (i + 1 < lines.size() && IsSystemStacktraceType(line))
        {
            if (IsSystemStacktraceType(lines[i + 1]))
                continue;
            // The last engine frame before user code keeps its name but not its source position.
            const size_t at = line.find(" (at");
            if (at != core::string_ref::npos)
                line = line.substr(0, at);
        }
        if (!CleanLine(line, directoryPrefix, cleaned))
            continue;
        result.append(cleaned);
        result.append("\n");
    }
    out = result;
}
