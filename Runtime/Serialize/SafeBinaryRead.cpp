#include "Runtime/Serialize/SafeBinaryRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/ReadReferenceResolution.h"
#include "Runtime/Serialize/SerializeReferenceLabels.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
constexpr size_t kReservedLevels = 64;
constexpr uint32_t kAlignmentMarks = kMetaAlignAfter | kMetaChildAligned;

bool HasFixedSize(const TypeTreeNode& node)
{
    return node.m_ByteSize >= 0;
}

// Fixed-size elements without alignment inside lie at multiples of their size.
bool IsStridable(const TypeTreeNode& node)
{
    return HasFixedSize(node) && (node.m_MetaFlag & kAlignmentMarks) == 0;
}

bool IsManagedReferenceTypeName(const char* typeName)
{
    return typeName != nullptr && (strcmp(typeName, SerializeReferenceLabels::kManagedReferenceLabel) == 0 ||
                                   strcmp(typeName, SerializeReferenceLabels::kManagedRefArrayItemTypeLabel) == 0);
}

const char* Printable(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

SafeBinaryRead::SafeBinaryRead() : m_StackInfo(kMemTempAlloc), m_PositionInArray(kMemTempAlloc)
{
    m_StackInfo.reserve(kReservedLevels);
    m_PositionInArray.reserve(kReservedLevels);
}

CachedReader& SafeBinaryRead::Init(const TypeTreeIterator& storedRoot, FileSize basePosition, int64_t byteSize,
                                   TransferInstructionFlags flags, RegistryProvider* provider)
{
    m_OldBaseType = storedRoot;
    m_BaseBytePosition = basePosition;
    m_BaseByteSize = byteSize;
    m_Flags = flags;
    m_RegistryProvider = provider;
    m_AllowNameConversions = nullptr;
    m_StackInfo.clear();
    m_PositionInArray.clear();
    m_CurrentStackInfo = nullptr;
    m_CurrentPositionInArray = nullptr;
    return m_Cache;
}

void SafeBinaryRead::PushStackInfo(const TypeTreeIterator& type, const char* requestedTypeName, FileSize position)
{
    m_StackInfo.push_back(StackedInfo{type, requestedTypeName, position, 1, position, type.Children()});
    m_CurrentStackInfo = &m_StackInfo.back();
}

int SafeBinaryRead::BeginObjectTransfer(Object& object, ConversionFunction** converter)
{
    return BeginTransfer(kTransferNameIdentifierBase, object.GetType()->GetName(), converter, true);
}

int SafeBinaryRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter,
                                  bool acceptOtherTypeName)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastProperty = false;

    if (m_CurrentStackInfo == nullptr)
    {
        const TypeTreeString storedName = m_OldBaseType.Name();
        if (TypeTreeString{name} != storedName)
            ErrorStringMsg("SafeBinaryRead::BeginTransfer name mismatch, name='%s' oldBaseTypeName='%s'",
                           Printable(name), Printable(storedName.c_str()));
        PushStackInfo(m_OldBaseType, typeName, m_BaseBytePosition);
        return 1;
    }

    TypeTreeIterator match;
    FileSize position = 0;
    if (!FindStoredChild(name, match, position))
        return 0;
    StackedInfo& parent = *m_CurrentStackInfo;
    parent.cachedIterator = match;
    parent.cachedBytePosition = position;
    const bool isElement = (parent.type.GetNode()->m_TypeFlags & TypeTreeNode::kFlagIsArray) != 0 &&
                           m_CurrentPositionInArray != nullptr && !(match == parent.type.Children());
    if (isElement)
        position = ElementPosition(match, position);
    PushStackInfo(match, typeName, position);

    const TypeTreeNode& node = *match.GetNode();
    const TypeTreeString storedType = match.Type();
    if (!acceptOtherTypeName && storedType != TypeTreeString{typeName})
    {
        if (converter != nullptr)
            *converter = FindConverter(storedType.c_str(), typeName);
        return -1;
    }
    const bool storedIsReference = (node.m_TypeFlags & TypeTreeNode::kFlagIsRef) != 0;
    if (storedIsReference != IsManagedReferenceTypeName(typeName))
        return -1;
    return IsStridable(node) ? 2 : 1;
}

SafeBinaryRead::FileSize SafeBinaryRead::ActiveByteSize() const
{
    return FileSize(m_CurrentStackInfo->type.GetNode()->m_ByteSize);
}

