#pragma once
// TransferFunctionScriptingTraits: one visitor's table of command functions, searched by exact
// class when a class's command list is built, and the process-wide cache that finds the table of
// a visitor by its transfer type. Tables are built on the main thread while the managed code loads
// and are read-only afterwards; cached command lists copy their function pointers.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/GeneralMonoObject.h"

// What a command runs against.
struct RuntimeSerializationCommandInfo
{
    GeneralMonoObject target;
    SerializationCommandProvider* provider;
    TransferBase* transfer;
    // Set only while a collection's element function runs.
    ArrayInfo* array;
};

struct TransferFunctionScriptingTraits
{
    struct CommandGroup
    {
        ScriptingClassPtr klass;
        SerializationCommandFunction singleValue;
        SerializationCommandFunction array;
        SerializationCommandFunction fixedBuffer;
        TransferMetaFlags metaFlags;
        // Values of the class can hold engine-object references.
        bool references;
    };

    dynamic_array<CommandGroup> groups;
    SerializationCommandFunction invoke = nullptr;
    SerializationCommandFunction linearCollection = nullptr;
    CommandGroup managedObject{};
    CommandGroup managedReference{};
    CommandGroup engineObject{};
    CommandGroup assetReference{};

    // The first group of exactly the class, or null.
    const CommandGroup* FindGroup(ScriptingClassPtr klass) const;
};

// Null for a transfer type without traits.
TransferFunctionScriptingTraits* GetScriptingTraitsForTransferType(TransferType type);
// The cache owns the traits from here on; traits held before at the type are freed.
void AddTransferFunctionScriptingTraitsToCache(TransferType type, TransferFunctionScriptingTraits* traits);
void ClearTransferFunctionScriptingTraitsCache();
// The built-in visitors' traits (reading and writing the raw stream, type trees, the tolerant reader,
// the remapping visitor); the class tables must be filled.
void AddCommonTransferFunctionsToScriptingTraitsCache();
