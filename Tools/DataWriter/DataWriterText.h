#pragma once
// The text form the data writer reads: a file format line, external files, and objects whose fields
// are given by name. Parsing checks the syntax only; what the fields must be comes from the class's
// type tree when the file is built (DataWriterFile.h). Every value remembers its line, so that each
// error can name it. The grammar is documented in the README ("Writing serialized files").
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/OxlenGUID.h"

struct DataWriterMember;

struct DataWriterValue
{
    enum Kind
    {
        // A word that is not true or false: its text is checked against the field's type.
        kWord,
        kBoolean,
        kString,
        kArray,
        kStruct,
    };

    Kind kind = kWord;
    int line = 0;
    // The word, or the string's bytes with its escapes resolved.
    std::string text;
    bool boolean = false;
    std::vector<DataWriterValue> elements;
    std::vector<DataWriterMember> members;
};

struct DataWriterMember
{
    std::string name;
    int line = 0;
    DataWriterValue value;
};

struct DataWriterExternal
{
    std::string path;
    OxlenGUID guid;
    int32_t type = 0;
    int line = 0;
};

struct DataWriterObject
{
    int64_t pathID = 0;
    std::string className;
    int line = 0;
    std::vector<DataWriterMember> fields;
};

struct DataWriterDocument
{
    uint32_t formatVersion = 22;
    int formatLine = 0;
    bool bigEndian = false;
    std::vector<DataWriterExternal> externals;
    // In the order of the text.
    std::vector<DataWriterObject> objects;
};

struct DataWriterError
{
    int line = 0;
    std::string message;
};

// Values nest no deeper than this: deeper text is refused rather than followed down the stack.
constexpr int kDataWriterMaxValueDepth = 64;

// Parses the text; on failure `error` names the first fault and its line.
[[nodiscard]] bool ParseDataWriterText(const char* text, size_t size, DataWriterDocument& document,
                                       DataWriterError& error);
