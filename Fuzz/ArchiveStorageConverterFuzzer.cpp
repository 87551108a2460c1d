// Feeds arbitrary bytes, as an archive arriving in pieces, to the archive converter, whose listener
// asks for a target in the memory file system: the archive is then copied as it is or converted
// by the creator. The input starts with 5 control bytes: byte 0 gives the target's compression
// type (bits 0-1), the converter's own thread (bit 2) and the chunk size (bits 3-7: n * n * 128
// bytes, 0 being refused); bytes 1 to 4 give the sizes of the pieces, used in turn (b * b / 16 + 1
// bytes, 1 to 4065). The rest is the stream.
//
// Promises checked: a finished copy holds the stream's first bytes up to the size the archive
// declares; a finished conversion opens as an archive, reads whole, and holds the same data as the
// stream read by a reader of its own. Archives of more than 4 MB of data are refused by the
// listener, so that a run stays small.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IArchiveStorageConverterListener.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

namespace
{
using fuzzing::Check;

constexpr size_t kControlBytes = 5;
constexpr uint64_t kMaxConvertedData = 4 << 20;
const char kTargetPath[] = "mem:/converted.oxlen3d";

struct ConverterInput
{
    CompressionType type;
    bool threaded;
    uint32_t chunkSize;
    size_t pieces[4];
    const uint8_t* stream;
    size_t streamSize;
};

class FuzzListener final : public IArchiveStorageConverterListener
{
public:
    explicit FuzzListener(const ConverterInput& input) : m_Input(input) {}

    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override
    {
        if (reader->GetUncompressedSize() > kMaxConvertedData)
            return false;
        copied = !converter->ArchiveRequiresConversion(m_Input.type);
        return converter->InitializeTargetArchive(kTargetPath, m_Input.type, m_Input.chunkSize,
                                                  kCompressionLevelNormal, 1);
    }
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter*, ArchiveStorageReader*) override
    {
        return true;
    }

    bool copied = false;

private:
    const ConverterInput& m_Input;
};

// The archive's data read whole by a reader over the entry's file; false when that fails.
bool ReadArchiveData(FileSystemEntry& entry, bool closeWhenUnused, std::vector<uint8_t>& data)
{
    ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    bool read = reader->Initialize(entry, 0, closeWhenUnused, false) == 0 &&
                reader->GetUncompressedSize() <= kMaxConvertedData;
    if (read)
    {
        data.resize(size_t(reader->GetUncompressedSize()));
        uint64_t actual = 0;
        read = data.empty() ||
               (reader->Read(0, data.size(), data.data(), &actual, kFileReadNoFlags) && actual == data.size());
        reader->MakeStorageUnused();
    }
    reader->Release();
    return read;
}

std::vector<uint8_t> ReadTarget()
{
    FileAccessor file;
    std::vector<uint8_t> bytes;
    if (file.Open(kTargetPath, kReadPermission, kNormalBehavior))
    {
        bytes.resize(size_t(file.Size()));
        uint64_t actual = 0;
        Check(file.Read(0, bytes.size(), bytes.data(), &actual, kFileReadNoFlags) && actual == bytes.size());
    }
    return bytes;
}

void CheckConverted(const ConverterInput& input, uint64_t declaredSize, bool copied)
{
    if (copied)
    {
        const std::vector<uint8_t> target = ReadTarget();
        Check(declaredSize <= input.streamSize && target.size() == declaredSize &&
              fuzzing::SameBytes(target.data(), input.stream, target.size()));
        return;
    }
    // What the creator wrote is always a good archive.
    FileSystemEntry target(kTargetPath);
    std::vector<uint8_t> converted;
    Check(ReadArchiveData(target, true, converted));
    FileSystemEntry source = MemoryFile::CreateFileSystemEntry(kMemFile, kReadPermission,
                                                               const_cast<uint8_t*>(input.stream), input.streamSize,
                                                               false);
    std::vector<uint8_t> original;
    if (ReadArchiveData(source, false, original))
        Check(converted == original);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kControlBytes)
        return 0;
    ConverterInput input;
    input.type = CompressionType(data[0] & 3);
    input.threaded = (data[0] & 4) != 0;
    input.chunkSize = uint32_t(data[0] >> 3) * uint32_t(data[0] >> 3) * 128;
    for (size_t i = 0; i < 4; ++i)
        input.pieces[i] = size_t(data[1 + i]) * data[1 + i] / 16 + 1;
    input.stream = data + kControlBytes;
    input.streamSize = size - kControlBytes;

    FuzzListener listener(input);
    bool finished = false;
    uint64_t declaredSize = 0;
    {
        ArchiveStorageConverter converter(&listener, input.threaded);
        bool failed = false;
        for (size_t at = 0, piece = 0; at < input.streamSize && !failed; ++piece)
        {
            const size_t count = std::min(input.pieces[piece % 4], input.streamSize - at);
            failed = converter.ProcessData(input.stream + at, count) == ArchiveStorageConverter::kProcessFailed;
            at += count;
        }
        finished = converter.FinalizeTargetArchive(nullptr);
        // A refused stream stays refused.
        Check(!(failed && finished));
        declaredSize = converter.GetOriginalArchiveSize();
    }
    if (finished)
        CheckConverted(input, declaredSize, listener.copied);
    GetFileSystem().Delete(kTargetPath, false);
    return 0;
}
