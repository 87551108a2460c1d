// Feeds arbitrary text to the data writer: the parser and, for what parses, the checks of each
// object against its class's type tree, the file builder and the tool's check of references into
// the file. Whatever the text, the writer either refuses it with a message and a line of the text,
// or builds a file that the engine's readers of headers and metadata accept, with one object record
// per object of the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Tools/DataWriter/DataWriterFile.h"
#include "Tools/DataWriter/DataWriterReferences.h"
#include "Tools/DataWriter/DataWriterText.h"

namespace
{
using fuzzing::Check;

void CheckRefusal(const DataWriterError& error, const char* text, size_t size)
{
    const int lines = 1 + int(std::count(text, text + size, '\n'));
    Check(error.line >= 1 && error.line <= lines && !error.message.empty());
}

void CheckReadable(const dynamic_array<uint8_t>& file, const DataWriterDocument& document)
{
    SerializedFileHeader header;
    Check(ReadSerializedFileHeader(file.data(), file.size(), header) == kSerializedFileHeaderValid);
    SerializedFileLayout layout;
    Check(ComputeSerializedFileLayout(header, 0, file.size(), layout) && layout.m_DataEnd == file.size());
    SerializedFileMetadata metadata(kMemTempAlloc);
    Check(ReadSerializedFileMetadata(file.data() + layout.m_MetadataOffset, size_t(layout.m_MetadataSize),
                                     header.m_Version, document.bigEndian, layout,
                                     metadata) == kSerializedFileMetadataValid);
    Check(metadata.m_Objects.size() == document.objects.size());
    Check(metadata.m_Externals.size() == document.externals.size());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    StartDataWriterEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    DataWriterDocument document;
    DataWriterError error;
    if (!ParseDataWriterText(text, size, document, error))
    {
        CheckRefusal(error, text, size);
        return 0;
    }
    dynamic_array<uint8_t> file(kMemTempAlloc);
    if (!BuildDataWriterFile(document, file, error))
    {
        CheckRefusal(error, text, size);
        return 0;
    }
    DataWriterError referenceError;
    if (!CheckDataWriterLocalReferences(document, referenceError))
        CheckRefusal(referenceError, text, size);
    CheckReadable(file, document);
    return 0;
}
