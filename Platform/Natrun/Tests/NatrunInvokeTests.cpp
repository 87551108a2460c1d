// Calls into managed code: virtual and interface dispatch, and exceptions raised as C++ throws
// that reach the caller through the invocation's out-slot, also from an internal call.
#include <string>
#include <thread>

#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

using namespace NatrunBinding;

namespace
{
std::string Utf8Of(NatrunObject* object)
{
    if (object == nullptr)
        return "<null>";
    NatrunString* string = reinterpret_cast<NatrunString*>(object);
    std::string text;
    for (int32_t i = 0; i < natrun_string_length(string); ++i)
        text += static_cast<char>(natrun_string_chars(string)[i]);
    return text;
}

NatrunObject* SpeakBase(const NatrunMethod*, void*, void**)
{
    return reinterpret_cast<NatrunObject*>(natrun_string_new("base"));
}

NatrunObject* SpeakDerived(const NatrunMethod*, void*, void**)
{
    return reinterpret_cast<NatrunObject*>(natrun_string_new("derived"));
}

NatrunObject* Add(const NatrunMethod*, void*, void** arguments)
{
    const int32_t sum = *static_cast<int32_t*>(arguments[0]) + *static_cast<int32_t*>(arguments[1]);
    NatrunClass* int32 = natrun_class_from_name(natrun_get_corlib(), "System", "Int32");
    return natrun_value_box(int32, const_cast<int32_t*>(&sum));
}

NatrunObject* Throw(const NatrunMethod*, void*, void**)
{
    natrun_raise_exception(natrun_exception_from_name_msg(natrun_get_corlib(), "System", "InvalidOperationException",
                                                          "not now"));
    return nullptr;
}

// An engine-side internal call that refuses its argument, as binding wrappers do.
void CheckedInternalCall(NatrunObject* argument)
{
    if (argument == nullptr)
        natrun_raise_exception(natrun_get_exception_argument_null("target"));
}

NatrunObject* CallInternal(const NatrunMethod*, void*, void** arguments)
{
    typedef void (*Checked)(NatrunObject*);
    const Checked checked = reinterpret_cast<Checked>(natrunbuild_internal_call("Game.Checks::Require"));
    checked(static_cast<NatrunObject*>(arguments[0]));
    return nullptr;
}

struct Hierarchy
{
    NatrunClass* base;
    NatrunClass* derived;
    NatrunClass* speaker;
    const NatrunMethod* baseSpeak;
    const NatrunMethod* interfaceSpeak;
};

Hierarchy MakeHierarchy(NatrunImage* image, const NatrunType* string)
{
    Hierarchy h;
    h.speaker = natrunbuild_class_new(image, "Game", "ISpeaker", nullptr,
                                      kNatrunTypeAttributePublic | kNatrunTypeAttributeInterface |
                                          kNatrunTypeAttributeAbstract);
    h.interfaceSpeak = natrunbuild_class_add_method(h.speaker, "Speak", nullptr, kNatrunMethodAttributePublic, string,
                                                    0, nullptr, nullptr);
    h.base = natrunbuild_class_new(image, "Game", "Animal", nullptr, kNatrunTypeAttributePublic);
    natrunbuild_class_add_interface(h.base, h.speaker);
    h.baseSpeak = natrunbuild_class_add_method(h.base, "Speak", SpeakBase,
                                               kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual, string, 0,
                                               nullptr, nullptr);
    h.derived = natrunbuild_class_new(image, "Game", "Dog", h.base, kNatrunTypeAttributePublic);
    natrunbuild_class_add_method(h.derived, "Speak", SpeakDerived,
                                 kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual, string, 0, nullptr,
                                 nullptr);
    return h;
}

TEST_F(NatrunTest, VirtualAndInterfaceCallsReachTheMostDerivedOverride)
{
    const Hierarchy h = MakeHierarchy(TestImage(), CorlibType("String"));
    NatrunObject* animal = natrun_object_new(h.base);
    NatrunObject* dog = natrun_object_new(h.derived);
    EXPECT_TRUE(natrun_class_is_subclass_of(h.derived, h.speaker, true));
    EXPECT_FALSE(natrun_class_is_subclass_of(h.derived, h.speaker, false));
    const NatrunMethod* dogSpeak = natrun_object_get_virtual_method(dog, h.baseSpeak);
    EXPECT_EQ(natrun_method_get_class(dogSpeak), h.derived);
    EXPECT_EQ(natrun_object_get_virtual_method(animal, h.baseSpeak), h.baseSpeak);
    NatrunException* exception = nullptr;
    // A call of the method itself runs that method; the interface's dispatches.
    EXPECT_EQ(Utf8Of(natrun_runtime_invoke(h.baseSpeak, dog, nullptr, &exception)), "base");
    EXPECT_EQ(Utf8Of(natrun_runtime_invoke(h.interfaceSpeak, dog, nullptr, &exception)), "derived");
    EXPECT_EQ(Utf8Of(natrun_runtime_invoke(h.interfaceSpeak, animal, nullptr, &exception)), "base");
    EXPECT_EQ(Utf8Of(natrun_runtime_invoke(dogSpeak, dog, nullptr, &exception)), "derived");
    EXPECT_EQ(exception, nullptr);
}

TEST_F(NatrunTest, ValueArgumentsArePassedByAddressAndResultsBoxed)
{
    NatrunClass* klass = natrunbuild_class_new(TestImage(), "Game", "Maths", nullptr, kNatrunTypeAttributePublic);
    const NatrunType* parameters[] = {CorlibType("Int32"), CorlibType("Int32")};
    const NatrunMethod* add = natrunbuild_class_add_method(
        klass, "Add", Add, kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic, CorlibType("Int32"), 2,
        parameters, nullptr);
    int32_t a = 40;
    int32_t b = 2;
    void* arguments[] = {&a, &b};
    NatrunException* exception = nullptr;
    NatrunObject* result = natrun_runtime_invoke(add, nullptr, arguments, &exception);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(natrun_object_unbox(result)), 42);
    NatrunObject* boxed[] = {natrun_value_box(natrun_class_from_type(parameters[0]), &a), result};
    NatrunObject* converted = natrun_runtime_invoke_convert_args(add, nullptr, boxed, 2, &exception);
    EXPECT_EQ(*static_cast<int32_t*>(natrun_object_unbox(converted)), 82);
    EXPECT_EQ(natrun_runtime_invoke_convert_args(add, nullptr, boxed, 1, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(natrun_class_get_name(natrun_object_get_class(reinterpret_cast<NatrunObject*>(exception))),
                 "ArgumentException");
}

TEST_F(NatrunTest, ARaisedExceptionArrivesInTheOutSlotWithItsTrace)
{
    NatrunClass* klass = natrunbuild_class_new(TestImage(), "Game", "Door", nullptr, kNatrunTypeAttributePublic);
    const NatrunMethod* open =
        natrunbuild_class_add_method(klass, "Open", Throw, kNatrunMethodAttributePublic, nullptr, 0, nullptr, nullptr);
    NatrunException* exception = nullptr;
    EXPECT_EQ(natrun_runtime_invoke(open, natrun_object_new(klass), nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    char text[256];
    natrun_format_exception(exception, text, sizeof(text));
    EXPECT_STREQ(text, "System.InvalidOperationException: not now");
    natrun_format_stack_trace(exception, text, sizeof(text));
    EXPECT_STREQ(text, "  at Game.Door.Open () [0x00000] in <filename unknown>:0\n");
    uintptr_t* frames = nullptr;
    int count = 0;
    char* uuid = nullptr;
    char* image = nullptr;
    natrun_native_stack_trace(exception, &frames, &count, &uuid, &image);
    EXPECT_GT(count, 0);
    EXPECT_NE(frames, nullptr);
    natrun_free(frames);
    natrun_free(uuid);
    natrun_free(image);
}

TEST_F(NatrunTest, AnExceptionRaisedByAnInternalCallReachesTheInvoker)
{
    natrun_add_internal_call("Game.Checks::Require", reinterpret_cast<const void*>(CheckedInternalCall));
    NatrunClass* klass = natrunbuild_class_new(TestImage(), "Game", "Checks", nullptr, kNatrunTypeAttributePublic);
    const NatrunType* parameters[] = {CorlibType("Object")};
    const NatrunMethod* require = natrunbuild_class_add_method(
        klass, "Require", CallInternal, kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic, nullptr, 1,
        parameters, nullptr);
    void* arguments[] = {nullptr};
    NatrunException* exception = nullptr;
    natrun_runtime_invoke(require, nullptr, arguments, &exception);
    ASSERT_NE(exception, nullptr);
    char text[256];
    natrun_format_exception(exception, text, sizeof(text));
    EXPECT_STREQ(text, "System.ArgumentNullException: Value cannot be null.\nParameter name: target");
    NatrunObject* object = natrun_object_new(CorlibClass("System", "Object"));
    arguments[0] = object;
    exception = nullptr;
    natrun_runtime_invoke(require, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
}

TEST_F(NatrunTest, CallsThatCannotRunReportAnExceptionInstead)
{
    const Hierarchy h = MakeHierarchy(TestImage(), CorlibType("String"));
    NatrunException* exception = nullptr;
    EXPECT_EQ(natrun_runtime_invoke(h.baseSpeak, nullptr, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(natrun_class_get_name(natrun_object_get_class(reinterpret_cast<NatrunObject*>(exception))),
                 "NullReferenceException");
    EXPECT_EQ(natrun_exception_from_name_msg(natrun_get_corlib(), "System", "NoSuchException", "x"), nullptr);
    // A thread that is not attached runs no managed code.
    NatrunObject* result = reinterpret_cast<NatrunObject*>(1);
    std::thread([&] { result = natrun_runtime_invoke(h.baseSpeak, natrun_object_new(h.base), nullptr, nullptr); }).join();
    EXPECT_EQ(result, nullptr);
}
} // namespace
