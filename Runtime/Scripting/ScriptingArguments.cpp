#include "Runtime/Scripting/ScriptingArguments.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

ScriptingArguments::ScriptingArguments()
{
    for (void*& argument : arguments)
        argument = nullptr;
}

ScriptingArguments::ScriptingArguments(const ScriptingArguments& other)
{
    CopyFromOther(other);
}

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    if (this != &other)
        CopyFromOther(other);
    return *this;
}

int ScriptingArguments::Reserve(int kind)
{
    if (count >= kMaxArgs)
    {
        ErrorStringMsg("A managed call takes at most %d arguments; the argument beyond them is dropped", kMaxArgs);
        return -1;
    }
    kinds[count] = kind;
    return count++;
}

void ScriptingArguments::AddValue(int kind, const Value& value)
{
    const int index = Reserve(kind);
    if (index < 0)
        return;
    values[index] = value;
    arguments[index] = &values[index];
}

void ScriptingArguments::AddReference(int kind, NatrunObject* reference)
{
    const int index = Reserve(kind);
    if (index >= 0)
        NatrunBinding::natrun_gc_wbarrier_set_field(nullptr, &arguments[index], reference);
}

void ScriptingArguments::AddBoolean(bool value)
{
    Value slot = {};
    slot.boolValue = value;
    AddValue(kBoolean, slot);
}

void ScriptingArguments::AddInt(int value)
{
    Value slot = {};
    slot.intValue = value;
    AddValue(kInt, slot);
}

void ScriptingArguments::AddFloat(float value)
{
    Value slot = {};
    slot.floatValue = value;
    AddValue(kFloat, slot);
}

void ScriptingArguments::AddDouble(double value)
{
    Value slot = {};
    slot.doubleValue = value;
    AddValue(kDouble, slot);
}

void ScriptingArguments::AddString(std::string_view utf8)
{
    if (count >= kMaxArgs)
    {
        Reserve(kString);
        return;
    }
    const char* data = utf8.data() != nullptr ? utf8.data() : "";
    AddScriptingString(scripting_string_new(data, static_cast<unsigned>(utf8.size())));
}

void ScriptingArguments::AddScriptingString(ScriptingStringPtr string)
{
    AddReference(kString, reinterpret_cast<NatrunObject*>(string.GetBackendPointer()));
}

void ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    AddReference(kObject, object.GetBackendPointer());
}

void ScriptingArguments::AddStruct(const void* value)
{
    const int index = Reserve(kStruct);
    if (index >= 0)
        arguments[index] = const_cast<void*>(value);
}

void ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    AddReference(kArray, array.GetBackendPointer());
}

void ScriptingArguments::AddEnum(int value)
{
    Value slot = {};
    slot.intValue = value;
    AddValue(kEnum, slot);
}

void ScriptingArguments::AddInt64(long long value)
{
    Value slot = {};
    slot.int64Value = value;
    AddValue(kInt64, slot);
}

void ScriptingArguments::AddIntPtr(void* value)
{
    Value slot = {};
    slot.pointerValue = value;
    AddValue(kIntPtr, slot);
}

void ScriptingArguments::AddUInt64(unsigned long long value)
{
    Value slot = {};
    slot.uint64Value = value;
    AddValue(kUInt64, slot);
}

void ScriptingArguments::AddOutObject(ScriptingObjectPtr* slot)
{
    const int index = Reserve(kOutObject);
    if (index >= 0)
        arguments[index] = slot;
}

bool ScriptingArguments::CheckArgumentsAgainstMethod(ScriptingMethodPtr method) const
{
    return scripting_method_get_argument_count(method) == count;
}

void ScriptingArguments::AdjustArgumentsToMatchMethod(ScriptingMethodPtr method)
{
    const int parameters = scripting_method_get_argument_count(method);
    if (parameters < count)
        count = parameters;
}

void ScriptingArguments::CopyFromOther(const ScriptingArguments& other)
{
    count = 0;
    for (int i = 0; i < other.count; ++i)
    {
        const Value& value = other.values[i];
        switch (other.kinds[i])
        {
            case kBoolean:
                AddBoolean(other.GetBooleanAt(i));
                break;
            case kInt:
            case kFloat:
            case kEnum:
            {
                Value slot = {};
                slot.intValue = value.intValue;
                AddValue(other.kinds[i], slot);
                break;
            }
            case kDouble:
            case kInt64:
            case kIntPtr:
            case kUInt64:
            {
                Value slot = {};
                slot.uint64Value = value.uint64Value;
                AddValue(other.kinds[i], slot);
                break;
            }
            case kString:
            case kObject:
            case kArray:
                AddReference(other.kinds[i], static_cast<NatrunObject*>(other.arguments[i]));
                break;
            default:
            {
                const int index = Reserve(other.kinds[i]);
                arguments[index] = other.arguments[i];
                break;
            }
        }
    }
}
