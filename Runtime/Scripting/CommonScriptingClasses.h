#pragma once
// The managed classes and methods that native code uses everywhere, and the lookups by assembly,
// namespace and name that every module's class table and the marshalling code find managed types
// with. The table lives in the scripting manager; the managed-code manager fills it when it wakes
// up and clears it when it rebuilds it or goes away. Main thread.
//
// A Require lookup that finds nothing logs "Unable to find ..." and answers null; an Optional one is
// silent.
#include "Runtime/Scripting/ScriptingTypes.h"

struct CommonScriptingClasses
{
    ScriptingImagePtr coreModuleImage;
    ScriptingClassPtr systemEnum;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr systemType;
    ScriptingClassPtr valueType;
    ScriptingClassPtr attribute;
    ScriptingClassPtr fixedBufferAttribute;
    ScriptingClassPtr gcHandle;
    ScriptingClassPtr intPtr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr uInt64;
    ScriptingClassPtr int16;
    ScriptingClassPtr int32;
    ScriptingClassPtr int64;
    ScriptingClassPtr boolean;
    ScriptingClassPtr delegate;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr attributeUsageAttribute;
    ScriptingClassPtr dateTime;
    ScriptingClassPtr iDictionary;
    ScriptingClassPtr iList;
    ScriptingClassPtr sByte;
    ScriptingClassPtr byte;
    ScriptingClassPtr charClass;
    ScriptingClassPtr string;
    ScriptingClassPtr floatSingle;
    ScriptingClassPtr floatSingleArray;
    ScriptingClassPtr floatDouble;
    ScriptingMethodPtr iEnumeratorMoveNext;
    ScriptingMethodPtr iEnumeratorGetCurrent;
    ScriptingMethodPtr iDisposableDispose;
};

// Nested types are named through their outer classes: "Outer/Inner/Deepest".
ScriptingClassPtr OptionalType(const char* assembly, const char* nameSpace, const char* name);
ScriptingClassPtr RequireType(const char* assembly, const char* nameSpace, const char* name);
// The method of the name with any number of parameters, on the class or its ancestors.
ScriptingMethodPtr OptionalMethod(const char* assembly, const char* nameSpace, const char* className,
                                  const char* methodName);
ScriptingMethodPtr RequireMethod(const char* assembly, const char* nameSpace, const char* className,
                                 const char* methodName);
ScriptingClassPtr RequireCorLibType(const char* nameSpace, const char* name);
ScriptingMethodPtr RequireCorLibMethod(const char* nameSpace, const char* className, const char* methodName);

// The table of the scripting manager of the current manager context; the manager must exist.
CommonScriptingClasses& GetCommonScriptingClasses();
// Fills every module's table (in registration order), the core-module image, the core library's
// entries, then initialises the managed-object proxies.
void FillCommonScriptingClasses(CommonScriptingClasses& classes);
void FillCommonScriptingClassesCorlibOnly(CommonScriptingClasses& classes);
// Cleans the proxies up, clears every module's table, then empties the table.
void ClearCommonScriptingClasses(CommonScriptingClasses& classes);
// A module's table registers its fill and clear functions once it has filled itself for the first
// time, so that every later rebuild refills and clears it too. Each function is held once.
void SetupModuleScriptingClasses(void (*fill)(), void (*clear)());
