#pragma once
// The runtime's process-wide state and the helpers its parts share. The state is made on first use
// (the host registers internal calls before natrun_init) and destroyed whole by natrun_shutdown, so
// that every native block the runtime made is freed then.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Platform/Natrun/NatrunMemory.h"
#include "Platform/Natrun/NatrunMetadata.h"
#include "Platform/Natrun/NatrunObjects.h"

namespace natrun
{
// The core library's classes that the runtime itself needs.
struct CorlibClasses
{
    NatrunClass* object;
    NatrunClass* valueType;
    NatrunClass* enumClass;
    NatrunClass* voidClass;
    NatrunClass* boolean;
    NatrunClass* charClass;
    NatrunClass* sbyte;
    NatrunClass* byte;
    NatrunClass* int16;
    NatrunClass* uint16;
    NatrunClass* int32;
    NatrunClass* uint32;
    NatrunClass* int64;
    NatrunClass* uint64;
    NatrunClass* single;
    NatrunClass* doubleClass;
    NatrunClass* intPtr;
    NatrunClass* uintPtr;
    NatrunClass* string;
    NatrunClass* array;
    NatrunClass* runtimeType;
    NatrunClass* fieldInfo;
    NatrunClass* methodInfo;
    NatrunClass* thread;
    NatrunClass* attribute;
    NatrunClass* exception;
    NatrunClass* argumentException;
    NatrunClass* argumentNullException;
    NatrunClass* list;
};

struct Runtime
{
    std::recursive_mutex mutex;
    NatrunDomain domain;
    // Every image, the built-in ones first; each owns its classes.
    Vector<NatrunImage*> images;
    // Types made apart from a class (by-reference, pointer, generic parameter).
    Vector<NatrunType*> types;
    HashMap<String, const void*, StringHash> internalCalls;
    String configFolder;
    String dataFolder;
    String tempFolder;
    String configuration;
    String debuggerAgentOptions;
    Vector<String> arguments;
    int unhandledExceptionPolicy = 0;
    bool initialized = false;
    NatrunImage* corlib = nullptr;
    CorlibClasses classes = {};
    uint32_t nextToken = 0x02000001;
};

// The state, made on first use.
Runtime& State();
// Destroys the state and everything it owns.
void DestroyState();
bool IsInitialized();

// Metadata made by the built-in assemblies and the builder.
NatrunImage* CreateImage(const char* name, const char* fileName);
NatrunClass* CreateClass(NatrunImage* image, const char* nameSpace, const char* name, NatrunClass* parent,
                         uint32_t flags);
// A value type deriving from System.ValueType; `code` is its element-type code.
NatrunClass* CreateValueType(NatrunImage* image, const char* nameSpace, const char* name, int code, uint32_t size);
// Lays the field out at once: after the class's last field, or in its static data. Null, with an
// error on standard error, when the class's layout is closed.
NatrunClassField* AddField(NatrunClass* klass, const char* name, const NatrunType* type, uint32_t flags);
NatrunMethod* AddMethod(NatrunClass* klass, const char* name, NatrunMethodBody body, uint32_t flags,
                        const NatrunType* returnType, int parameterCount, const NatrunType* const* parameters,
                        const char* const* parameterNames);
NatrunType* CreateType();
NatrunClass* ArrayClass(NatrunClass* elementClass, uint32_t rank);
NatrunClass* InflateClass(NatrunClass* genericClass, int count, NatrunClass* const* arguments);
NatrunClass* FindClass(const NatrunImage* image, const char* nameSpace, const char* name);
bool IsSubclassOf(const NatrunClass* klass, const NatrunClass* base, bool checkInterfaces);
// Size of a value of the type as a field or an array element holds it.
uint32_t ValueSizeOf(const NatrunType* type, uint32_t* alignment);
bool IsReferenceType(const NatrunType* type);
// The full name ("Namespace.Name", nested classes joined by "/").
String FullName(const NatrunClass* klass);
String TypeName(const NatrunType* type);

// The built-in assemblies, made by natrun_init.
void CreateCorlib(Runtime& runtime);
void CreateCorlibCommonTypes(NatrunImage* image, CorlibClasses& classes);
// System.IO.Stream and System.IO.MemoryStream (NatrunCorlibStreams.cpp).
void CreateCorlibStreams(NatrunImage* image, const CorlibClasses& classes);
void CreateEngineAssemblies(Runtime& runtime);
NatrunImage* CreateCoreModule(Runtime& runtime);
// The script classes of the core module's tables (NatrunCoreModuleClasses.cpp).
void CreateCoreModuleScriptClasses(NatrunImage* core);
// The attributes of moved and renamed types and the core module's helpers that read them.
void CreateAPIUpdatingClasses(NatrunImage* coreModule, NatrunImage* engine);

// The collected heap.
void InitializeHeap();
// A zeroed object of the class with `size` bytes in all (header included), reported to the profiler.
NatrunObject* AllocateObject(const NatrunClass* klass, size_t size);
// The same, not yet reported: strings and arrays report themselves (ReportAllocation) once their
// length is set, so that the profiler sees their full size.
NatrunObject* AllocateObjectUnreported(const NatrunClass* klass, size_t size);
void* AllocateUncollectable(size_t size);
void FreeUncollectable(void* block);
void ShutdownHandles();

// Strings.
NatrunString* NewString(const uint16_t* units, int32_t length);
NatrunString* NewStringFromUtf8(const char* text, size_t length);
// A host text in UTF-8 (released with natrun_free).
char* StringToHostUtf8(const NatrunString* string);

// Exceptions.
NatrunException* NewException(NatrunClass* klass, const char* message);
NatrunException* NewExceptionByName(const char* nameSpace, const char* name, const char* message);
[[noreturn]] void Raise(NatrunException* exception);

// Whether the list holds the attribute class or a subclass of it.
bool HasAttribute(const NatrunCustomAttrInfo& attributes, const NatrunClass* attributeClass);
// Appends the attribute class with the field values its instances receive.
void AddAttributeWithValues(NatrunCustomAttrInfo& attributes, NatrunClass* attributeClass, int count,
                            const NatrunAttributeValue* values);

// The type object of a class, made once.
NatrunObject* TypeObjectOf(NatrunClass* klass);
// The class's static data, made on first use (zeroed); null for a class without statics.
void* StaticDataOf(NatrunClass* klass);
} // namespace natrun
