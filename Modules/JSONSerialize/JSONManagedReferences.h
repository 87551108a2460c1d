#pragma once
// [SerializeReference] fields over JSON: a field holds {"rid": id}; every object the fields name is
// written once, after the transferred object's fields, in the list under "references"
// ({"version": 2, "RefIds": [{"rid", "type": {"class", "ns", "asm"}, "data"}, ...]}). Reading records
// each field's id and sets the fields once the whole list has been read. A type is resolved only
// among the loaded script assemblies, and only a concrete, fully instantiated serializable class of
// them is created: any other named class is refused with an error and its references end null.
#include <cstdint>

class JSONRead;
class JSONWrite;
class ManagedReferencesTransferState;
struct SerializationCommandArguments;
struct RuntimeSerializationCommandInfo;

constexpr const char kRegistryLabel[] = "references";

// One field (IsArray false) or the elements of an array or list; instances for both visitors.
template <class T, bool IsArray>
void Transfer_ManagedObjectRef(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info);

// The list of one transfer's referenced objects, as the member "references".
struct ManagedReferencesList
{
    ManagedReferencesTransferState* state;

    static const char* GetTypeString() { return "ManagedReferencesRegistry"; }
    void Transfer(JSONWrite& transfer);
    // Only a JSON object is read; the fields are set when its version is one this reader knows.
    void Transfer(JSONRead& transfer);
};
