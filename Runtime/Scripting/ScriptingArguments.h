#pragma once
// The arguments of one call into managed code, laid out as the runtime's invoke function takes
// them: one pointer per argument, at an unboxed value held here or holding a managed reference
// (stored through the collector's write barrier). At most 12 arguments; a further one is refused
// with an error. Lives on the caller's stack; struct and out-object arguments point at storage the
// caller keeps alive until the call returns.
#include <cstdint>
#include <string_view>

#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptingArguments
{
    static constexpr int kMaxArgs = 12;

    enum Kind
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kDouble = 3,
        kString = 4,
        kObject = 5,
        kStruct = 6,
        kArray = 7,
        kEnum = 8,
        kInt64 = 9,
        kIntPtr = 10,
        kUInt64 = 11,
        kOutObject = 12,
    };

    union Value
    {
        bool boolValue;
        int intValue;
        float floatValue;
        double doubleValue;
        long long int64Value;
        unsigned long long uint64Value;
        void* pointerValue;
    };

    Value values[kMaxArgs];
    void* arguments[kMaxArgs];
    int kinds[kMaxArgs];
    int count = 0;

    ScriptingArguments();
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);

    void AddBoolean(bool value);
    void AddInt(int value);
    void AddFloat(float value);
    void AddDouble(double value);
    // A new managed string of exactly the view's length; null data reads as "".
    void AddString(std::string_view utf8);
    void AddScriptingString(ScriptingStringPtr string);
    void AddObject(ScriptingObjectPtr object);
    // The value is not copied.
    void AddStruct(const void* value);
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int value);
    void AddInt64(long long value);
    void AddIntPtr(void* value);
    void AddUInt64(unsigned long long value);
    // The callee writes the slot.
    void AddOutObject(ScriptingObjectPtr* slot);

    bool GetBooleanAt(int index) const { return *reinterpret_cast<const uint8_t*>(&values[index]) == 1; }
    int GetIntAt(int index) const { return values[index].intValue; }
    int GetCount() const { return count; }
    void** InArgs() { return arguments; }

    bool CheckArgumentsAgainstMethod(ScriptingMethodPtr method) const;
    // Drops surplus trailing arguments; never adds.
    void AdjustArgumentsToMatchMethod(ScriptingMethodPtr method);

private:
    // The next position, or -1 (logged) when the list is full.
    int Reserve(int kind);
    void AddValue(int kind, const Value& value);
    void AddReference(int kind, NatrunObject* reference);
    void CopyFromOther(const ScriptingArguments& other);
};
