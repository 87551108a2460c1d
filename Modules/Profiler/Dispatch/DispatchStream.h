#pragma once
// One output of the capture stream (a file, or data messages to a connected tool). It writes the
// 56-byte header first, then every thread buffer the dispatcher hands it, each preceded by the
// stream's own global-data block whenever something new appeared: threads, categories, category
// states, markers, the engine's types and objects, graphics resources, and the managed methods'
// code ranges and names while the managed runtime runs. A reader thus meets every id after its
// announcement.
//
// An output that cannot take data yet (WriteBlock refuses) keeps the buffers in order and retries
// them before anything newer; they count against the pool's memory limit until written, dropped
// by a disable, or the stream is removed.
//
// Every write into a stream happens under the dispatcher's stream mutex. Other threads only report
// new markers and categories, each list under its own spin lock. The stream's own serializer never
// takes its spin lock.
#include <cstddef>
#include <cstdint>

#include "Modules/Profiler/Dispatch/BufferSerializer.h"
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace profiling
{
class Dispatcher;
class Profiler;
class ProfilerManager;
struct Category;
struct DispatchBuffer;
struct Marker;

class DispatchStream : public BufferSerializer
{
public:
    typedef void (DispatchStream::*GlobalDataSerializer)();

    // Any of the three may be null; the profiler's own outputs get all three.
    DispatchStream(const MemLabelId& label, Profiler* profiler, ProfilerManager* manager, Dispatcher* dispatcher);
    // Derived outputs call Flush() before they close: the base cannot write any more.
    ~DispatchStream() override;

    using BufferSerializer::ReleaseBuffer;

    // Called by the dispatcher for every queued buffer; false when the buffer was kept for later.
    bool Write(const DispatchBuffer* buffer);
    // Retries the kept buffers, oldest first; false while some remain (or the header is refused).
    bool WritePendingBuffers();
    void ReleasePendingBuffers();
    // Announces recording on or off in the stream.
    void SetEnabledAndEmitProfilerState(bool enabled, uint32_t frameIndex);
    // Marks everything that exists now as announced: later writes carry only what appears after.
    void SetGlobalDataWritten();

    bool IsHeaderWritten() const { return m_HeaderWritten; }
    size_t PendingBufferCount() const { return m_PendingBuffers.size(); }

protected:
    // Takes one block (or the header) whole; false when it cannot now.
    virtual bool WriteBlock(const uint8_t* data, size_t size) = 0;

    DispatchBuffer* AcquireBuffer(size_t size) override;
    void ReleaseBuffer(DispatchBuffer* buffer) override;

    bool WriteHeader();

private:
    void WriteGlobalData();
    void EmitProfilerStateInternal(bool enabled, uint32_t frameIndex);

    void WriteThreadInfos();
    void WriteCategoryInfos();
    void WriteCategoryStates();
    void WriteSamplerInfos();
    // Once: every numbered type, then every registered object (under the object lock for reading).
    void WriteOxlenObjects();
    void WriteGfxResources();
    // One message per method the scripting profiler reported since the last write; joins the
    // scripting profiler once one runs.
    void WriteJitData();

    static void OnCreateSamplerCallback(const Marker* marker, void* stream);
    static void OnCreateCategoryCallback(const Category* category, void* stream);
    // A null method: the scripting profiler goes; what it reported and was not written is dropped.
    static void OnMethodJitDone(ScriptingProfiler::MethodData* method, void* stream);

    bool m_HeaderWritten = false;
    dynamic_array<GlobalDataSerializer> m_GlobalDataSerializers;
    bool m_CallbacksRegistered = false;
    bool m_ThreadInfosWritten = false;
    uint32_t m_ThreadInfoCounterSeen = 0xFFFFFFFFu;
    dynamic_array<const Marker*> m_NewMarkers;
    ReadWriteSpinLock m_NewMarkersLock;
    dynamic_array<const Category*> m_NewCategories;
    ReadWriteSpinLock m_NewCategoriesLock;
    uint32_t m_CategoryStateCounterSeen = 0xFFFFFFFFu;
    bool m_OxlenObjectsWritten = false;
    bool m_GfxResourcesWritten = false;
    dynamic_array<ScriptingProfiler::MethodData*> m_NewJitMethods;
    ReadWriteSpinLock m_NewJitMethodsLock;
    ScriptingProfiler* m_JitDataSource = nullptr;
    dynamic_array<const DispatchBuffer*> m_PendingBuffers;

    Profiler* m_Profiler;
    ProfilerManager* m_ProfilerManager;
    Dispatcher* m_Dispatcher;
    MemLabelId m_Label;
};
} // namespace profiling
