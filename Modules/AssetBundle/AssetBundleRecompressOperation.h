#pragma once
// AssetBundleRecompressOperation: rewrites a bundle file on disk into another compression
// (uncompressed or LZ4 blocks) as a background job, for example to turn a downloaded
// stream-compressed bundle into one that loads quickly. The archive converter writes the new
// archive next to the output as "<output>.tmp", which replaces the output only once it is
// complete and checked; every failure removes it and leaves one result code (the first one set
// wins) that scripts read. Nothing is logged for the results.
//
// The expected CRC-32 is checked also when the input already has the target form and is copied
// unchanged: the copy is opened and its data summed, so a corrupted file is never swapped in.
//
// The output is refused while it is the file of a loaded bundle, or an archive whose serialized
// files are loaded. Only a regular file is ever deleted at the output path: never a folder or a
// symbolic link.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Jobs/PriorityMutableBackgroundJob.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IArchiveStorageConverterListener.h"

class ArchiveStorageConverter;

// The target form of a bundle: what a script's BuildCompression holds.
struct BuildCompression
{
    CompressionType compression = kCompressionLz4;
    CompressionLevel level = kCompressionLevelFast;
    uint32_t blockSize = 131072;
};

class AssetBundleRecompressOperation : public AsyncOperation, public IArchiveStorageConverterListener
{
public:
    typedef AssetBundleLoadFromAsyncOperation::AssetBundleLoadResult AssetBundleLoadResult;
    static constexpr const char* kTempFilenameExtension = ".tmp";

    AssetBundleRecompressOperation(MemLabelId label, const core::string& inputPath, const core::string& outputPath,
                                   const BuildCompression& method, uint32_t expectedCrc);

    bool IsDone() const override;
    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }
    void SetPriority(int priority) override;

    bool GetSuccess() const { return IsDone() && GetResult() == AssetBundleLoadFromAsyncOperation::kResultSuccess; }
    AssetBundleLoadResult GetResult() const { return AssetBundleLoadResult(m_Result.load(std::memory_order_acquire)); }
    core::string GetResultStr() const;
    // Nothing when a result is set already; a null message takes the result's own text.
    void SetResult(AssetBundleLoadResult result, const char* message);
    const core::string& GetTempPath() const { return m_TempPath; }

    // Runs the recompression on the background job queue (at once, on this thread, without one).
    // The queued job and the completion notification hold their own references.
    void Schedule();
    // The recompression itself, on the calling thread.
    void Recompress();

    // 0 when the path may be written; 12 when it is the file of a loaded bundle or an archive whose
    // serialized files are loaded; 13 when something there is no readable archive.
    static AssetBundleLoadResult IsTargetALoadedAssetBundle(const char* path);
    // True when nothing is at the path or the regular file there was deleted; false for a folder,
    // a symbolic link or a file that cannot be deleted.
    static bool DeleteFileIfExists(const char* path);

    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override;
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter,
                                                ArchiveStorageReader* reader) override;

protected:
    ~AssetBundleRecompressOperation() override;

private:
    static void RunJob(void* operation);
    static void RecompressJob(void* operation);
    static void CompleteOnMainThread(void* operation);
    // False when a result is set; the first call creates the converter.
    bool FeedStream(const void* data, size_t size);
    // Reads the whole input into the converter: false (result set) when it fails or gives nothing.
    bool FeedInput();
    // A copy gets no CRC from the converter: the copy's data is summed instead. False when the copy
    // does not open.
    bool ComputeTempCrc();
    void DeleteConverter();
    void CleanupTempOnError();
    // Cleans up, then the result.
    void Fail(AssetBundleLoadResult result);

    ArchiveStorageConverter* m_Converter = nullptr;
    std::atomic<float> m_Progress{0.0f};
    core::string m_InputPath;
    core::string m_OutputPath;
    core::string m_TempPath;
    uint32_t m_ExpectedCrc;
    uint32_t m_ComputedCrc = 0;
    BuildCompression m_Compression;
    std::atomic<int32_t> m_Result{AssetBundleLoadFromAsyncOperation::kResultSuccess};
    core::string m_ResultString;
    mutable Mutex m_ResultMutex;
    PriorityMutableBackgroundJob m_Job;
};

// The managed AssetBundleRecompressOperation of a new recompression of the input into the output;
// null, with an argument exception stored, for a compression other than none or LZ4.
ScriptingObjectPtr RecompressAssetBundleAsync_Internal(const core::string& inputPath, const core::string& outputPath,
                                                       const BuildCompression& method, uint32_t expectedCrc,
                                                       ThreadPriority priority, ScriptingExceptionPtr* exception);
// The native form: null, with the error logged, for an unsupported compression. The caller holds
// the one reference of the returned operation.
AssetBundleRecompressOperation* RecompressAssetBundleAsync(const core::string& inputPath,
                                                           const core::string& outputPath,
                                                           const BuildCompression& method, uint32_t expectedCrc,
                                                           ThreadPriority priority);
