#pragma once
// Persistent type ids of retired classes: the table from the ids of classes that were retired to the
// ids of the classes that took over their data, filled at start-up from the classes' attributes
// and read without locks while files load; and the lookups and record re-pointing that the
// serialized-file reader runs while it opens a file, before another thread can see it.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"

template <typename T, size_t Align>
class dynamic_array;
struct FileIdentifier;
struct SerializedFileMetadata;
struct SerializedType;
namespace Oxlen
{
class Type;
}

class SerializedFileManager
{
public:
    // After every class has registered and been numbered, before files load.
    static void Initialize();
    static void Cleanup();

    // Null outside the span between the two above.
    static core::hash_map<int, int>* s_RuntimeRemap;
};

// -1 for a negative id; else the id of the class that replaced it, or the id itself.
int RemapPersistentTypeIDToNewPersistentTypeID(int persistentTypeID, bool);
bool TypeNeedsRemappingToNewTypeForBuild(const Oxlen::Type* type);
// Null for -1; else the registered type, or the registry's stub for the id.
const Oxlen::Type* FindTypeOrGetStubForPersistentTypeID(int persistentTypeID);
// The built-in type that replaces a script-hosting object's script when the script is the
// built-in resources' object 12000; else -1.
int RemapToBuiltinPersistentTypeID(const FileIdentifier& external, long long localID);

// The index of the first record of (type, stripped flag, script type index), or of a new record
// appended for it. `replacedIndex`: the record the caller moves an object away from, or negative.
int FindOrCreateSerializedTypeForOxlenType(dynamic_array<SerializedType, 0>& types, const Oxlen::Type* type,
                                           bool isStripped, int16_t scriptTypeIndex, int replacedIndex);
// Re-points every object of a retired type, or of a script the built-in resources replace, to a
// record of its new type. Runs after every successful metadata parse.
void PatchRemapDeprecatedClasses(SerializedFileMetadata& metadata);
