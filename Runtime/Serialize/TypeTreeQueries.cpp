#include "Runtime/Serialize/TypeTreeQueries.h"

#include <cstring>

#include <xxhash.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingClassConverter.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Threads/ConcurrentCache.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/StringParsing.h"

namespace
{
// Hashes the complemented handle, as the type-tree cache keys do, so that both agree on a class.
struct ManagedClassHash
{
    uint32_t operator()(ScriptingClassPtr klass) const
    {
        const uint64_t complement = ~uint64_t(reinterpret_cast<uintptr_t>(klass));
        return XXH32(&complement, sizeof(complement), TypeTreeCache::kKeySeed);
    }
};

ConcurrentCache<ScriptingClassPtr, unsigned long long, ManagedClassHash> s_ManagedTypesNames(kMemTypeTree, 0, false);

RegisterRuntimeInitializeAndCleanup s_TypeTreeQueriesRecord(TypeTreeQueries::OnRuntimeInitialized,
                                                            TypeTreeQueries::OnRuntimeUninitialized, -999);

bool NodesStreamAlike(const TypeTreeNode& a, const TypeTreeNode& b)
{
    return a.m_ByteSize == b.m_ByteSize && a.m_Version == b.m_Version &&
           (a.m_MetaFlag & kMetaAlignAfter) == (b.m_MetaFlag & kMetaAlignAfter);
}

// Splits at every `separator`, keeping empty tokens out.
dynamic_array<core::string> Tokens(const core::string& text, char separator)
{
    dynamic_array<core::string> tokens(kMemTempAlloc);
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(separator, start);
        if (end == core::string::npos)
            end = text.size();
        if (end > start)
            tokens.push_back(core::string(text.c_str() + start, end - start));
        start = end + 1;
    }
    return tokens;
}
} // namespace

namespace TypeTreeQueries
{
int GetTypeChildrenCount(const TypeTreeIterator& node)
{
    int count = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++count;
    return count;
}

bool IsStreamedBinaryCompatible(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    if (!NodesStreamAlike(*a.GetNode(), *b.GetNode()) || a.Name() != b.Name() || a.Type() != b.Type())
        return false;
    TypeTreeIterator childA = a.Children();
    TypeTreeIterator childB = b.Children();
    for (; !childA.IsNull() && !childB.IsNull(); childA = childA.Next(), childB = childB.Next())
    {
        if (!IsStreamedBinaryCompatible(childA, childB))
            return false;
    }
    return childA.IsNull() && childB.IsNull();
}

uint64_t GenerateTypeTreeSignature(const core::string& className, const core::string& nameSpace,
                                   const core::string& assemblyName)
{
    uint64_t hash = CityHash64(assemblyName.c_str(), assemblyName.size());
    hash = CityHash64WithSeed(nameSpace.c_str(), nameSpace.size(), hash);
    return CityHash64WithSeed(className.c_str(), className.size(), hash);
}

uint64_t GenerateTypeTreeSignatureValue(ScriptingClassPtr klass)
{
    core::string className(kMemTempAlloc);
    core::string nameSpace(kMemTempAlloc);
    core::string assemblyName(kMemTempAlloc);
    ScriptingClassConverter::ToFullFQN(klass, className, nameSpace, assemblyName);
    return GenerateTypeTreeSignature(className, nameSpace, assemblyName);
}

uint64_t GenerateTypeTreeSignature(ScriptingClassPtr klass)
{
    return s_ManagedTypesNames.FindOrInsert(klass, &GenerateTypeTreeSignatureValue);
}

bool HasManagedReferences(const TypeTree& tree)
{
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        if ((child.GetNode()->m_TypeFlags & TypeTreeNode::kFlagIsRegistry) != 0)
            return true;
    }
    return false;
}

bool HasManagedReferences(ScriptingClassPtr klass)
{
    TypeTree tree(kMemTempAlloc);
    TypeTreeCache::GetTypeTree(klass, kNoTransferInstructionFlags, tree);
    return HasManagedReferences(tree);
}

size_t FindTypeTreeSeparator(const char* text)
{
    const char* dot = strchr(text, '.');
    return dot != nullptr ? size_t(dot - text) : strlen(text);
}

core::string FullyQualifiedTypeNameParts::ToString() const
{
    core::string text(kMemTempAlloc);
    if (!assemblyName.empty())
    {
        text += assemblyName;
        text += " ";
    }
    if (!nameSpace.empty())
    {
        text += nameSpace;
        text += ".";
    }
    text += className;
    return text;
}

bool FullyQualifiedTypeNameParts::TryGetFromString(const core::string& text, FullyQualifiedTypeNameParts& out)
{
    if (text.empty() || IsStringUnsignedInteger(text))
        return false;
    const dynamic_array<core::string> words = Tokens(text, ' ');
    if (words.empty())
        return false;
    if (words.size() >= 2)
        out.assemblyName = words[0];
    const dynamic_array<core::string> parts = Tokens(words.size() >= 2 ? words[1] : words[0], '.');
    if (parts.empty())
        return false;
    out.className = parts.back();
    if (parts.size() > 1)
    {
        out.nameSpace = parts[0];
        for (size_t i = 1; i + 1 < parts.size(); ++i)
        {
            out.nameSpace += ".";
            out.nameSpace += parts[i];
        }
    }
    return true;
}

void Reset()
{
    s_ManagedTypesNames.Clear(false, true);
}

void OnRuntimeInitialized(void*)
{
    s_ManagedTypesNames.Init(kMemTypeTree, TypeTreeCache::kExpectedEntries);
    CallbackArray& domainUnload = GlobalCallbacks::Get().domainUnloadComplete;
    if (!domainUnload.IsRegistered(&Reset))
        domainUnload.Register(&Reset);
}

void OnRuntimeUninitialized(void*)
{
    GlobalCallbacks::Get().domainUnloadComplete.Unregister(&Reset);
    s_ManagedTypesNames.Clear(true, false);
}
} // namespace TypeTreeQueries
