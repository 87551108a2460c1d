// oxlen-datawriter: writes a serialized file from its text form (README, "Writing serialized
// files"). Faults in the text are reported as "<input>:<line>: <message>" on standard error with
// exit status 1, and no output is written; a wrong command line exits with status 2.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Utilities/DynamicArray.h"
#include "Tools/DataWriter/DataWriterFile.h"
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
        built = BuildDataWriterFile(document, file, error);
        if (built && !WriteFile(outputPath, file))
        {
            error = {0, std::string("cannot write ") + outputPath};
            built = false;
        }
    }
    StopDataWriterEngine();
    return built;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: oxlen-datawriter <input text> <output file>\n");
        return 2;
    }
    const char* inputPath = argv[1];
    std::string text;
    if (!ReadText(inputPath, text))
    {
        fprintf(stderr, "%s: cannot be read\n", inputPath);
        return 1;
    }
    DataWriterDocument document;
    DataWriterError error;
    if (!ParseDataWriterText(text.data(), text.size(), document, error) || !BuildWithEngine(document, argv[2], error))
    {
        if (error.line > 0)
            fprintf(stderr, "%s:%d: %s\n", inputPath, error.line, error.message.c_str());
        else
            fprintf(stderr, "%s: %s\n", inputPath, error.message.c_str());
        return 1;
    }
    return 0;
}
