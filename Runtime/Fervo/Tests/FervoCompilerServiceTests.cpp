#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "External/platkit/Platkit_DynamicLibrary.h"
#include "External/platkit/Platkit_ErrorState.h"
#include "PlatformDependent/iPhonePlayer/HostFolders.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Fervo/FervoCompilerService.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
#define FERVO_SERVICE(member) "Oxlen.Fervo.LowLevel.FervoCompilerService::" member

constexpr const char* kSumSignature =
    "Game.FervoJobs, FervoScripts::Sum(System.Int32, mscorlib|System.Single, mscorlib)";

// The test application beside the game's data: its bundle holds "Frameworks/lib_fervo_generated.bundle",
// the test library.
std::string TestApplicationFolder()
{
    const char* data = getenv("OXLEN_NATRUN_DATA_FOLDER");
    return data != nullptr ? std::string(data) + "/FervoTestApplication" : "";
}

std::string TestLibraryPath()
{
    return TestApplicationFolder() + "/Frameworks/lib_fervo_generated.bundle";
}

// A function of the test library while the service holds the library: the test keeps no handle of
// its own, so the function stays valid only as long as the service keeps the library loaded.
template <typename Function>
Function* TestLibraryFunction(const char* name)
{
    using namespace OxlenClassic;
    Platkit_ErrorState error{};
    const Platkit_DynamicLibrary_Handle library = Platkit_DynamicLibrary_OpenUtf8(TestLibraryPath().c_str(), &error);
    Function* function = reinterpret_cast<Function*>(Platkit_DynamicLibrary_GetFunction(library, name, &error));
    Platkit_DynamicLibrary_Close(library);
    return function;
}

struct FoundFunction
{
    int calls = 0;
    int status = 0;
    void* function = nullptr;
};

void RecordCompiled(void* userData, int status, void* function)
{
    FoundFunction* found = static_cast<FoundFunction*>(userData);
    ++found->calls;
    found->status = status;
    found->function = function;
}

ScriptingMethodPtr gFervoDelegateTarget = nullptr;

// A delegate's Method property: the method its test names.
NatrunObject* FervoDelegateMethod(const NatrunMethod*, void*, void**)
{
    return NatrunBinding::natrun_method_get_object(gFervoDelegateTarget, nullptr);
}

class FervoCompilerServiceTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        ASSERT_FALSE(TestApplicationFolder().empty());
        ASSERT_TRUE(SetHostFolders(TestApplicationFolder().c_str(), nullptr, nullptr, nullptr));
    }
    void TearDown() override
    {
        SetHostFolders(nullptr, nullptr, nullptr, nullptr);
        ExportBindingsTest::TearDown();
    }

    // Game.FervoJobs.Sum(int, float) of the assembly FervoScripts.
    static ScriptingMethodPtr SumMethod()
    {
        NatrunClass* klass = natrunbuild_class_new(natrunbuild_image_new("FervoScripts"), "Game", "FervoJobs", nullptr,
                                                   kNatrunTypeAttributePublic);
        const NatrunType* int32 = scripting_class_get_type(GetCommonScriptingClasses().int32);
        const NatrunType* parameters[] = {int32, scripting_class_get_type(GetCommonScriptingClasses().floatSingle)};
        return natrunbuild_class_add_method(klass, "Sum", nullptr,
                                            kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic, int32, 2,
                                            parameters, nullptr);
    }
};

