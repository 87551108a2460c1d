// Feeds arbitrary bytes to the content loader through its front end and back end: the input after
// a control byte becomes one memory file, or, with bit 0 set, two: a 16-bit little-endian length,
// that many bytes of a dependency file, and the rest a file that lists it as its one dependency
// (bit 1 passes the placeholder instead). Each file is loaded, waited for and integrated on this
// thread, then unloaded, dependents first. Nothing the files say may be trusted: every load ends
// completed or failed, every unload fence completes, and no content object outlives its unload.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/PersistentFuzzWorld.h"
#include "Modules/ContentLoad/ContentLoadFrontend.h"
#include "Modules/ContentLoad/ContentLoadInterfaces.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/NatrunStartup.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"

namespace
{
using fuzzing::Check;

constexpr const char kDependencyPath[] = "mem:/dep.content";
constexpr const char kMainPath[] = "mem:/main.content";
constexpr int kInputsPerManager = 500;

void StartContentWorld()
{
    fuzzing::StartPersistentWorld("/tmp/oxlen-fuzz-content-");
    // Every load remembers the scripting domain it was asked for in.
    const char* arguments[] = {""};
    Check(LoadNatrun(core::string()));
    Check(InitializeNatrunFromMain(core::string(), core::string(), 1, arguments, false));
    BootConfig::GetGlobalConfig().Set("job-worker-count", "2");
    JobSystem::CreateJobSystem();
    ShutdownContentLoadSystem();
    InitializeContentLoadSystemWithBackend(&CreateContentLoadSystemBackend);
}

// The file's id; it is loaded and integrated completely, whatever its bytes.
ContentFileId LoadAndIntegrate(const char* path, const ContentFileId* dependencies, size_t count)
{
    ContentLoadFrontend& frontend = *GetContentLoadFrontend();
    ScriptingExceptionPtr exception;
    const ContentFileId id = frontend.LoadContentFileAsync(0, core::string(path), dependencies, count, JobFence(),
                                                           &exception);
    Check(id != kInvalidContentFileId && !exception.IsSet());
    Check(frontend.WaitForLoadCompletion(id, 0));
    const int32_t status = frontend.ContentFile_GetLoadingStatus(id);
    Check(status == kContentLoadCompleted || status == kContentLoadFailed);
    return id;
}

void Unload(ContentFileId id)
{
    ContentLoadFrontend& frontend = *GetContentLoadFrontend();
    ScriptingExceptionPtr exception;
    const JobFence fence = frontend.ContentFile_UnloadAsync(id, &exception);
    Check(!exception.IsSet());
    Check(frontend.WaitForJobCompletion(fence, 0));
    Check(!frontend.ContentFile_IsHandleValid(id));
}

// Content objects have run-time (negative) ids: none may be left once every file is unloaded.
void CheckNoContentObjectLeft()
{
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), live, false);
    for (Object* object : live)
        Check(object->GetInstanceID() > 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (StartContentWorld(), true);
    (void)started;
    if (size < 1)
        return 0;
    fuzzing::RestartPersistentManagerEvery(kInputsPerManager);
    // The read manager keeps the previous input's files open, which a rewrite would be refused.
    AsyncReadForceCloseAllFiles();
    const uint8_t control = data[0];
    ++data;
    --size;
    if ((control & 1) == 0)
    {
        Check(WriteBytesToFile(data, size, kMainPath));
        const ContentFileId placeholder = kContentFileIdPlaceholder;
        const ContentFileId id = LoadAndIntegrate(kMainPath, &placeholder, (control & 2) != 0 ? 1 : 0);
        Unload(id);
        CheckNoContentObjectLeft();
        return 0;
    }
    if (size < 2)
        return 0;
    const size_t dependencySize = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    Check(WriteBytesToFile(data + 2, dependencySize, kDependencyPath));
    Check(WriteBytesToFile(data + 2 + dependencySize, size - 2 - dependencySize, kMainPath));
    const ContentFileId dependency = LoadAndIntegrate(kDependencyPath, nullptr, 0);
    const ContentFileId slot = (control & 2) != 0 ? kContentFileIdPlaceholder : dependency;
    const ContentFileId main = LoadAndIntegrate(kMainPath, &slot, 1);
    Unload(main);
    Unload(dependency);
    CheckNoContentObjectLeft();
    return 0;
}
