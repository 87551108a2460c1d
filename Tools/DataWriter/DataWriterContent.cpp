#include "Tools/DataWriter/DataWriterContent.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Runtime/Utilities/DynamicArray.h"
#include "Tools/DataWriter/DataWriterFile.h"
#include "Tools/DataWriter/DataWriterReferences.h"

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Reads the text's lines without their line breaks.
std::vector<std::string> SplitLines(const char* text, size_t size)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i)
    {
        if (i == size || text[i] == '\n')
        {
            lines.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return lines;
}

// A cursor over one directive line of the content form.
class LineReader
{
public:
    explicit LineReader(const std::string& line) : m_Line(line) { SkipBlanks(); }

    bool Word(const char* word)
    {
        const size_t length = strlen(word);
        if (m_Line.compare(m_Position, length, word) != 0)
            return false;
        const size_t after = m_Position + length;
        if (after < m_Line.size() && !IsBlank(m_Line[after]))
            return false;
        m_Position = after;
        SkipBlanks();
        return true;
    }

    // A double-quoted string on this line, with the escapes \" and \\ .
    bool String(std::string& value)
    {
        if (m_Position >= m_Line.size() || m_Line[m_Position] != '"')
            return false;
        value.clear();
        for (size_t i = m_Position + 1; i < m_Line.size(); ++i)
        {
            char c = m_Line[i];
            if (c == '"')
            {
                m_Position = i + 1;
                SkipBlanks();
                return true;
            }
            if (c == '\\' && i + 1 < m_Line.size() && (m_Line[i + 1] == '"' || m_Line[i + 1] == '\\'))
                c = m_Line[++i];
            value.push_back(c);
        }
        return false;
    }

    bool Count(size_t& value)
    {
        const char* begin = m_Line.c_str() + m_Position;
        if (*begin < '0' || *begin > '9')
            return false;
        char* end = nullptr;
        errno = 0;
        const unsigned long long parsed = strtoull(begin, &end, 10);
        if (errno != 0 || parsed > kDataWriterMaxResourceSize)
            return false;
        value = size_t(parsed);
        m_Position += size_t(end - begin);
        SkipBlanks();
        return true;
    }

    // Nothing but a comment is left.
    bool AtEnd() const { return m_Position >= m_Line.size() || m_Line[m_Position] == '#'; }

private:
    void SkipBlanks()
    {
        while (m_Position < m_Line.size() && IsBlank(m_Line[m_Position]))
            ++m_Position;
    }

    const std::string& m_Line;
    size_t m_Position = 0;
};

std::string PatternedBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

// Paths stay inside the set's folder.
bool IsRelativeInside(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\')
        return false;
    for (const auto& part : std::filesystem::path(path))
    {
        if (part == "..")
            return false;
    }
    return true;
}

bool ParseResource(LineReader& reader, const DataWriterContentFile& file, int line, DataWriterContentSet& set,
                   DataWriterError& error)
{
    std::string extension;
    std::string bytes;
    size_t size = 0;
    if (!reader.String(extension) || extension.empty() || extension.find('/') != std::string::npos)
    {
        error = {line, "resource: expected an extension in quotes"};
        return false;
    }
    if (reader.Word("size"))
    {
        if (!reader.Count(size))
        {
            error = {line, "resource: expected a byte count up to 1 GiB"};
            return false;
        }
        bytes = PatternedBytes(size);
    }
    else if (!reader.String(bytes))
    {
        error = {line, "resource: expected its bytes in quotes or \"size\" and a count"};
        return false;
    }
    if (!reader.AtEnd())
    {
        error = {line, "resource: unexpected text after the bytes"};
        return false;
    }
    set.resources.push_back({file.path + "." + extension, std::move(bytes)});
    return true;
}

bool ParseSection(const std::vector<std::string>& lines, size_t first, size_t end, DataWriterContentFile& file,
                  DataWriterError& error)
{
    // The other sections' lines stay as empty lines, so that the document's lines are the text's.
    std::string text;
    for (size_t i = 0; i < end; ++i)
    {
        if (i >= first)
            text += lines[i];
        text += '\n';
    }
    return ParseDataWriterText(text.data(), text.size(), file.document, error);
}
} // namespace

