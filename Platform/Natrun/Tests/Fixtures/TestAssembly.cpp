// A script assembly as the runtime opens it from the data folder: a shared library whose
// NatrunRegisterAssembly makes its classes in the image it is given.
#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunExports.h"

namespace
{
NatrunObject* Greet(const NatrunMethod*, void*, void**)
{
    return reinterpret_cast<NatrunObject*>(natrun_string_new("hello from a script"));
}
} // namespace

extern "C" __attribute__((visibility("default"))) void NatrunRegisterAssembly(NatrunImage* image)
{
    NatrunClass* greeter = natrunbuild_class_new(image, "Fixture", "Greeter", nullptr, kNatrunTypeAttributePublic);
    const NatrunClass* string = natrun_class_from_name(natrun_get_corlib(), "System", "String");
    natrunbuild_class_add_method(greeter, "Greet", Greet, kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic,
                                 natrun_class_get_type(const_cast<NatrunClass*>(string)), 0, nullptr, nullptr);
}
