#pragma once
// Questions asked of type trees: whether two trees stream the same bytes, whether a managed class
// holds managed references, and the signature hash that names a managed type across files. The
// signature of a managed class is computed once and cached (cleared when the managed domain
// unloads); every query runs on any thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class TypeTree;
class TypeTreeIterator;

namespace TypeTreeQueries
{
// 0 for a leaf.
int GetTypeChildrenCount(const TypeTreeIterator& node);

// The two subtrees describe byte-identical streamed data: sizes, versions, names, type names and
// the align-after mark agree node by node.
bool IsStreamedBinaryCompatible(const TypeTreeIterator& a, const TypeTreeIterator& b);

// CityHash64 of the assembly name, chained through the namespace and the class name.
uint64_t GenerateTypeTreeSignature(const core::string& className, const core::string& nameSpace,
                                   const core::string& assemblyName);
// The signature of the class's full name (nested classes as "Outer/Inner").
uint64_t GenerateTypeTreeSignatureValue(ScriptingClassPtr klass);
// As GenerateTypeTreeSignatureValue, computed once per class.
uint64_t GenerateTypeTreeSignature(ScriptingClassPtr klass);

// Some direct child of the root is the managed-reference registry.
bool HasManagedReferences(const TypeTree& tree);
bool HasManagedReferences(ScriptingClassPtr klass);

// The index of the first "." or the length.
size_t FindTypeTreeSeparator(const char* text);

struct FullyQualifiedTypeNameParts
{
    core::string assemblyName;
    core::string nameSpace;
    core::string className;

    // "Assembly Namespace.Class", each part and its separator left out when empty.
    core::string ToString() const;
    // "[Assembly ]Namespace.Parts.Class": false for an empty text or an unsigned decimal number
    // (those name objects, not types). Parts the text does not give are left as they were.
    static bool TryGetFromString(const core::string& text, FullyQualifiedTypeNameParts& out);
};

// Empties the signature cache (registered on the completion of a managed domain unload).
void Reset();
void OnRuntimeInitialized(void* = nullptr);
void OnRuntimeUninitialized(void* = nullptr);
} // namespace TypeTreeQueries
