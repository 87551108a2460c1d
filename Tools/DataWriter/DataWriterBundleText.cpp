#include <set>

#include "Tools/DataWriter/DataWriterBundle.h"
#include "Tools/DataWriter/DataWriterNumbers.h"

namespace
{
const char* const kBundleDirectives[] = {"bundle", "compression", "dependency", "asset", "scene"};

// The words and strings of one directive line; strings take the escapes \" and \\.
bool SplitDirectiveLine(const std::string& line, int lineNumber, std::vector<std::string>& words,
                        DataWriterError& error)
{
    size_t i = 0;
    while (i < line.size())
    {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        std::string word;
        if (c == '"')
        {
            for (++i;; ++i)
            {
                if (i >= line.size())
                {
                    error = {lineNumber, "the string does not end on its line"};
                    return false;
                }
                if (line[i] == '"')
                    break;
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                word += line[i];
            }
            ++i;
        }
        else
        {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#' &&
                   line[i] != '"')
                word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

// A bundle line starts at the beginning of its line with one of the directives; a field of that
// name has a colon after it.
bool IsBundleDirectiveLine(const std::string& line)
{
    for (const char* directive : kBundleDirectives)
    {
        const size_t length = strlen(directive);
        if (line.compare(0, length, directive) == 0 &&
            (line.size() == length || line[length] == ' ' || line[length] == '\t' || line[length] == '\r'))
            return true;
    }
    return false;
}

bool Fail(DataWriterError& error, int line, const std::string& message)
{
    error = {line, message};
    return false;
}

class BundleLineParser
{
public:
    BundleLineParser(DataWriterBundle& bundle, DataWriterError& error) : m_Bundle(bundle), m_Error(error) {}

    bool Parse(const std::vector<std::string>& words, int line)
    {
        const std::string& directive = words[0];
        if (directive != "bundle" && m_Bundle.nameLine == 0)
            return Fail(m_Error, line, "a bundle description starts with its \"bundle\" line");
        if (directive == "bundle")
            return ParseName(words, line);
        if (words.size() != (directive == "asset" ? 3u : 2u))
            return Fail(m_Error, line,
                        "\"" + directive + "\" takes " + (directive == "asset" ? "a path and a path id" : "one value"));
        if (directive == "compression")
            return ParseCompression(words[1], line);
        if (directive == "dependency")
        {
            m_Bundle.dependencies.push_back(words[1]);
            return true;
        }
        if (directive == "scene")
            return ParseScene(words[1], line);
        return ParseAsset(words, line);
    }

private:
    bool ParseName(const std::vector<std::string>& words, int line)
    {
        if (m_Bundle.nameLine != 0)
            return Fail(m_Error, line, "the bundle is already named on line " + std::to_string(m_Bundle.nameLine));
        if (words.size() != 2 || words[1].empty())
            return Fail(m_Error, line, "\"bundle\" takes the bundle's name");
        m_Bundle.name = words[1];
        m_Bundle.nameLine = line;
        return true;
    }

    bool ParseCompression(const std::string& word, int line)
    {
        if (m_CompressionLine != 0)
            return Fail(m_Error, line, "the compression is already given on line " + std::to_string(m_CompressionLine));
        m_CompressionLine = line;
        if (word == "none")
            m_Bundle.compression = DataWriterBundleCompression::kNone;
        else if (word == "lz4")
            m_Bundle.compression = DataWriterBundleCompression::kLz4;
        else if (word == "lzma")
            m_Bundle.compression = DataWriterBundleCompression::kLzma;
        else
            return Fail(m_Error, line, "the compression is none, lz4 or lzma, not \"" + word + "\"");
        return true;
    }

    bool ParseScene(const std::string& path, int line)
    {
        if (m_Bundle.sceneLine != 0)
            return Fail(m_Error, line, "a bundle holds one scene; it is given on line " +
                                           std::to_string(m_Bundle.sceneLine));
        if (!m_Bundle.assets.empty())
            return Fail(m_Error, line, "a scene bundle lists no assets");
        if (path.find('/') == std::string::npos || path.back() == '/')
            return Fail(m_Error, line, "the scene path \"" + path + "\" names no scene file in a folder");
        m_Bundle.scenePath = path;
        m_Bundle.sceneLine = line;
        return true;
    }

    bool ParseAsset(const std::vector<std::string>& words, int line)
    {
        if (m_Bundle.sceneLine != 0)
            return Fail(m_Error, line, "a scene bundle lists no assets");
        int64_t pathID = 0;
        if (words[1].empty() || !ParseSignedWord(words[2], INT64_MIN, INT64_MAX, pathID) || pathID == 0)
            return Fail(m_Error, line, "\"asset\" takes a path and the path id of one of the objects");
        m_Bundle.assets.push_back({words[1], pathID, line});
        return true;
    }

    DataWriterBundle& m_Bundle;
    DataWriterError& m_Error;
    int m_CompressionLine = 0;
};

// What the directives name must agree with the objects.
bool CheckBundleObjects(const DataWriterBundle& bundle, DataWriterError& error)
{
    if (bundle.nameLine == 0)
        return Fail(error, 0, "a bundle description starts with its \"bundle\" line");
    std::set<int64_t> pathIDs;
    for (const DataWriterObject& object : bundle.document.objects)
    {
        if (object.pathID == kDataWriterBundleObjectPathID && bundle.sceneLine == 0)
            return Fail(error, object.line, "path id 1 is the bundle object's");
        pathIDs.insert(object.pathID);
    }
    for (const DataWriterBundleAsset& asset : bundle.assets)
    {
        if (pathIDs.count(asset.pathID) == 0)
            return Fail(error, asset.line, "the asset names path id " + std::to_string(asset.pathID) +
                                               ", which the bundle does not hold");
    }
    return true;
}
} // namespace

bool IsDataWriterBundleText(const char* text, size_t size)
{
    size_t start = 0;
    while (start < size)
    {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        const std::string line(text + start, end - start);
        const size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] != '#')
            return line.compare(first, 6, "bundle") == 0 && IsBundleDirectiveLine(line.substr(first));
        start = end + 1;
    }
    return false;
}

bool ParseDataWriterBundleText(const char* text, size_t size, DataWriterBundle& bundle, DataWriterError& error)
{
    // The directive lines are blanked out of the objects' text, which keeps every line's number.
    std::string objects;
    objects.reserve(size);
    BundleLineParser parser(bundle, error);
    int lineNumber = 0;
    size_t start = 0;
    while (start < size)
    {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        ++lineNumber;
        const std::string line(text + start, end - start);
        if (IsBundleDirectiveLine(line))
        {
            std::vector<std::string> words;
            if (!SplitDirectiveLine(line, lineNumber, words, error) || !parser.Parse(words, lineNumber))
                return false;
        }
        else
            objects += line;
        if (end < size)
            objects += '\n';
        start = end + 1;
    }
    return ParseDataWriterText(objects.data(), objects.size(), bundle.document, error) &&
           CheckBundleObjects(bundle, error);
}
