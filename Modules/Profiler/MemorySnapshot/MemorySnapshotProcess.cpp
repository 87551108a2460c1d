#include "Modules/Profiler/MemorySnapshot/MemorySnapshotProcess.h"

#include <cstring>

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileWriter.h"
#include "Modules/Profiler/MemorySnapshot/NativeMemorySnapshot.h"
#include "Modules/Profiler/MemorySnapshot/ScriptingMemorySnapshot.h"
#include "Modules/Profiler/Public/BufferSerializeHelper.h"
#include "Runtime/Utilities/DateTime.h"

using namespace memoryprofiling;

MemorySnapshotProcess* MemorySnapshotProcess::s_CaptureInstance = nullptr;

namespace
{
constexpr uint32_t kHeaderMagic = 0xFABCED01;
constexpr uint32_t kRuntimeInformationMagic = 0x0183EFAC;
constexpr uint32_t kFooterMagic = 0x865EEAAF;
// The managed runtime's layout is unknown until it is bound: a pointer size and zeros.
constexpr uint32_t kPointerSize = 8;
} // namespace

MemorySnapshotProcess::MemorySnapshotProcess(const MemLabelId& label, uint32_t flags, MemorySnapshotFileWriter& writer)
    : m_Label(label), m_Mode(kModeDirect), m_Flags(flags), m_Writer(&writer), m_RegionAllocationCounts(label),
      m_RegionStack(label), m_SystemRegions(label)
{
}

MemorySnapshotProcess::MemorySnapshotProcess(const MemLabelId& label, BufferDeserializeState& source,
                                             MemorySnapshotFileWriter& writer)
    : m_Label(label), m_Mode(kModeStreamIn), m_Input(&source), m_Writer(&writer), m_RegionAllocationCounts(label),
      m_RegionStack(label), m_SystemRegions(label)
{
}

MemorySnapshotProcess::MemorySnapshotProcess(const MemLabelId& label)
    : m_Label(label), m_Mode(kModeStreamOut), m_RegionAllocationCounts(label), m_RegionStack(label),
      m_SystemRegions(label)
{
}

void MemorySnapshotProcess::Fail()
{
    m_Failed = true;
    m_Diagnostics.SetStepFailed();
}

bool MemorySnapshotProcess::BeginStep(const char* name)
{
    if (m_Failed)
        return false;
    m_Diagnostics.Step(name);
    return true;
}

bool MemorySnapshotProcess::SerializeBytes(void* data, size_t size)
{
    if (m_Failed)
        return false;
    if (m_Mode == kModeStreamOut)
        m_Output->WriteToBufferArray(data, size);
    else if (m_Mode == kModeStreamIn &&
             m_Input->ReadFromBufferArray(data, size) != BufferDeserializeState::kReadComplete)
        Fail();
    return !m_Failed;
}

void MemorySnapshotProcess::AddFileEntry(EntryType type, const void* data, size_t size)
{
    if (m_Mode != kModeStreamOut && !m_Failed)
        m_Writer->AddEntry(type, data, size);
}

bool MemorySnapshotProcess::SerializeData(const void* data, uint32_t length, EntryType type)
{
    if (m_Failed)
        return false;
    switch (m_Mode)
    {
        case kModeStreamOut:
            m_Output->WriteToBuffer(length);
            m_Output->WriteToBufferArray(data, length);
            break;
        case kModeStreamIn:
            if (!Serialize(length) || !m_Writer->StreamEntryData(*m_Input, length, type))
                Fail();
            break;
        case kModeDirect:
            m_Writer->AddEntry(type, data, length);
            break;
    }
    return !m_Failed;
}

bool MemorySnapshotProcess::SerializeText(const char* text, EntryType type)
{
    return SerializeData(text, text != nullptr ? static_cast<uint32_t>(strlen(text)) : 0, type);
}

bool MemorySnapshotProcess::SerializeByteArray(const dynamic_array<uint8_t>& bytes, EntryType type)
{
    if (m_Failed)
        return false;
    uint64_t length = bytes.size();
    switch (m_Mode)
    {
        case kModeStreamOut:
            m_Output->WriteToBuffer(length);
            m_Output->WriteToBufferArray(bytes.data(), bytes.size());
            break;
        case kModeStreamIn:
            // Streamed through the writer rather than held: the length comes from outside.
            if (!Serialize(length) || length > UINT32_MAX || !m_Writer->StreamEntryData(*m_Input, length, type))
                Fail();
            break;
        case kModeDirect:
            m_Writer->AddEntry(type, bytes.data(), bytes.size());
            break;
    }
    return !m_Failed;
}

bool MemorySnapshotProcess::SerializeMagicBytes(uint32_t value)
{
    uint32_t read = value;
    if (!Serialize(read))
        return false;
    if (read != value)
        Fail();
    return !m_Failed;
}

void MemorySnapshotProcess::SerializeHeader(const dynamic_array<uint8_t>& metadata)
{
    if (BeginStep("Header Serialization"))
    {
        SerializeMagicBytes(kHeaderMagic);
        uint32_t version = kFormatVersion;
        Serialize(version, kEntryVersion);
        m_Version = version;
        int64_t captureTime = IsLive() ? ToLocalFileSystemPrecision(GetCurrentTimeAsDateTime()).ticks : 0;
        Serialize(captureTime, kEntryCaptureTime);
    }
    if (BeginStep("Metadata Serialization"))
        SerializeByteArray(metadata, kEntryMetadata);
    if (BeginStep("Capture flags Serialization"))
    {
        uint32_t flags = m_Flags & kCapturableFlags;
        Serialize(flags, kEntryCaptureFlags);
        m_Flags = flags;
    }
}

void MemorySnapshotProcess::SerializeRuntimeInformation()
{
    if (!BeginStep("Runtime Information Serialization"))
        return;
    SerializeMagicBytes(kRuntimeInformationMagic);
    uint32_t information[6] = {kPointerSize, 0, 0, 0, 0, 0};
    for (uint32_t& value : information)
        Serialize(value);
    AddFileEntry(kEntryRuntimeInformation, information, sizeof(information));
}

bool MemorySnapshotProcess::Process(const dynamic_array<uint8_t>& metadata)
{
    SerializeHeader(metadata);
    if (!m_Failed && (m_Flags & kCaptureManagedObjects) != 0)
        ScriptingMemorySnapshot::Capture(*this);
    if (!m_Failed && (m_Flags & kCaptureNativeObjects) != 0)
        NativeMemorySnapshot::Capture(*this);
    SerializeRuntimeInformation();
    if (!m_Failed && (m_Flags & kCaptureNativeAllocations) != 0)
        SerializeNativeAllocations();
    SerializeProfileTargetInfo();
    SerializeProfileTargetMemoryStats();
    SerializeSystemMemoryRegions();
    if (!m_Failed)
        SerializeMagicBytes(kFooterMagic);
    m_Diagnostics.Step(nullptr);
    m_SystemRegions.clear_dealloc();
    return true;
}

void MemorySnapshotProcess::RunSerialization(BufferSerializeState& output, uint32_t flags,
                                             const dynamic_array<uint8_t>& metadata)
{
    m_Mode = kModeStreamOut;
    m_Output = &output;
    m_Flags = flags;
    m_Failed = false;
    m_AllocationCounter = 0;
    Process(metadata);
    output.FlushBuffer();
}