TEST_F(FervoCompilerServiceTest, CompiledMethodsAreFoundByTheirSignatureInTheGeneratedLibrary)
{
    ScriptingMethodPtr sum = SumMethod();
    EXPECT_EQ(FervoCompilerService::EncodeMethodToString(sum), kSumSignature);

    FoundFunction found;
    FervoCompilerService::Get().CompileAsync(sum, &found, 32, &RecordCompiled, &DefaultFervoLogCallback, "");
    ASSERT_EQ(found.calls, 1);
    EXPECT_EQ(found.status, kFervoCompileStatusFound);
    ASSERT_NE(found.function, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)(int, float)>(found.function)(40, 2.5f), 42);

    // The library reaches engine functions by name; plugins and unknown names give null.
    auto* lookup = TestLibraryFunction<const void*(const char*)>("FervoTestLookup");
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup("fervo_get_dispatch_info"), reinterpret_cast<const void*>(&fervo_get_dispatch_info));
    LogCapture log;
    log.Expect(LogType_Error, "Unable to load plugin function `#dllimport:libc`. Plugins are not supported");
    log.Expect(LogType_Error, "Unable to find internal function `Nowhere::Nothing`");
    EXPECT_EQ(lookup("#dllimport:libc"), nullptr);
    EXPECT_EQ(lookup("Nowhere::Nothing"), nullptr);
}

TEST_F(FervoCompilerServiceTest, LibrariesLoadOnlyFromTheFrameworksFolderAndStayWhereTheyAre)
{
    FoundFunction found;
    FervoCompilerService::Get().CompileAsync(SumMethod(), &found, 32, &RecordCompiled, nullptr, "");
    ASSERT_NE(found.function, nullptr);
    auto* initializeCount = TestLibraryFunction<int()>("FervoTestInitializeCount");
    ASSERT_NE(initializeCount, nullptr);
    const int before = initializeCount();

    bool reloaded = false;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      reloaded = InternalCall<unsigned char(ScriptingBackendNativeStringPtrOpaque*)>(
                          FERVO_SERVICE("LoadFervoLibrary"))(ManagedString(TestLibraryPath().c_str()));
                  }),
              "");
    EXPECT_TRUE(reloaded);
    // Initialised again in place: the function handed out before is still the library's.
    EXPECT_EQ(initializeCount(), before + 1);
    EXPECT_EQ(reinterpret_cast<int (*)(int, float)>(found.function)(1, 1.0f), 2);

    LogCapture log;
    log.Expect(LogType_Error, "Refusing to load the Fervo library");
    const std::string outside = TestApplicationFolder() + "/Frameworks/../lib_elsewhere.so";
    EXPECT_FALSE(FervoCompilerService::Get().LoadFervoLibrary(outside.c_str()));
    EXPECT_FALSE(FervoCompilerService::Get().LoadFervoLibrary("/usr/lib/x86_64-linux-gnu/libm.so.6"));
    EXPECT_FALSE(FervoCompilerService::Get().LoadFervoLibrary(nullptr));
}

TEST_F(FervoCompilerServiceTest, SharedMemoryBlocksAreKeyedBySizeAndAlignment)
{
    Hash128 key;
    key.u64[0] = 0x1234;
    key.u64[1] = 0x5678;
    FervoCompilerService& service = FervoCompilerService::Get();
    EXPECT_EQ(service.GetOrCreateSharedMemory(key, 0, 4), nullptr);
    uint8_t* block = static_cast<uint8_t*>(service.GetOrCreateSharedMemory(key, 24, 0));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(block[i], 0);
    block[0] = 7;
    void* again = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      again = InternalCall<void*(const Hash128*, uint32_t, uint32_t)>(
                          FERVO_SERVICE("GetOrCreateSharedMemory"))(&key, 24, 4);
                  }),
              "");
    EXPECT_EQ(again, block);
    EXPECT_EQ(service.GetOrCreateSharedMemory(key, 24, 8), nullptr);
    EXPECT_EQ(service.GetOrCreateSharedMemory(key, 32, 4), nullptr);
}

