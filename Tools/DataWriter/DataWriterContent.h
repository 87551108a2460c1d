#pragma once
// Content sets: several serialized files and their resource side files from one text. Each
// `content "<path>"` line starts a file, whose lines below it are the serialized-file text of the
// README ("Writing serialized files"); there, an `external` without a GUID names a dependency slot
// (the loader resolves it against the content file the caller passes for it), one with a GUID a
// file of the persistent manager's table. `resource "<extension>" "<bytes>"` or
// `resource "<extension>" size <count>` (patterned bytes) writes "<path>.<extension>" beside it.
// Errors name the line of the whole text.
#include <cstddef>
#include <string>
#include <vector>

#include "Tools/DataWriter/DataWriterText.h"

struct DataWriterContentFile
{
    std::string path;
    int line = 0;
    DataWriterDocument document;
};

// A file written as it is: a resource side file, or a built content file.
struct DataWriterOutputFile
{
    std::string path;
    std::string bytes;
};

struct DataWriterContentSet
{
    // In the order of the text.
    std::vector<DataWriterContentFile> files;
    std::vector<DataWriterOutputFile> resources;
};

// Resource side files above this size are refused rather than allocated.
constexpr size_t kDataWriterMaxResourceSize = size_t(1) << 30;

[[nodiscard]] bool ParseDataWriterContentText(const char* text, size_t size, DataWriterContentSet& set,
                                              DataWriterError& error);
// Every content file built, then every resource file, with their paths relative to the set's
// folder. Between StartDataWriterEngine and StopDataWriterEngine.
[[nodiscard]] bool BuildDataWriterContentSet(const DataWriterContentSet& set, std::vector<DataWriterOutputFile>& files,
                                             DataWriterError& error);
// The command line's content mode: `--content <input text> <output folder>`; `argv[0]` is
// "--content". Exit status 0, 1 for a fault in the text or the output, 2 for a wrong command line.
int RunDataWriterContentTool(int argc, char** argv);
