// ScriptTests.StructArrayHolder: a script that keeps objects only through an array of
// ScriptTests.Slot values (a reference and a number), held in a static field. The collector tests
// of arrays of such values fill it, look at its targets, and drop it.
#include <cstdint>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunExports.h"

namespace
{
NatrunClass* s_SlotClass;
NatrunClassField* s_HeldField;

struct Slot
{
    NatrunObject* target;
    int64_t number;
};

NatrunArray* Held()
{
    NatrunArray* array = nullptr;
    natrun_field_static_get_value(s_HeldField, &array);
    return array;
}

Slot* Slots(NatrunArray* array)
{
    return reinterpret_cast<Slot*>(reinterpret_cast<char*>(array) + 32);
}

// Fill(int count): a new array whose every slot names a new object of its own.
NatrunObject* Fill(const NatrunMethod*, void*, void** arguments)
{
    const int32_t count = *static_cast<int32_t*>(arguments[0]);
    NatrunArray* array = natrun_array_new(s_SlotClass, static_cast<uintptr_t>(count));
    NatrunClass* objectClass = natrun_class_from_name(natrun_get_corlib(), "System", "Object");
    for (int32_t i = 0; i < count; ++i)
    {
        Slot& slot = Slots(array)[i];
        natrun_gc_wbarrier_set_field(reinterpret_cast<NatrunObject*>(array), reinterpret_cast<void**>(&slot.target),
                                     natrun_object_new(objectClass));
        slot.number = i;
    }
    natrun_field_static_set_value(s_HeldField, &array);
    return nullptr;
}

NatrunObject* Target(const NatrunMethod*, void*, void** arguments)
{
    NatrunArray* array = Held();
    const int32_t index = *static_cast<int32_t*>(arguments[0]);
    if (array == nullptr || index < 0 || static_cast<uint32_t>(index) >= natrun_array_length(array))
        return nullptr;
    return Slots(array)[index].target;
}

NatrunObject* Array(const NatrunMethod*, void*, void**)
{
    return reinterpret_cast<NatrunObject*>(Held());
}

NatrunObject* Drop(const NatrunMethod*, void*, void**)
{
    NatrunArray* none = nullptr;
    natrun_field_static_set_value(s_HeldField, &none);
    return nullptr;
}
} // namespace

void BuildStructArrayHolder(NatrunImage* image)
{
    const NatrunImage* corlib = natrun_get_corlib();
    const NatrunType* objectType = natrun_class_get_type(natrun_class_from_name(corlib, "System", "Object"));
    const NatrunType* int32Type = natrun_class_get_type(natrun_class_from_name(corlib, "System", "Int32"));
    const NatrunType* int64Type = natrun_class_get_type(natrun_class_from_name(corlib, "System", "Int64"));
    s_SlotClass =
        natrunbuild_class_new(image, "ScriptTests", "Slot", natrun_class_from_name(corlib, "System", "ValueType"),
                              kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed);
    natrunbuild_class_add_field(s_SlotClass, "target", objectType, kNatrunFieldAttributePublic);
    natrunbuild_class_add_field(s_SlotClass, "number", int64Type, kNatrunFieldAttributePublic);

    NatrunClass* holder =
        natrunbuild_class_new(image, "ScriptTests", "StructArrayHolder", nullptr, kNatrunTypeAttributePublic);
    const NatrunType* arrayType = natrun_class_get_type(natrun_array_class_get(s_SlotClass, 1));
    s_HeldField = natrunbuild_class_add_field(holder, "held", arrayType,
                                              kNatrunFieldAttributePrivate | kNatrunFieldAttributeStatic);
    constexpr uint32_t kStaticMethod = kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic;
    const NatrunType* const indexParameter[] = {int32Type};
    natrunbuild_class_add_method(holder, "Fill", Fill, kStaticMethod, nullptr, 1, indexParameter, nullptr);
    natrunbuild_class_add_method(holder, "Target", Target, kStaticMethod, objectType, 1, indexParameter, nullptr);
    natrunbuild_class_add_method(holder, "Array", Array, kStaticMethod, arrayType, 0, nullptr, nullptr);
    natrunbuild_class_add_method(holder, "Drop", Drop, kStaticMethod, nullptr, 0, nullptr, nullptr);
}