bool ParseDataWriterContentText(const char* text, size_t size, DataWriterContentSet& set, DataWriterError& error)
{
    set = {};
    std::vector<std::string> lines = SplitLines(text, size);
    // Index of each file's first body line.
    std::vector<size_t> bodies;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int line = int(i + 1);
        LineReader reader(lines[i]);
        if (reader.Word("content"))
        {
            DataWriterContentFile file;
            file.line = line;
            if (!reader.String(file.path) || !reader.AtEnd() || !IsRelativeInside(file.path))
            {
                error = {line, "content: expected a relative path in quotes"};
                return false;
            }
            for (const DataWriterContentFile& other : set.files)
            {
                if (other.path == file.path)
                {
                    error = {line, "content: \"" + file.path + "\" is already a file of the set"};
                    return false;
                }
            }
            set.files.push_back(std::move(file));
            bodies.push_back(i + 1);
            lines[i].clear();
        }
        else if (reader.Word("resource"))
        {
            if (set.files.empty())
            {
                error = {line, "resource: outside a content file"};
                return false;
            }
            if (!ParseResource(reader, set.files.back(), line, set, error))
                return false;
            lines[i].clear();
        }
        else if (set.files.empty() && !reader.AtEnd())
        {
            error = {line, "expected \"content\" before the first file's text"};
            return false;
        }
    }
    for (size_t f = 0; f < set.files.size(); ++f)
    {
        const size_t end = f + 1 < bodies.size() ? bodies[f + 1] - 1 : lines.size();
        if (!ParseSection(lines, bodies[f], end, set.files[f], error))
            return false;
    }
    return true;
}

bool BuildDataWriterContentSet(const DataWriterContentSet& set, std::vector<DataWriterOutputFile>& files,
                               DataWriterError& error)
{
    files.clear();
    for (const DataWriterContentFile& file : set.files)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!BuildDataWriterFile(file.document, bytes, error) || !CheckDataWriterLocalReferences(file.document, error))
            return false;
        files.push_back({file.path, std::string(bytes.begin(), bytes.end())});
    }
    files.insert(files.end(), set.resources.begin(), set.resources.end());
    return true;
}

namespace
{
bool WriteOutput(const std::filesystem::path& folder, const DataWriterOutputFile& file)
{
    const std::filesystem::path path = folder / file.path;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.bytes.data(), std::streamsize(file.bytes.size()));
    out.close();
    return bool(out);
}
} // namespace

int RunDataWriterContentTool(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: oxlen-datawriter --content <input text> <output folder>\n");
        return 2;
    }
    const char* inputPath = argv[1];
    std::ifstream in(inputPath, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    if (!in.good() && !in.eof())
    {
        fprintf(stderr, "%s: cannot be read\n", inputPath);
        return 1;
    }
    const std::string text = contents.str();
    DataWriterContentSet set;
    DataWriterError error;
    std::vector<DataWriterOutputFile> files;
    bool built = ParseDataWriterContentText(text.data(), text.size(), set, error);
    if (built)
    {
        StartDataWriterEngine();
        built = BuildDataWriterContentSet(set, files, error);
        StopDataWriterEngine();
    }
    for (size_t i = 0; built && i < files.size(); ++i)
    {
        if (!WriteOutput(argv[2], files[i]))
            error = {0, "cannot write " + files[i].path};
        built = error.message.empty();
    }
    if (!built)
    {
        if (error.line > 0)
            fprintf(stderr, "%s:%d: %s\n", inputPath, error.line, error.message.c_str());
        else
            fprintf(stderr, "%s: %s\n", inputPath, error.message.c_str());
        return 1;
    }
    return 0;
}
