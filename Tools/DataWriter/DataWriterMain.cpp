// oxlen-datawriter: writes a serialized file from its text form (README, "Writing serialized
// files"). Faults in the text are reported as "<input>:<line>: <message>" on standard error with
// exit status 1, and no output is written; a wrong command line exits with status 2.
// --format and --big-endian / --little-endian override the text's format line. A reference into
// the file that names none of its objects is a fault. A text that starts with a "bundle" line
// describes an asset bundle: the tool writes its archive and prints the archive's CRC-32.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Utilities/DynamicArray.h"
#include "Tools/DataWriter/DataWriterBundle.h"
#include "Tools/DataWriter/DataWriterContent.h"
#include "Tools/DataWriter/DataWriterFile.h"
#include "Tools/DataWriter/DataWriterReferences.h"
#include "Tools/DataWriter/DataWriterText.h"

namespace
{
bool ReadText(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    return in.good() || in.eof();
}

bool WriteFile(const char* path, const dynamic_array<uint8_t>& bytes)
{
    FILE* out = fopen(path, "wb");
    if (out == nullptr)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (fclose(out) == 0 && written)
        return true;
    remove(path);
    return false;
}

bool BuildWithEngine(const DataWriterDocument& document, const char* outputPath, DataWriterError& error)
{
    StartDataWriterEngine();
    bool built = false;
    {
        dynamic_array<uint8_t> file(kMemTempAlloc);
        // The tool writes game data, where a reference into the file must reach one of its objects;
        // the library leaves such references to the reader, which takes them as missing objects.
        built = BuildDataWriterFile(document, file, error) && CheckDataWriterLocalReferences(document, error);
        if (built && !WriteFile(outputPath, file))
        {
            error = {0, std::string("cannot write ") + outputPath};
            built = false;
        }
    }
    StopDataWriterEngine();
    return built;
}
struct CommandLine
{
    const char* inputPath = nullptr;
    const char* outputPath = nullptr;
    bool hasFormat = false;
    uint32_t formatVersion = 0;
    // -1 keeps the text's byte order, 0 little-endian, 1 big-endian.
    int bigEndian = -1;
};

bool ParseVersion(const char* text, uint32_t& version)
{
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > UINT32_MAX)
        return false;
    version = uint32_t(value);
    return true;
}

bool ParseCommandLine(int argc, char** argv, CommandLine& line)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--format")
        {
            if (line.hasFormat || i + 1 >= argc || !ParseVersion(argv[i + 1], line.formatVersion))
                return false;
            line.hasFormat = true;
            ++i;
        }
        else if (argument == "--big-endian" || argument == "--little-endian")
        {
            if (line.bigEndian != -1)
                return false;
            line.bigEndian = argument == "--big-endian" ? 1 : 0;
        }
        else if (argument.size() > 1 && argument[0] == '-')
            return false;
        else if (line.inputPath == nullptr)
            line.inputPath = argv[i];
        else if (line.outputPath == nullptr)
            line.outputPath = argv[i];
        else
            return false;
    }
    return line.outputPath != nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--content")
        return RunDataWriterContentTool(argc - 1, argv + 1);
    CommandLine line;
    if (!ParseCommandLine(argc, argv, line))
    {
        fprintf(stderr, "usage: oxlen-datawriter [--format <version>] [--big-endian | --little-endian] "
                        "<input text> <output file>\n");
        return 2;
    }
    const char* inputPath = line.inputPath;
    std::string text;
    if (!ReadText(inputPath, text))
    {
        fprintf(stderr, "%s: cannot be read\n", inputPath);
        return 1;
    }
    DataWriterDocument document;
    DataWriterError error;
    uint32_t crc = 0;
    const bool bundle = IsDataWriterBundleText(text.data(), text.size());
    bool built = bundle ? WriteDataWriterBundle(text.data(), text.size(), line.outputPath, crc, error)
                        : ParseDataWriterText(text.data(), text.size(), document, error);
    if (bundle && built)
        printf("%s: CRC-32 %u (0x%08x)\n", line.outputPath, crc, crc);
    else if (built)
    {
        // The command line's choices stand in for the format line; errors about the version then
        // name no line.
        if (line.hasFormat)
        {
            document.formatVersion = line.formatVersion;
            document.formatLine = 0;
        }
        if (line.bigEndian != -1)
            document.bigEndian = line.bigEndian == 1;
        built = BuildWithEngine(document, line.outputPath, error);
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
