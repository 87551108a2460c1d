#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Modules/LoadDylib.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestEnvironment.h"

namespace
{
// Whether the loader still has the library open.
bool IsOpen(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

// The loader's own text for a failed lookup of `name` in `library`.
std::string LoaderErrorForMissing(void* library, const char* name)
{
    dlerror();
    EXPECT_EQ(dlsym(library, name), nullptr);
    const char* error = dlerror();
    return error != nullptr ? error : "";
}

TEST(LoadDylib, MissingOptionalSymbolIsNullWithoutAMessage)
{
    LogCapture log;
    EXPECT_EQ(LookupSymbol(RTLD_DEFAULT, "oxlen_no_such_symbol", kSymbolOptional), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(LoadDylib, MissingRequiredSymbolIsNullAndNamedInOneError)
{
    void* library = dlopen(TestEnvironmentPath("OXLEN_TEST_LIBRARY_PATH"), RTLD_NOW);
    ASSERT_NE(library, nullptr);
    const std::string loaderError = LoaderErrorForMissing(library, "oxlen_no_such_symbol");
    ASSERT_FALSE(loaderError.empty());
    {
        LogCapture log;
        log.Expect(LogType_Error, "Could not load symbol oxlen_no_such_symbol : ");
        EXPECT_EQ(LookupSymbol(library, "oxlen_no_such_symbol", kSymbolRequired), nullptr);
        EXPECT_EQ(log.Texts(LogType_Error),
                  std::vector<std::string>{"Could not load symbol oxlen_no_such_symbol : " + loaderError + "\n"});
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    {
        LogCapture log;
        log.Expect(LogType_Error, "Could not load symbol oxlen_no_such_symbol : ");
        EXPECT_EQ(LookupSymbol(RTLD_DEFAULT, "oxlen_no_such_symbol", kSymbolRequired), nullptr);
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    dlclose(library);
}

TEST(LoadDylib, SymbolOfTheProcessIsFoundThroughTheSearchEveryImageHandle)
{
    LogCapture log;
    EXPECT_NE(LookupSymbol(RTLD_DEFAULT, "strlen", kSymbolRequired), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(LoadDylib, LoadedLibraryIsRecordedOnceAndClosedByUnload)
{
    ASSERT_FALSE(IsOpen(TestEnvironmentPath("OXLEN_TEST_LIBRARY_PATH")));
    void* library = LoadDynamicLibrary(TestEnvironmentPath("OXLEN_TEST_LIBRARY_PATH"));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadDynamicLibrary(TestEnvironmentPath("OXLEN_TEST_LIBRARY_PATH")), library) << "a second load returns the recorded handle";

    auto answer = reinterpret_cast<int (*)()>(LookupSymbol(library, "oxlen_test_library_answer", kSymbolRequired));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    UnloadDynamicLibrary(library);
    EXPECT_FALSE(IsOpen(TestEnvironmentPath("OXLEN_TEST_LIBRARY_PATH"))) << "one unload closes the one reference the engine holds";
    UnloadDynamicLibrary(library); // forgotten: nothing to close twice

    void* again = LoadDynamicLibrary(TestEnvironmentPath("OXLEN_TEST_LIBRARY_PATH"));
    ASSERT_NE(again, nullptr);
    UnloadDynamicLibrary(again);
    EXPECT_FALSE(IsOpen(TestEnvironmentPath("OXLEN_TEST_LIBRARY_PATH")));
}

TEST(LoadDylib, UnloadLeavesHandlesItDidNotOpenAlone)
{
    void* foreign = dlopen(TestEnvironmentPath("OXLEN_TEST_LIBRARY_PATH"), RTLD_NOW);
    ASSERT_NE(foreign, nullptr);
    UnloadDynamicLibrary(foreign);
    UnloadDynamicLibrary(nullptr);
    EXPECT_TRUE(IsOpen(TestEnvironmentPath("OXLEN_TEST_LIBRARY_PATH")));
    dlclose(foreign);
    EXPECT_FALSE(IsOpen(TestEnvironmentPath("OXLEN_TEST_LIBRARY_PATH")));
}

TEST(LoadDylib, LibraryTheLoaderCannotOpenIsAnError)
{
    LogCapture log;
    log.Expect(LogType_Error, "Could not load library /nonexistent/libmissing.so : ");
    EXPECT_EQ(LoadDynamicLibrary("/nonexistent/libmissing.so"), nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 1u);
}
} // namespace
