#include <cstring>
#include <dlfcn.h>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_DynamicLibrary.h"
#include "External/platkit/Tests/ErrorStateTestSupport.h"
#include "Runtime/Testing/TestEnvironment.h"

using namespace OxlenClassic;

namespace
{
constexpr auto kInvalid = Platkit_DynamicLibrary_Handle_Invalid;

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(DynamicLibrary, OpensLooksUpAndCloses)
{
    Platkit_ErrorState errorState = {};
    const Platkit_DynamicLibrary_Handle library =
        Platkit_DynamicLibrary_OpenUtf8(TestEnvironmentPath("OXLEN_PLATKIT_TEST_LIBRARY_PATH"), &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    ASSERT_NE(library, kInvalid);

    void* function = Platkit_DynamicLibrary_GetFunction(library, "platkit_test_library_answer", &errorState);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)()>(function)(), 7);

    // Local visibility: the library's symbols stay out of the global scope.
    dlerror();
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "platkit_test_library_answer"), nullptr);
    Platkit_DynamicLibrary_Close(library);
    EXPECT_EQ(dlopen(TestEnvironmentPath("OXLEN_PLATKIT_TEST_LIBRARY_PATH"), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(DynamicLibrary, Utf16PathOpensTheSameLibrary)
{
    const std::string path = TestEnvironmentPath("OXLEN_PLATKIT_TEST_LIBRARY_PATH");
    std::u16string wide(path.begin(), path.end());
    Platkit_ErrorState errorState = {};
    const Platkit_DynamicLibrary_Handle library = Platkit_DynamicLibrary_OpenUtf16(wide.c_str(), &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_NE(Platkit_DynamicLibrary_GetFunction(library, "platkit_test_library_answer", &errorState), nullptr);
    Platkit_DynamicLibrary_Close(library);
}

TEST(DynamicLibrary, Utf16PathIsConvertedWithSurrogatePairs)
{
    // "/nonexistent-é€😀.so": the loader's message names the converted path.
    const char16_t wide[] = u"/nonexistent-\u00e9\u20ac\U0001F600.so";
    Platkit_ErrorState errorState = {};
    EXPECT_EQ(Platkit_DynamicLibrary_OpenUtf16(wide, &errorState), kInvalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::FailedToOpenDynamicLibrary);
    EXPECT_NE(Explain(errorState).find("/nonexistent-\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80.so"), std::string::npos)
        << Explain(errorState);
}

TEST(DynamicLibrary, MissingLibraryExplainsWithTheLoaderMessage)
{
    const char* path = "/nonexistent/libplatkit-missing.so";
    Platkit_ErrorState errorState = {};
    EXPECT_EQ(Platkit_DynamicLibrary_OpenUtf8(path, &errorState), kInvalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::FailedToOpenDynamicLibrary);
    EXPECT_EQ(errorState.extraInformationType, Platkit_ErrorState_ExtraInformationType::FormattedString);

    // The loader's own message for the same failure.
    EXPECT_EQ(dlopen(path, RTLD_LAZY | RTLD_LOCAL), nullptr);
    const std::string loaderMessage = dlerror();
    const std::string explained = Explain(errorState);
    EXPECT_EQ(explained, "Failed to open the requested dynamic library (0x06000000) dlerror() = " + loaderMessage);
    EXPECT_TRUE(EndsWith(explained, "No such file or directory"));
}

TEST(DynamicLibrary, MissingFunctionIsFunctionNotFound)
{
    Platkit_ErrorState errorState = {};
    const Platkit_DynamicLibrary_Handle library =
        Platkit_DynamicLibrary_OpenUtf8(TestEnvironmentPath("OXLEN_PLATKIT_TEST_LIBRARY_PATH"), &errorState);
    EXPECT_EQ(Platkit_DynamicLibrary_GetFunction(library, "platkit_no_such_function", &errorState), nullptr);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::FunctionNotFound);
    const std::string explained = Explain(errorState);
    EXPECT_EQ(explained.rfind("The requested function was not found (0x06000001) dlerror() = ", 0), 0u) << explained;
    EXPECT_NE(explained.find("platkit_no_such_function"), std::string::npos);
    Platkit_DynamicLibrary_Close(library);
}

TEST(DynamicLibrary, ProgramHandleFindsFunctionsOfTheProcess)
{
    Platkit_ErrorState errorState = {};
    const Platkit_DynamicLibrary_Handle program = Platkit_DynamicLibrary_OpenProgramHandle(&errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_NE(program, kInvalid);
    EXPECT_EQ(Platkit_DynamicLibrary_GetFunction(program, "strlen", &errorState), dlsym(RTLD_DEFAULT, "strlen"));
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    Platkit_DynamicLibrary_Close(program);
}

TEST(DynamicLibrary, NativeHandlesAndInvalidArguments)
{
    Platkit_ErrorState errorState = {};
    const Platkit_DynamicLibrary_Handle library =
        Platkit_DynamicLibrary_OpenUtf8(TestEnvironmentPath("OXLEN_PLATKIT_TEST_LIBRARY_PATH"), &errorState);
    const Platkit_DynamicLibrary_Handle wrapped = Platkit_DynamicLibrary_FromNativeHandle(
        static_cast<uint64_t>(library), Platkit_DynamicLibrary_NativeHandleType::Posix, &errorState);
    EXPECT_EQ(wrapped, library);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);

    EXPECT_EQ(Platkit_DynamicLibrary_FromNativeHandle(
                  static_cast<uint64_t>(library), static_cast<Platkit_DynamicLibrary_NativeHandleType>(2), &errorState),
              kInvalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);

    const std::pair<Platkit_DynamicLibrary_Handle, const char*> lookups[] = {{kInvalid, "platkit_test_library_answer"},
                                                                             {library, nullptr}};
    for (const auto& [handle, name] : lookups)
    {
        errorState = {};
        EXPECT_EQ(Platkit_DynamicLibrary_GetFunction(handle, name, &errorState), nullptr);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    }
    errorState = {};
    EXPECT_EQ(Platkit_DynamicLibrary_OpenUtf8(nullptr, &errorState), kInvalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    EXPECT_EQ(Platkit_DynamicLibrary_OpenUtf16(nullptr, &errorState), kInvalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);

    Platkit_DynamicLibrary_Close(library);
    Platkit_DynamicLibrary_Close(kInvalid);
    Platkit_DynamicLibrary_Close(0);
}

TEST(DynamicLibrary, HeldErrorKeepsTheFirstExplanation)
{
    Platkit_ErrorState errorState = {};
    Platkit_DynamicLibrary_OpenUtf8("/nonexistent/first.so", &errorState);
    const std::string first = Explain(errorState);
    EXPECT_EQ(Platkit_DynamicLibrary_OpenUtf8("/nonexistent/second.so", &errorState), kInvalid);
    EXPECT_EQ(Platkit_DynamicLibrary_GetFunction(kInvalid, nullptr, &errorState), nullptr);
    EXPECT_EQ(Explain(errorState), first);
    EXPECT_NE(first.find("first.so"), std::string::npos);
}
} // namespace