bool SafeBinaryRead::FindStoredChild(const char* name, TypeTreeIterator& match, FileSize& position)
{
    const StackedInfo& parent = *m_CurrentStackInfo;
    const TypeTreeString wanted{name};
    // Skips a child; false when the walk met the registry of managed references, past which
    // positions are not known.
    const auto skip = [this](const TypeTreeIterator& child, FileSize& at)
    {
        uint8_t stopFlags = TypeTreeNode::kFlagIsRegistry;
        Walk(child, &at, stopFlags);
        return stopFlags != 0;
    };

    // Fields asked for in stored order are found at once.
    position = parent.cachedBytePosition;
    for (TypeTreeIterator child = parent.cachedIterator; !child.IsNull(); child = child.Next())
    {
        if (child.Name() == wanted)
        {
            match = child;
            return true;
        }
        if (!skip(child, position))
            break;
    }

    position = parent.bytePosition;
    for (TypeTreeIterator child = parent.type.Children(); !child.IsNull(); child = child.Next())
    {
        if (child.Name() == wanted || IsOlderName(name, child.Name().c_str()))
        {
            match = child;
            return true;
        }
        if (!skip(child, position))
            return false;
    }
    return false;
}

bool SafeBinaryRead::IsOlderName(const char* fieldName, const char* storedName) const
{
    const char* typeName = m_CurrentStackInfo->requestedTypeName;
    if (typeName == nullptr || fieldName == nullptr || storedName == nullptr)
        return false;
    const AllowNameConversions* tables[] = {m_AllowNameConversions, GetGlobalAllowNameConversions()};
    for (const AllowNameConversions* table : tables)
    {
        const AllowNameConversions::OldNames* names = GetAllowNameConversions(table, typeName, fieldName);
        if (names != nullptr && names->count(storedName) != 0)
            return true;
    }
    return false;
}

SafeBinaryRead::FileSize SafeBinaryRead::ElementPosition(const TypeTreeIterator& element, FileSize start)
{
    ArrayPositionInfo& array = *m_CurrentPositionInArray;
    const int n = array.arrayPosition++;
    const TypeTreeNode& node = *element.GetNode();
    if (IsStridable(node))
        return start + FileSize(n) * FileSize(node.m_ByteSize);

    int index = 0;
    FileSize position = start;
    if (array.cachedArrayPosition <= n)
    {
        index = array.cachedArrayPosition;
        position = array.cachedBytePosition;
    }
    for (; index < n && !m_Cache.IsOutOfBounds(); ++index)
    {
        const FileSize before = position;
        uint8_t noStop = 0;
        Walk(element, &position, noStop);
        // An element that takes no bytes reaches no array: the ones after it take none either.
        if (position == before)
            break;
    }
    array.cachedArrayPosition = n;
    array.cachedBytePosition = position;
    return position;
}

void SafeBinaryRead::EndTransfer()
{
    if (!m_StackInfo.empty())
        m_StackInfo.pop_back();
    m_CurrentStackInfo = m_StackInfo.empty() ? nullptr : &m_StackInfo.back();
    m_DidReadLastProperty = true;
}

bool SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count)
{
    if (BeginTransfer(name, typeName, nullptr, false) == 0)
        return false;
    ConversionFunction* converter = nullptr;
    const int sizeResult = BeginTransfer("size", "int", &converter, false);
    bool fromData = false;
    if (sizeResult > 0)
    {
        ReadActiveValue(count);
        fromData = true;
    }
    else if (sizeResult < 0 && converter != nullptr)
    {
        fromData = converter(&count, *this);
    }
    if (sizeResult != 0)
        EndTransfer();
    // The count is checked before the caller sizes anything by it.
    if (fromData && !IsCountInRange(count, m_CurrentStackInfo->type.Children().Next(), ArrayDataPosition()))
        count = 0;
    m_PositionInArray.push_back(ArrayPositionInfo{0, 0, kNoCachedElement});
    m_CurrentPositionInArray = &m_PositionInArray.back();
    return true;
}

void SafeBinaryRead::EndArrayTransfer()
{
    if (!m_PositionInArray.empty())
        m_PositionInArray.pop_back();
    m_CurrentPositionInArray = m_PositionInArray.empty() ? nullptr : &m_PositionInArray.back();
    EndTransfer();
}

bool SafeBinaryRead::IsCountInRange(int64_t count, const TypeTreeIterator& element, FileSize position)
{
    // Each element takes at least one byte, a fixed-size one its size and an array its count.
    uint64_t elementBytes = 1;
    if (const TypeTreeNode* node = element.GetNode())
    {
        if (HasFixedSize(*node))
            elementBytes = std::max<uint64_t>(1, uint64_t(node->m_ByteSize));
        else if ((node->m_TypeFlags & TypeTreeNode::kFlagIsArray) != 0)
            elementBytes = sizeof(int32_t);
    }
    // Once out of bounds every count is refused: positions no longer mean anything.
    if (m_Cache.IsOutOfBounds())
        return false;
    // Below 2^31 elements of below 2^31 bytes: the product fits.
    const uint64_t bytes = count >= 0 ? uint64_t(count) * elementBytes : UINT64_MAX;
    m_Cache.OutOfBoundsError(size_t(position), size_t(bytes));
    return !m_Cache.IsOutOfBounds();
}

