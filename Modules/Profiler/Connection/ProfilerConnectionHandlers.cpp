// The profiler connection's message handlers. Every payload comes from a peer: lengths are checked
// before anything is read, and a payload too short for its value is ignored with a log line.
#include <cstring>

#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Modules/Profiler/ObjectMemoryProfiler/ObjectMemoryProfiler.h"
#include "Modules/Profiler/Public/Profiler.h"
#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
typedef GeneralConnection::MessageCallbackData Message;

// Categories a tool names before the program defines them: enabled, and marked as placeholders so
// that the program's own definition adopts them.
constexpr uint16_t kRequestedCategoryFlags = profiling::Category::kEnabled | profiling::Category::kPlaceholder;
constexpr profiling::CategoryColor kRequestedCategoryColor = 1;

// The 32-bit value at the start of the payload (little-endian, as the host); false, with a warning,
// for a shorter payload.
bool ReadPayloadWord(const Message& message, const char* what, uint32_t& value)
{
    if (message.size < sizeof(value) || message.data == nullptr)
    {
        WarningStringMsg("Profiler connection: ignored a %s message of %u bytes from connection %u: it must hold a "
                         "4-byte value.",
                         what, message.size, message.connectionId);
        return false;
    }
    memcpy(&value, message.data, sizeof(value));
    return true;
}

bool ReadPayloadInt32(const Message& message, const char* what, int32_t& value)
{
    uint32_t word = 0;
    if (!ReadPayloadWord(message, what, word))
        return false;
    value = int32_t(word);
    return true;
}

profiling::Profiler* GetProfiler()
{
    return profiling::Profiler::s_ProfilerInstance.load(std::memory_order_acquire);
}
} // namespace

void ProfilerConnection::HandleEnableCapture(const Message& message)
{
    ProfilerConnection* self = Get();
    int32_t modes = 0;
    if (self == nullptr || !self->IsFromConnectedProfiler(message) ||
        !ReadPayloadInt32(message, "profiler enable-capture", modes))
        return;
    if (profiling::Profiler* profiler = GetProfiler())
        profiler->SetProfilerConnectionStreamEnabled(modes != 0);
    profiler_set_enabled(modes != 0);
    profiling::SetModesCategoriesState(profiling::ProfilerModes(modes), true);
}

void ProfilerConnection::HandleSetDeepProfilerMode(const Message& message)
{
    int32_t enabled = 0;
    if (!ReadPayloadInt32(message, "deep-profiler mode", enabled))
        return;
    // No scripting profiler exists: there is no deep profiling to switch.
}

void ProfilerConnection::HandleSetMemoryRecordMode(const Message& message)
{
    int32_t mode = 0;
    if (ReadPayloadInt32(message, "memory record mode", mode))
        profiler_set_memory_record_mode(mode);
}

void ProfilerConnection::HandleSetAudioCaptureFlags(const Message& message)
{
    uint32_t flags = 0;
    if (!ReadPayloadWord(message, "audio capture flags", flags))
        return;
    // No audio module takes capture flags: its interface offers no way to set them.
}

void ProfilerConnection::HandleObjectMemoryProfileSnapshot(const Message& message)
{
    ProfilerConnection* self = Get();
    if (self == nullptr || !self->IsFromConnectedProfiler(message))
        return;
    // A missing payload means on; a partial one is malformed.
    int32_t value = 1;
    if (message.size != 0 && !ReadPayloadInt32(message, "object memory profile", value))
        return;
    dynamic_array<int> words(kMemProfiler);
    ObjectMemoryProfiler::TakeMemorySnapshot(words, value != 0);
    self->SendToConnectedProfiler(kObjectMemoryProfileDataMessage, words.data(), words.size() * sizeof(int),
                                  GeneralConnection::kSendModeBlocking);
}

void ProfilerConnection::HandleQueryInstrumentableFunctions(const Message& message)
{
    ProfilerConnection* self = Get();
    if (self != nullptr && self->IsFromConnectedProfiler(message))
        self->SendToConnectedProfiler(kProfilerFunctionsDataMessage, nullptr, 0,
                                      GeneralConnection::kSendModeNonBlocking);
}

void ProfilerConnection::HandleQueryFunctionCallees(const Message&)
{
    // Any peer may ask; the (always empty) answer goes to the connected tool.
    if (ProfilerConnection* self = Get())
        self->SendToConnectedProfiler(kProfilerFunctionsDataMessage, nullptr, 0,
                                      GeneralConnection::kSendModeNonBlocking);
}

void ProfilerConnection::HandleSetMarkerFiltering(const Message& message)
{
    if (message.size == 0 || message.data == nullptr)
    {
        profiler_set_marker_filtering(nullptr);
        return;
    }
    // The payload need not be terminated: the name ends at its first zero byte or at its end.
    const char* text = static_cast<const char*>(message.data);
    const size_t length = strnlen(text, message.size);
    const core::string name(text, length, kMemTempAlloc);
    profiler_set_marker_filtering(name.c_str());
}

void ProfilerConnection::HandleSetEnabledCategories(const Message& message)
{
    ProfilerConnection* self = Get();
    profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    if (self == nullptr || !self->IsFromConnectedProfiler(message) || manager == nullptr)
        return;

    // Each name ends with a zero byte; a last name without one is incomplete and ignored, and so
    // are empty names.
    core::hash_set<core::string_ref> requested(kMemTempAlloc);
    const char* bytes = static_cast<const char*>(message.data);
    const char* end = bytes + (bytes != nullptr ? message.size : 0);
    for (const char* name = bytes; name < end;)
    {
        const char* terminator = static_cast<const char*>(memchr(name, '\0', size_t(end - name)));
        if (terminator == nullptr)
            break;
        if (terminator != name)
            requested.insert(core::string_ref(name, size_t(terminator - name)));
        name = terminator + 1;
    }

    dynamic_array<profiling::Category*> categories(kMemTempAlloc);
    manager->GetAllCategories(categories);
    for (const profiling::Category* category : categories)
    {
        const bool enabled = requested.erase(core::string_ref(category->name)) != 0;
        profiler_set_category_enable(category->id, enabled);
    }
    // Names the program has not defined yet become categories of their own, while category ids last:
    // the first refusal (logged) ends the request.
    for (const core::string_ref& name : requested)
    {
        if (manager->GetOrCreateCategory(name, kRequestedCategoryColor, kRequestedCategoryFlags) == nullptr)
            break;
    }
}
