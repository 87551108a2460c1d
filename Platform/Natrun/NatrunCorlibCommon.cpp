// The core library's types that the engine looks up by name and never needs a layout of beyond
// their own: the collection and disposal interfaces, delegates, the attribute classes the engine
// tests for, and the small value types it boxes or recognises.
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
constexpr uint32_t kPublic = kNatrunTypeAttributePublic;
constexpr uint32_t kPublicSealed = kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed;
constexpr uint32_t kPublicAbstract = kNatrunTypeAttributePublic | kNatrunTypeAttributeAbstract;
constexpr uint32_t kInterface =
    kNatrunTypeAttributePublic | kNatrunTypeAttributeInterface | kNatrunTypeAttributeAbstract;
// Interface methods have no body: a call dispatches to the implementing class.
constexpr uint32_t kInterfaceMethod =
    kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual | kNatrunMethodAttributeAbstract;

NatrunClass* AddInterface(NatrunImage* image, const char* nameSpace, const char* name)
{
    return CreateClass(image, nameSpace, name, nullptr, kInterface);
}

void CreateInterfaces(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* enumerator = AddInterface(image, "System.Collections", "IEnumerator");
    AddMethod(enumerator, "MoveNext", nullptr, kInterfaceMethod, &classes.boolean->byValue, 0, nullptr, nullptr);
    AddMethod(enumerator, "get_Current", nullptr, kInterfaceMethod, &classes.object->byValue, 0, nullptr, nullptr);
    AddMethod(enumerator, "Reset", nullptr, kInterfaceMethod, nullptr, 0, nullptr, nullptr);
    NatrunClass* disposable = AddInterface(image, "System", "IDisposable");
    AddMethod(disposable, "Dispose", nullptr, kInterfaceMethod, nullptr, 0, nullptr, nullptr);
    AddInterface(image, "System.Collections", "IList");
    AddInterface(image, "System.Collections", "IDictionary");
}

void CreateAttributes(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* usage = CreateClass(image, "System", "AttributeUsageAttribute", classes.attribute, kPublicSealed);
    AddField(usage, "m_attributeTarget", &classes.int32->byValue, kNatrunFieldAttributePrivate);
    NatrunClass* fixedBuffer =
        CreateClass(image, "System.Runtime.CompilerServices", "FixedBufferAttribute", classes.attribute, kPublicSealed);
    AddField(fixedBuffer, "elementType", &classes.runtimeType->byValue, kNatrunFieldAttributePrivate);
    AddField(fixedBuffer, "length", &classes.int32->byValue, kNatrunFieldAttributePrivate);
}

void CreateDelegates(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* delegate = CreateClass(image, "System", "Delegate", classes.object, kPublicAbstract);
    AddField(delegate, "method_ptr", &classes.intPtr->byValue, kNatrunFieldAttributePrivate);
    AddField(delegate, "m_target", &classes.object->byValue, kNatrunFieldAttributePrivate);
    CreateClass(image, "System", "MulticastDelegate", delegate, kPublicAbstract);
}

void CreateValueTypes(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* dateTime = CreateClass(image, "System", "DateTime", classes.valueType, kPublicSealed);
    AddField(dateTime, "_dateData", &classes.uint64->byValue, kNatrunFieldAttributePrivate);
    NatrunClass* handle =
        CreateClass(image, "System.Runtime.InteropServices", "GCHandle", classes.valueType, kPublicSealed);
    AddField(handle, "handle", &classes.intPtr->byValue, kNatrunFieldAttributePrivate);
}

// Only its identity matters to the engine: the name with its arity and the core library's image.
void CreateDictionary(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* dictionary = CreateClass(image, "System.Collections.Generic", "Dictionary`2", classes.object, kPublic);
    dictionary->genericParameterCount = 2;
}
} // namespace

void CreateCorlibCommonTypes(NatrunImage* image, CorlibClasses& classes)
{
    CreateInterfaces(image, classes);
    CreateAttributes(image, classes);
    CreateDelegates(image, classes);
    CreateValueTypes(image, classes);
    CreateDictionary(image, classes);
}
} // namespace natrun
