#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Export/FervoLike/FervoLike.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"

namespace
{
int32_t FervoLikeReturnOne()
{
    return 1;
}
int32_t FervoLikeSum1(intptr_t a)
{
    return static_cast<int32_t>(a);
}
int32_t FervoLikeSum2(intptr_t a, intptr_t b)
{
    return static_cast<int32_t>(a + b);
}
int32_t FervoLikeSum3(intptr_t a, intptr_t b, intptr_t c)
{
    return static_cast<int32_t>(a + b + c);
}

intptr_t FervoLikeAddress(const void* function)
{
    return reinterpret_cast<intptr_t>(function);
}

struct FervoLikeForm
{
    const char* name;
    // Calls the form with `function` (the test's function for the form, or 0) and 3, 5, 7 as arguments.
    int32_t (*call)(intptr_t function, int32_t* error);
    const void* function;
    int32_t expected;
    int32_t nullCode;
};

const FervoLikeForm kFervoLikeForms[] = {
    {"no argument", [](intptr_t f, int32_t* e) { return FervoLike::NativeFunctionCall_Int(f, e); },
     reinterpret_cast<const void*>(&FervoLikeReturnOne), 1, FervoLike::kNativeFunctionCall_IntFunctionIsNull},
    {"one argument", [](intptr_t f, int32_t* e) { return FervoLike::NativeFunctionCall_Int_IntPtr(f, 3, e); },
     reinterpret_cast<const void*>(&FervoLikeSum1), 3, FervoLike::kNativeFunctionCall_Int_IntPtrFunctionIsNull},
    {"two arguments",
     [](intptr_t f, int32_t* e) { return FervoLike::NativeFunctionCall_Int_IntPtr_IntPtr(f, 3, 5, e); },
     reinterpret_cast<const void*>(&FervoLikeSum2), 8, FervoLike::kNativeFunctionCall_Int_IntPtr_IntPtrFunctionIsNull},
    {"three arguments",
     [](intptr_t f, int32_t* e) { return FervoLike::NativeFunctionCall_Int_IntPtr_IntPtr_IntPtr(f, 3, 5, 7, e); },
     reinterpret_cast<const void*>(&FervoLikeSum3), 15,
     FervoLike::kNativeFunctionCall_Int_IntPtr_IntPtr_IntPtrFunctionIsNull},
};

TEST(FervoLikeTest, EachFormCallsItsFunctionOrReportsItsNullCode)
{
    for (const FervoLikeForm& form : kFervoLikeForms)
    {
        SCOPED_TRACE(form.name);
        int32_t error = -1;
        EXPECT_EQ(form.call(FervoLikeAddress(form.function), &error), form.expected);
        EXPECT_EQ(error, FervoLike::kOk);
        EXPECT_EQ(form.call(FervoLikeAddress(form.function), nullptr), form.expected);

        error = -1;
        EXPECT_EQ(form.call(0, &error), 0);
        EXPECT_EQ(error, form.nullCode);
        EXPECT_EQ(form.call(0, nullptr), 0);
    }
}

using FervoLikeCall = int32_t(intptr_t, intptr_t, intptr_t, int32_t*);
using FervoLikeBindingsTest = ExportBindingsTest;

TEST_F(FervoLikeBindingsTest, ScriptsCallTheTwoArgumentFormFromAnyThread)
{
    const char* kName = "Oxlen.Collections.LowLevel.Unsafe.FervoLike::NativeFunctionCall_Int_IntPtr_IntPtr";
    int32_t result = 0;
    int32_t error = -1;
    int32_t nullError = -1;
    // No guard: the call works during serialization too.
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(true);
    const std::string raised = RunScript(
        [&]
        {
            result = InternalCall<FervoLikeCall>(kName)(FervoLikeAddress(reinterpret_cast<const void*>(&FervoLikeSum2)),
                                                        20, 22, &error);
            EXPECT_EQ(InternalCall<FervoLikeCall>(kName)(0, 1, 2, &nullError), 0);
        });
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(false);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(result, 42);
    EXPECT_EQ(error, FervoLike::kOk);
    EXPECT_EQ(nullError, FervoLike::kNativeFunctionCall_Int_IntPtr_IntPtrFunctionIsNull);
}
} // namespace