TEST_F(FervoCompilerServiceTest, ScriptCallsOfTheService)
{
    using StringCall = ScriptingBackendNativeStringPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*,
                                                              ScriptingBackendNativeStringPtrOpaque*);
    std::string disassembly;
    std::string protocol;
    std::string spaced;
    uint32_t mode = 0;
    void* pending = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        RunScript(
            [&]
            {
                auto* getDisassembly = InternalCall<StringCall>(FERVO_SERVICE("GetDisassembly"));
                auto text = [](ScriptingBackendNativeStringPtrOpaque* s)
                { return std::string(scripting_cpp_string_for(ScriptingStringPtr(s)).c_str()); };
                disassembly = text(getDisassembly(nullptr, ManagedString("$is_native_api_available LoadFervoLibrary")));
                spaced = text(getDisassembly(nullptr, ManagedString(" $is_native_api_available LoadFervoLibrary")));
                protocol = text(getDisassembly(nullptr, ManagedString("$request_set_protocol_version_editor 3")));
                InternalCall<void(uint32_t)>(FERVO_SERVICE("SetCurrentExecutionMode"))(5);
                mode = InternalCall<uint32_t()>(FERVO_SERVICE("GetCurrentExecutionMode"))();
                pending = InternalCall<void*(int32_t)>(FERVO_SERVICE("GetAsyncCompiledAsyncDelegateMethod"))(123456);
                EXPECT_FALSE(InternalCall<unsigned char()>(FERVO_SERVICE("get_IsInitialized"))());
            }),
        "");
    EXPECT_EQ(disassembly, "True");
    EXPECT_EQ(spaced, "");
    EXPECT_EQ(protocol, "0");
    EXPECT_EQ(mode, 5u);
    EXPECT_EQ(fervo_get_dispatch_info(), 5u);
    FervoCompilerService::SetCurrentExecutionMode(0);
    EXPECT_EQ(pending, nullptr);

    LogCapture log;
    log.Expect(LogType_Error, "compiled code fails");
    log.Expect(LogType_Error, "The passed object to FervoCompilerService::CompileAsync is not a delegate");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<void(const char*, int32_t, const char*, int32_t)>(FERVO_SERVICE("Log"))(
                          "compiled code fails", kFervoLogTypeError, nullptr, 3);
                      // A string is no delegate: the request is logged and no id is ever completed.
                      const int32_t id = InternalCall<int32_t(ScriptingBackendNativeObjectPtrOpaque*,
                                                              ScriptingBackendNativeStringPtrOpaque*)>(
                          FERVO_SERVICE("CompileAsyncDelegateMethod"))(
                          reinterpret_cast<NatrunObject*>(ManagedString("no delegate")), nullptr);
                      EXPECT_EQ(InternalCall<void*(int32_t)>(FERVO_SERVICE("GetAsyncCompiledAsyncDelegateMethod"))(id),
                                nullptr);
                  }),
              "");

    ThreadAndSerializationSafeCheck::SetSerializationInProgress(true);
    const std::string refusal = RunScript(
        [] {
            InternalCall<unsigned char(ScriptingBackendNativeStringPtrOpaque*)>(FERVO_SERVICE("LoadFervoLibrary"))(
                nullptr);
        });
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(false);
    EXPECT_EQ(refusal.rfind("OxlenEngine.OxlenException: LoadFervoLibrary is not allowed", 0), 0u) << refusal;
}
TEST_F(FervoCompilerServiceTest, CompiledDelegatesAreForgottenWhenTheDomainUnloads)
{
    gFervoDelegateTarget = SumMethod();
    NatrunClass* klass = natrunbuild_class_new(natrunbuild_image_new("FervoDelegates"), "Game", "SumFunction", nullptr,
                                               kNatrunTypeAttributePublic);
    natrunbuild_class_add_method(klass, "get_Method", &FervoDelegateMethod, kNatrunMethodAttributePublic,
                                 scripting_class_get_type(GetCommonScriptingClasses().systemObject), 0, nullptr, nullptr);
    const int id = FervoCompilerService::Get().CompileAsyncDelegateMethod(scripting_object_new(klass), nullptr);
    EXPECT_NE(FervoCompilerService::GetAsyncCompiledAsyncDelegateMethod(id), nullptr);
    GlobalCallbacks::Get().beforeDomainUnload.Invoke();
    GlobalCallbacks::Get().domainUnloadComplete.Invoke();
    EXPECT_EQ(FervoCompilerService::GetAsyncCompiledAsyncDelegateMethod(id), nullptr);
}
} // namespace
