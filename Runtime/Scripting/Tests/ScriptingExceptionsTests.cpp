#include <string>
#include <unistd.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/ThreadJobIndex.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace
{
using ScriptingExceptionsTest = ScriptingManagerTest;

// Marks the calling thread as running a Fervo-compiled job for the scope.
class FervoJobScope
{
public:
    FervoJobScope() { ThreadJobIndex::AllocActiveJobIndex(ThreadJobIndex::kCompiledJobBit); }
    ~FervoJobScope() { ThreadJobIndex::FreeActiveJobIndex(); }
};

TEST_F(ScriptingExceptionsTest, EachCreatorMakesItsClassWithTheFormattedMessage)
{
    const struct
    {
        ScriptingExceptionPtr exception;
        const char* text;
    } cases[] = {
        {Scripting::CreateArgumentException("bad %d", 1), "System.ArgumentException: bad 1"},
        {Scripting::CreateNullReferenceException("null %s", "x"), "System.NullReferenceException: null x"},
        {Scripting::CreateInvalidOperationException("no"), "System.InvalidOperationException: no"},
        {Scripting::CreateOutOfRangeException("index %d", 9), "System.IndexOutOfRangeException: index 9"},
        {Scripting::CreateNotSupportedException("never"), "System.NotSupportedException: never"},
        {Scripting::CreateOxlenException("engine %s", "says"), "OxlenEngine.OxlenException: engine says"},
        {Scripting::CreateNullExceptionObject(ScriptingObjectPtr()), "System.NullReferenceException: "},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.exception.GetFervoRecord(), nullptr);
        EXPECT_EQ(DescribeManagedException(c.exception), c.text);
    }
    ScriptingExceptionPtr oxlen = Scripting::CreateOxlenException("x");
    EXPECT_EQ(scripting_class_get_image(scripting_object_get_class(oxlen.GetBackendPtr())),
              manager->GetImage(kCoreModuleAssembly));
    ScriptingExceptionPtr argumentNull = Scripting::CreateArgumentNullException("sprite");
    EXPECT_STREQ(scripting_class_get_name(scripting_object_get_class(argumentNull.GetBackendPtr())),
                 "ArgumentNullException");
}

TEST_F(ScriptingExceptionsTest, AMessageIsCutToItsBuffer)
{
    const std::string longText(6000, 'm');
    ScriptingExceptionPtr exception = Scripting::CreateArgumentException("%s", longText.c_str());
    const std::string text = DescribeManagedException(exception);
    EXPECT_EQ(text, "System.ArgumentException: " + std::string(5119, 'm'));
}

TEST_F(ScriptingExceptionsTest, TheNullCheckFillsTheSlotOnlyForNull)
{
    int value = 0;
    ScriptingExceptionPtr exception;
    EXPECT_FALSE(Scripting::CreateNullReferenceExceptionIfNull(&value, &exception, "unused"));
    EXPECT_FALSE(exception.IsSet());
    EXPECT_FALSE(
        Scripting::CreateNullReferenceExceptionIfNull(CreateBoxedObjectFromPrimitive(1), &exception, "unused"));
    EXPECT_FALSE(exception.IsSet());
    EXPECT_TRUE(Scripting::CreateNullReferenceExceptionIfNull(nullptr, &exception, "%s is null", "texture"));
    EXPECT_EQ(DescribeManagedException(exception), "System.NullReferenceException: texture is null");
}

TEST_F(ScriptingExceptionsTest, InACompiledJobTheExceptionIsANativeRecord)
{
    ScriptingExceptionPtr exception;
    {
        FervoJobScope job;
        exception = Scripting::CreateArgumentException("bad %d", 5);
    }
    EXPECT_EQ(exception.GetBackendPtr(), nullptr);
    FervoExceptionRecord* record = exception.GetFervoRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "System::ArgumentException");
    EXPECT_EQ(record->message, "bad 5");
    OXLEN_DELETE(record, kMemScriptingNativeRuntime);
    {
        FervoJobScope job;
        exception = Scripting::CreateArgumentNullException("m");
    }
    EXPECT_EQ(exception.GetFervoRecord()->name, "System::NullArgumentException");
    EXPECT_EQ(exception.GetFervoRecord()->message, "m");
    FervoExceptionRecord* argumentNull = exception.GetFervoRecord();
    OXLEN_DELETE(argumentNull, kMemScriptingNativeRuntime);
}

TEST_F(ScriptingExceptionsTest, RaisingInACompiledJobAbortsTheJob)
{
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            FervoJobScope job;
            scripting_raise_exception(Scripting::CreateInvalidOperationException("gone"));
        },
        "Fervo job aborted with System::InvalidOperationException: gone");
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            FervoJobScope job;
            scripting_raise_exception(Scripting::CreateNullExceptionObject(ScriptingObjectPtr()));
        },
        "Fervo job aborted with System::NullReferenceException: Exception message is missing");
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            FervoJobScope job;
            scripting_raise_exception(ScriptingExceptionPtr());
        },
        "Fervo job aborted with FervoException: FervoException data is null");
}

// Raises from inside managed code, as an internal call does.
NatrunObject* RaiseArgumentExceptionFromScript(const NatrunMethod*, void*, void**)
{
    scripting_raise_exception(Scripting::CreateArgumentException("raised %s", "here"));
}

NatrunObject* ThrowFromConstructor(const NatrunMethod*, void*, void**)
{
    scripting_raise_exception(Scripting::CreateInvalidOperationException("constructor failed"));
}

TEST_F(ScriptingExceptionsTest, ARaisedExceptionReachesTheManagedCaller)
{
    NatrunClass* klass = natrunbuild_class_new(TestImage(), "Game", "Raiser", nullptr, kNatrunTypeAttributePublic);
    ScriptingMethodPtr raise = natrunbuild_class_add_method(klass, "Raise", RaiseArgumentExceptionFromScript,
                                                            kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic,
                                                            nullptr, 0, nullptr, nullptr);
    ScriptingInvocation invocation(raise);
    invocation.logException = false;
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
    EXPECT_EQ(DescribeManagedException(exception), "System.ArgumentException: raised here");
}

TEST_F(ScriptingExceptionsTest, AThrowingDefaultConstructorIsLogged)
{
    NatrunClass* klass = natrunbuild_class_new(TestImage(), "Game", "Fragile", nullptr, kNatrunTypeAttributePublic);
    natrunbuild_class_add_method(klass, ".ctor", ThrowFromConstructor, kNatrunMethodAttributePublic, nullptr, 0,
                                 nullptr, nullptr);
    LogCapture log;
    log.Expect(LogType_Error, "constructor failed");
    Scripting::RuntimeObjectInitLogException(scripting_object_new(klass));
    Scripting::RuntimeObjectInitLogException(ScriptingObjectPtr());
    EXPECT_EQ(log.Count(LogType_Error), 1u);
}
} // namespace
