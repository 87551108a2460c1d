#include "Modules/Profiler/Dispatch/DispatchStream.h"

#include "External/platkit/Platkit_Timer.h"
#include "Modules/Profiler/Dispatch/DispatchBuffer.h"
#include "Modules/Profiler/Dispatch/Dispatcher.h"
#include "Modules/Profiler/Public/Profiler.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Utilities/OxlenVersion.h"

namespace profiling
{
namespace
{
constexpr size_t kProfilerStateReservation = 28;

// The bytes of a string field: its u32 length and the text.
size_t StringSize(const char* text)
{
    return sizeof(uint32_t) + strlen(text);
}

// The game object a component is attached to; 0 for other objects and detached components.
int32_t GameObjectInstanceID(const Object& object)
{
    if (!object.IsDerivedFrom<Oxlen::Component>())
        return 0;
    const GameObject* gameObject = static_cast<const Oxlen::Component&>(object).GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetInstanceID() : 0;
}
} // namespace

DispatchStream::DispatchStream(const MemLabelId& label, Profiler* profiler, ProfilerManager* manager,
                               Dispatcher* dispatcher)
    : BufferSerializer(proto::BlockHeader::kGlobalThreadId), m_GlobalDataSerializers(label), m_NewMarkers(label),
      m_NewCategories(label), m_NewJitMethods(label), m_PendingBuffers(label), m_Profiler(profiler),
      m_ProfilerManager(manager), m_Dispatcher(dispatcher), m_Label(label)
{
    // All writes happen under the dispatcher's stream mutex.
    SetLocked(false);
    SetDisabled(true);
    if (profiler != nullptr)
        m_GlobalDataSerializers.push_back(&DispatchStream::WriteThreadInfos);
    if (manager != nullptr)
        m_GlobalDataSerializers.push_back(&DispatchStream::WriteCategoryInfos);
    if (profiler != nullptr)
        m_GlobalDataSerializers.push_back(&DispatchStream::WriteCategoryStates);
    if (manager != nullptr)
        m_GlobalDataSerializers.push_back(&DispatchStream::WriteSamplerInfos);
    m_GlobalDataSerializers.push_back(&DispatchStream::WriteOxlenObjects);
    m_GlobalDataSerializers.push_back(&DispatchStream::WriteGfxResources);
    m_GlobalDataSerializers.push_back(&DispatchStream::WriteJitData);
}

DispatchStream::~DispatchStream()
{
    if (m_CallbacksRegistered && m_ProfilerManager != nullptr)
    {
        m_ProfilerManager->UnregisterNewCategoryCallback(&DispatchStream::OnCreateCategoryCallback, this);
        m_ProfilerManager->UnregisterNewMarkerCallback(&DispatchStream::OnCreateSamplerCallback, this);
    }
    // A stream that outlived its scripting profiler has nothing to leave.
    if (m_JitDataSource != nullptr && m_JitDataSource == GetScriptingProfiler())
        m_JitDataSource->UnRegisterOnStoreMethodJitData(&DispatchStream::OnMethodJitDone, this);
    ReleasePendingBuffers();
    // Whatever is still unflushed cannot be written from here: the output is gone.
    if (DispatchBuffer* buffer = DetachBuffer())
        m_Dispatcher->ReleaseFreeBuffer(buffer);
}

DispatchBuffer* DispatchStream::AcquireBuffer(size_t size)
{
    return m_Dispatcher != nullptr ? m_Dispatcher->AcquireFreeBuffer(size) : nullptr;
}

void DispatchStream::ReleaseBuffer(DispatchBuffer* buffer)
{
    if (buffer->usedSize != 0 && WriteHeader() && WritePendingBuffers() &&
        WriteBlock(buffer->bufferData, buffer->usedSize))
    {
        m_Dispatcher->ReleaseFreeBuffer(buffer);
        return;
    }
    if (buffer->usedSize == 0)
    {
        m_Dispatcher->ReleaseFreeBuffer(buffer);
        return;
    }
    // Keeps its single reference until written.
    m_PendingBuffers.push_back(buffer);
}

bool DispatchStream::WriteHeader()
{
    if (m_HeaderWritten)
        return true;
    proto::Header header = {};
    memcpy(header.signature, proto::Header::kSignature, sizeof(header.signature));
    header.one = 1;
    header.platform = uint16_t(systeminfo::GetRuntimePlatform());
    header.version = proto::Header::kVersion;
    const OxlenClassic::Platkit_Timer_TickToNanosecondConversionRatio ratio =
        OxlenClassic::Platkit_Timer_GetTicksToNanosecondsConversionRatio();
    header.timeNumerator = ratio.ticksToNanosecondsNumerator;
    header.timeDenominator = ratio.ticksToNanosecondsDenominator;
    header.mainThreadId = m_Profiler != nullptr ? m_Profiler->GetMainThreadID() : 0;
    for (int field = 0; field < OxlenVersion::kFieldCount; ++field)
        header.engineVersion[field] = OxlenVersion::kCurrentVersion.GetField(OxlenVersion::Field(field));
    m_HeaderWritten = WriteBlock(reinterpret_cast<const uint8_t*>(&header), sizeof(header));
    return m_HeaderWritten;
}

void DispatchStream::WriteGlobalData()
{
    WriteHeader();
    if (!m_CallbacksRegistered && m_ProfilerManager != nullptr)
    {
        m_CallbacksRegistered = true;
        // Registration reports every category and marker that exists already.
        m_ProfilerManager->RegisterNewCategoryCallback(&DispatchStream::OnCreateCategoryCallback, this);
        if (m_Profiler != nullptr)
            m_CategoryStateCounterSeen = m_Profiler->GetCategoryStateChangeCounter();
        m_ProfilerManager->RegisterNewMarkerCallback(&DispatchStream::OnCreateSamplerCallback, this);
    }
    for (GlobalDataSerializer serializer : m_GlobalDataSerializers)
        (this->*serializer)();
}

void DispatchStream::WriteThreadInfos()
{
    if (m_ThreadInfosWritten)
        return;
    m_ThreadInfosWritten = true;
    dynamic_array<proto::ThreadInfo> threads(kMemTempAlloc);
    m_Profiler->GetThreadInfos(threads);
    const uint64_t now = OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
    for (const proto::ThreadInfo& thread : threads)
    {
        const size_t size = sizeof(proto::ThreadInfoMessage) + StringSize(thread.groupName.c_str()) +
                            StringSize(thread.threadName.c_str());
        if (!Reserve(size))
            continue;
        WriteRecord(proto::ThreadInfoMessage{proto::kMessageThreadInfo, thread.threadId, now, thread.flags});
        WriteString(thread.groupName.c_str());
        WriteString(thread.threadName.c_str());
    }
}

void DispatchStream::WriteCategoryInfos()
{
    dynamic_array<const Category*> categories(kMemTempAlloc);
    {
        AutoWriteLockT<ReadWriteSpinLock> lock(m_NewCategoriesLock);
        categories.swap(m_NewCategories);
    }
    for (const Category* category : categories)
    {
        if (!Reserve(sizeof(uint16_t) * 4 + StringSize(category->name)))
            continue;
        WriteValue(uint16_t(proto::kMessageCategoryInfo));
        WriteValue(category->id);
        WriteValue(uint16_t(category->GetColor()));
        WriteValue(category->flags.load(std::memory_order_relaxed));
        WriteString(category->name);
    }
}

void DispatchStream::WriteCategoryStates()
{
    const uint32_t counter = m_Profiler->GetCategoryStateChangeCounter();
    if (counter == m_CategoryStateCounterSeen)
        return;
    dynamic_array<proto::CategoryState> states(kMemTempAlloc);
    m_Profiler->GetCategoryStates(states);
    for (const proto::CategoryState& state : states)
    {
        if (Reserve(sizeof(proto::CategoryStateMessage)))
            WriteRecord(
                proto::CategoryStateMessage{proto::kMessageCategoryState, state.categoryId, state.categoryFlags});
    }
    m_CategoryStateCounterSeen = counter;
}

void DispatchStream::WriteSamplerInfos()
{
    dynamic_array<const Marker*> markers(kMemTempAlloc);
    {
        AutoWriteLockT<ReadWriteSpinLock> lock(m_NewMarkersLock);
        markers.swap(m_NewMarkers);
    }
    for (const Marker* marker : markers)
    {
        // u16 type, u32 id, u16 flags, u16 category, name, u8 description count, descriptions.
        size_t size = 2 + 4 + 2 + 2 + StringSize(marker->name) + 1;
        uint32_t descriptions = 0;
        for (const Marker::MetadataDesc* desc = marker->metadata; desc != nullptr && descriptions < 0xFF;
             desc = desc->next, ++descriptions)
            size += 2 + StringSize(desc->name);
        if (!Reserve(size))
            continue;
        WriteValue(uint16_t(proto::kMessageMarkerInfo));
        WriteValue(marker->id);
        WriteValue(marker->flags.load(std::memory_order_relaxed));
        WriteValue(marker->categoryId);
        WriteString(marker->name);
        WriteValue(uint8_t(descriptions));
        const Marker::MetadataDesc* desc = marker->metadata;
        for (uint32_t i = 0; i < descriptions; ++i, desc = desc->next)
        {
            WriteValue(desc->type);
            WriteValue(desc->unit);
            WriteString(desc->name);
        }
    }
}

void DispatchStream::WriteOxlenObjects()
{
    if (m_OxlenObjectsWritten)
        return;
    m_OxlenObjectsWritten = true;
    const RTTI::RuntimeTypeArray& types = RTTI::GetRuntimeTypes();
    for (int32_t i = 0; i < types.count; ++i)
    {
        const RTTI* type = types.types[i];
        // u16 type, u32 type index, i32 base type index, name.
        if (!Reserve(2 + 4 + 4 + StringSize(type->className)))
            continue;
        WriteValue(uint16_t(proto::kMessageTypeInfo));
        WriteValue(type->typeIndex);
        WriteValue(type->baseType != nullptr ? int32_t(type->baseType->typeIndex) : int32_t(-1));
        WriteString(type->className);
    }
    if (Object::ms_IDToPointer == nullptr)
        return;
    AutoObjectLockForRead lock;
    for (const auto& entry : *Object::ms_IDToPointer)
    {
        const Object* object = entry.second;
        // -1 and -2 are no objects of their own.
        if (object == nullptr || entry.first == -1 || entry.first == -2)
            continue;
        const char* name = object->GetName();
        // u16 type, i32 instance id, i32 game object, name, u32 type index, i32 file index, i64 local
        // id, u32 root salt, u32 root index.
        if (!Reserve(2 + 4 + 4 + StringSize(name) + 4 + 4 + 8 + 4 + 4))
            continue;
        const AllocationRootWithSalt root = object->GetMemoryLabel().rootReference;
        WriteValue(uint16_t(proto::kMessageObjectInfo));
        WriteValue(entry.first);
        WriteValue(GameObjectInstanceID(*object));
        WriteString(name);
        WriteValue(object->GetRuntimeTypeIndex());
        // Objects of serialized files are not loaded yet: every object is at {0, 0}.
        WriteValue(int32_t(0));
        WriteValue(int64_t(0));
        WriteValue(root.m_Salt);
        WriteValue(root.m_RootReferenceIndex);
    }
}

void DispatchStream::WriteGfxResources()
{
    if (m_GfxResourcesWritten)
        return;
    m_GfxResourcesWritten = true;
    MemoryProfiler* memoryProfiler = MemoryProfiler::s_MemoryProfiler;
    if (memoryProfiler == nullptr)
        return;
    dynamic_array<MemoryProfiler::GfxResourceRootInfo> resources(kMemTempAlloc);
    memoryProfiler->GetGfxResourceInfo(resources);
    for (const MemoryProfiler::GfxResourceRootInfo& resource : resources)
    {
        if (!Reserve(sizeof(proto::GfxResourceInfoMessage)))
            continue;
        const uint64_t root = uint64_t(resource.root.m_Salt) | (uint64_t(resource.root.m_RootReferenceIndex) << 32);
        WriteRecord(proto::GfxResourceInfoMessage{proto::kMessageGfxResourceInfo, resource.gfxResourceId, root,
                                                  resource.relatedSize});
    }
}

void DispatchStream::WriteJitData()
{
    // The managed runtime may start after the stream: the stream joins the scripting profiler it
    // finds, whose registration reports every method already known.
    ScriptingProfiler* scripting = GetScriptingProfiler();
    bool join = false;
    {
        AutoWriteLockT<ReadWriteSpinLock> lock(m_NewJitMethodsLock);
        join = scripting != nullptr && scripting != m_JitDataSource;
        if (join)
            m_JitDataSource = scripting;
    }
    if (join)
    {
        scripting->SetMethodDataEnabled(true);
        scripting->RegisterOnStoreMethodJitData(&DispatchStream::OnMethodJitDone, this);
    }
    dynamic_array<ScriptingProfiler::MethodData*> methods(kMemTempAlloc);
    {
        AutoWriteLockT<ReadWriteSpinLock> lock(m_NewJitMethodsLock);
        methods.swap(m_NewJitMethods);
    }
    for (const ScriptingProfiler::MethodData* method : methods)
    {
        if (!Reserve(sizeof(proto::MethodJitInfo) + StringSize(method->fullName.c_str()) +
                     StringSize(method->sourceFile.c_str()) + sizeof(uint32_t)))
            continue;
        WriteRecord(
            proto::MethodJitInfo{proto::kMessageMethodJitInfo, method->methodId, method->codeStart, method->codeSize});
        WriteString(method->fullName.c_str());
        WriteString(method->sourceFile.c_str());
        WriteValue(method->reserved);
    }
}

void DispatchStream::OnMethodJitDone(ScriptingProfiler::MethodData* method, void* stream)
{
    DispatchStream* self = static_cast<DispatchStream*>(stream);
    AutoWriteLockT<ReadWriteSpinLock> lock(self->m_NewJitMethodsLock);
    if (method == nullptr)
    {
        // The scripting profiler goes, and its records with it.
        self->m_NewJitMethods.clear();
        self->m_JitDataSource = nullptr;
    }
    else
        self->m_NewJitMethods.push_back(method);
}

void DispatchStream::OnCreateSamplerCallback(const Marker* marker, void* stream)
{
    DispatchStream* self = static_cast<DispatchStream*>(stream);
    AutoWriteLockT<ReadWriteSpinLock> lock(self->m_NewMarkersLock);
    self->m_NewMarkers.push_back(marker);
}

void DispatchStream::OnCreateCategoryCallback(const Category* category, void* stream)
{
    DispatchStream* self = static_cast<DispatchStream*>(stream);
    AutoWriteLockT<ReadWriteSpinLock> lock(self->m_NewCategoriesLock);
    self->m_NewCategories.push_back(category);
}

void DispatchStream::SetEnabledAndEmitProfilerState(bool enabled, uint32_t frameIndex)
{
    if (enabled == !IsDisabled())
        return;
    if (enabled)
    {
        // Threads are written again when any registered, renamed or left while disabled.
        if (m_Profiler != nullptr)
            m_ThreadInfosWritten = m_ThreadInfoCounterSeen == m_Profiler->GetThreadInfoChangeCounter();
        EmitProfilerStateInternal(true, frameIndex);
        SetDisabled(false);
        return;
    }
    SetDisabled(true);
    WritePendingBuffers();
    ReleasePendingBuffers();
    EmitProfilerStateInternal(false, frameIndex);
    if (m_Profiler != nullptr)
        m_ThreadInfoCounterSeen = m_Profiler->GetThreadInfoChangeCounter();
}

void DispatchStream::EmitProfilerStateInternal(bool enabled, uint32_t frameIndex)
{
    if (m_Dispatcher == nullptr)
        return;
    WriteGlobalData();
    if (Reserve(kProfilerStateReservation))
        WriteRecord(proto::ProfilerStateMessage{proto::kMessageProfilerState, enabled ? 1u : 0u,
                                                OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks(), frameIndex});
    Flush();
}

bool DispatchStream::WritePendingBuffers()
{
    if (!WriteHeader())
        return false;
    size_t written = 0;
    while (written < m_PendingBuffers.size())
    {
        const DispatchBuffer* buffer = m_PendingBuffers[written];
        if (!WriteBlock(buffer->bufferData, buffer->usedSize))
            break;
        m_Dispatcher->ReleaseFreeBuffer(buffer);
        ++written;
    }
    m_PendingBuffers.erase(m_PendingBuffers.begin(), m_PendingBuffers.begin() + written);
    return m_PendingBuffers.empty();
}

bool DispatchStream::Write(const DispatchBuffer* buffer)
{
    WritePendingBuffers();
    WriteGlobalData();
    Flush();
    if (buffer == nullptr)
        return true;
    if (m_PendingBuffers.empty() && WriteBlock(buffer->bufferData, buffer->usedSize))
        return true;
    const_cast<DispatchBuffer*>(buffer)->AddReference();
    m_PendingBuffers.push_back(buffer);
    return false;
}

void DispatchStream::ReleasePendingBuffers()
{
    for (const DispatchBuffer* buffer : m_PendingBuffers)
        m_Dispatcher->ReleaseFreeBuffer(buffer);
    m_PendingBuffers.clear();
}

void DispatchStream::SetGlobalDataWritten()
{
    m_HeaderWritten = true;
    m_ThreadInfosWritten = true;
    m_OxlenObjectsWritten = true;
    m_GfxResourcesWritten = true;
    if (m_Profiler != nullptr)
        m_CategoryStateCounterSeen = m_Profiler->GetCategoryStateChangeCounter();
}
} // namespace profiling