void SafeBinaryRead::Walk(const TypeTreeIterator& node, FileSize* position, uint8_t& stopFlags)
{
    const TypeTreeNode* stored = node.GetNode();
    if (stored == nullptr || m_Cache.IsOutOfBounds())
        return;
    if (HasFixedSize(*stored) && (stored->m_MetaFlag & kMetaChildAligned) == 0)
    {
        *position += FileSize(stored->m_ByteSize);
    }
    else if ((stored->m_TypeFlags & TypeTreeNode::kFlagIsArray) != 0)
    {
        int32_t count = 0;
        m_Cache.Read(count, size_t(*position));
        if (HasFlag(kTransferSwapBytes))
            count = SwapFormatBytes(count);
        *position += sizeof(int32_t);
        const TypeTreeIterator element = node.Children().Next();
        if (element.IsNull() || !IsCountInRange(count, element, *position))
            return;
        const TypeTreeNode& elementNode = *element.GetNode();
        if (IsStridable(elementNode))
        {
            *position += FileSize(count) * FileSize(elementNode.m_ByteSize);
        }
        else
        {
            const uint8_t flags = stopFlags;
            for (int32_t i = 0; i < count && stopFlags == flags && !m_Cache.IsOutOfBounds(); ++i)
            {
                const FileSize before = *position;
                Walk(element, position, stopFlags);
                if (*position == before)
                    break;
            }
        }
    }
    else if ((stored->m_TypeFlags & stopFlags) != 0)
    {
        stopFlags = 0;
        return;
    }
    else
    {
        const uint8_t flags = stopFlags;
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && stopFlags == flags; child = child.Next())
            Walk(child, position, stopFlags);
    }
    if ((stored->m_MetaFlag & kMetaAlignAfter) != 0)
        *position = (*position + 3) & ~FileSize(3);
}

void SafeBinaryRead::SetVersion(int version)
{
    if (m_CurrentStackInfo != nullptr)
        m_CurrentStackInfo->version = version;
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    const TypeTreeNode* stored = m_CurrentStackInfo != nullptr ? m_CurrentStackInfo->type.GetNode() : nullptr;
    return stored != nullptr && stored->m_Version == version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    const TypeTreeNode* stored = m_CurrentStackInfo != nullptr ? m_CurrentStackInfo->type.GetNode() : nullptr;
    return stored == nullptr || stored->m_Version == m_CurrentStackInfo->version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int version) const
{
    const TypeTreeNode* stored = m_CurrentStackInfo != nullptr ? m_CurrentStackInfo->type.GetNode() : nullptr;
    return stored != nullptr && stored->m_Version <= version;
}

void SafeBinaryRead::OverrideRootTypeName(const char* name)
{
    if (m_CurrentStackInfo != nullptr)
        m_CurrentStackInfo->requestedTypeName = name;
}

const char* SafeBinaryRead::ReferenceTypeName(const Oxlen::Type* target, core::string& storage)
{
    storage.assign("PPtr<");
    storage.append(target->GetName());
    storage.append(">");
    return storage.c_str();
}

LocalSerializedObjectIdentifier SafeBinaryRead::ReadReference()
{
    LocalSerializedObjectIdentifier identifier;
    Transfer(identifier.localSerializedFileIndex, "m_FileID");
    Transfer(identifier.localIdentifierInFile, "m_PathID");
    return identifier;
}

int32_t SafeBinaryRead::ReadReferenceInstanceID()
{
    return ResolveReadReference(*this, ReadReference());
}

Object* SafeBinaryRead::ReadImmediateReference(const Oxlen::Type* type)
{
    return ResolveReadImmediateReference(*this, ReadReference(), type);
}

void SafeBinaryRead::TransferTypeless(unsigned* byteSize, const char* name, TransferMetaFlags)
{
    int32_t count = 0;
    if (!BeginArrayTransfer(name, "TypelessData", count))
    {
        *byteSize = 0;
        return;
    }
    *byteSize = unsigned(count);
    if (count > 0)
        m_Cache.SetPosition(size_t(ArrayDataPosition()));
    EndArrayTransfer();
}

void SafeBinaryRead::TransferTypelessData(unsigned byteSize, void* data, int)
{
    if (byteSize != 0 && data != nullptr)
        m_Cache.Read(data, byteSize);
}

void SafeBinaryRead::TransferResourceImage(ActiveResourceImage, const char* name, StreamingInfo& info, void*, unsigned,
                                           int, const Oxlen::Type*)
{
    Transfer(info, name);
    if (m_DidReadLastProperty)
        info.ApplyResourceFolder(m_ResourceFolder);
}

void SafeBinaryRead::ReadDirect(void* data, int size)
{
    if (size > 0)
        m_Cache.Read(data, size_t(size));
}
