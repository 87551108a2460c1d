#pragma once
// The records that serialization command lists, their builder and their executor share. A command
// list is a flattened tree of commands, one per serialized field, run against a managed object's
// memory through field offsets recorded when the list was built: no reflection per object. Lists
// are plain arrays copied by value; a command owns no memory.
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/DynamicArray.h"

// The visitor kind a command list is made for.
enum TransferType : int8_t
{
    kTransferTypeStreamedBinaryRead = 1,
    kTransferTypeStreamedBinaryWrite = 3,
    kTransferTypeSafeBinaryRead = 5,
    kTransferTypeGenerateTypeTree = 6,
    kTransferTypeRemapPPtr = 7,
    kTransferTypeJSONWrite = 8,
    kTransferTypeJSONRead = 9,
    kTransferTypeConfigSettingsRead = 13,
};

// Names one command list of a class.
struct TransferRequestSignature
{
    TransferType transferType;
    // Only what can lead to engine-object references.
    bool referencesOnly;

    friend bool operator==(TransferRequestSignature a, TransferRequestSignature b)
    {
        return a.transferType == b.transferType && a.referencesOnly == b.referencesOnly;
    }
    // The remapping visitor's list: the full one while a serialized file is read or written.
    static TransferRequestSignature ForRemapPPtrTransfer(TransferInstructionFlags flags)
    {
        return {kTransferTypeRemapPPtr, (flags & kTransferFileLocalIds) == 0};
    }
};
static_assert(sizeof(TransferRequestSignature) == 2);

enum SerializationCommandType : int32_t
{
    kSerializationCommandBeforeSerialization = 0,
    kSerializationCommandTransferField = 1,
    kSerializationCommandAfterDeserialization = 2,
};

struct SerializationCommandArguments;
struct RuntimeSerializationCommandInfo;
typedef void (*SerializationCommandFunction)(const SerializationCommandArguments& args,
                                             RuntimeSerializationCommandInfo& info);

// The field as known when its list was built.
struct StaticTransferFieldInfo
{
    ScriptingFieldPtr field;
    const char* name;
    const char* typeName;
    ScriptingClassPtr klass;
    int32_t typeCode;
    // From the start of a managed object of the declaring class, object header included.
    int32_t offset;
    bool byReference;
    TransferMetaFlags metaFlags;
    ScriptingClassPtr elementClass;
    int32_t elementTypeCode;
    const char* elementClassName;
    // Transfers the whole array of a collection.
    SerializationCommandFunction elementFunction;
    // Commands that follow this one and belong to it.
    int32_t nestedCommandCount;
    bool isValueType;

    // Fills the field's own members from the runtime; the others are left to the builder.
    void SetField(ScriptingFieldPtr scriptingField);
};

struct SerializationCommandArguments
{
    ScriptingClassPtr declaringClass;
    StaticTransferFieldInfo staticInfo;
    ScriptingMethodPtr method;
    bool beforeSerialization;
    bool afterDeserialization;
};

struct SerializationCommand
{
    SerializationCommandType type;
    SerializationCommandFunction function;
    SerializationCommandArguments arguments;
};

typedef dynamic_array<SerializationCommand> SerializationCommandList;

// A cursor over a range of commands.
struct SerializationCommandProvider
{
    const SerializationCommand* begin;
    const SerializationCommand* current;
    const SerializationCommand* end;
    // Commands after the one being run.
    uint32_t remaining;
    uint32_t count;
};

// A managed array and its length (-1 without array).
struct ArrayInfo
{
    ScriptingArrayPtr array;
    int32_t length;
};

class GeneralMonoObject;
class TransferBase;
