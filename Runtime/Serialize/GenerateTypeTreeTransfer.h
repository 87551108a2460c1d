#pragma once
// GenerateTypeTreeTransfer: the visitor that runs a type's Transfer and records each field it names
// as a node of a type tree: name, type name, version, fixed byte size (-1 when it varies), meta
// flags, visit index and, for fields inside the object's memory (native or managed), their byte
// offset. Containers describe one default element whatever they hold. One generator fills one tree,
// whose data it must own alone; one thread.
#include <cstdint>

#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTreeIterator.h"

class Object;
class TypeTree;

class GenerateTypeTreeTransfer : public TransferBase
{
public:
    // Fields whose address lies in [objectPtr, objectPtr + objectSize) get their offset recorded.
    GenerateTypeTreeTransfer(TypeTree& tree, TransferInstructionFlags flags, void* objectPtr, int objectSize);
    // The managed object's memory, for the offsets of managed fields.
    void SetScriptingObject(ScriptingObjectPtr object, int size);

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }

    void SetVersion(int version);
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    void Align();

    // Opens a node: the child of the open one, or the tree's root when none is open.
    void BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags metaFlags);
    void EndTransfer();
    // An array node with its "size"; it stays open for the element.
    void BeginArrayTransfer(const char* name, const char* typeName, int& size, TransferMetaFlags metaFlags);
    void EndArrayTransfer();
    // Marks the open node (TypeTreeNode::TypeFlags: a managed reference, the references block).
    void AddTypeFlags(uint8_t typeFlags);

    // An object: the root "Base", typed with the object's registered class name, then its fields.
    template <class T>
    void TransferObjectRoot(T& object)
    {
        BeginObjectTransfer(object);
        object.Transfer(*this);
        EndTransfer();
    }

    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kMetaNone)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }
    // References are typed after their target class ("PPtr<GameObject>").
    template <class T>
    void Transfer(PPtr<T>& data, const char* name, TransferMetaFlags metaFlags = kMetaNone)
    {
        TransferReference(data, name, TypeOf<T>(), metaFlags);
    }
    template <class T>
    void Transfer(ImmediatePtr<T>& data, const char* name, TransferMetaFlags metaFlags = kMetaNone)
    {
        TransferReference(data, name, TypeOf<T>(), metaFlags);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName,
                                TransferMetaFlags metaFlags = kMetaNone)
    {
        BeginTransfer(name, typeName, reinterpret_cast<char*>(&data), metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template <class T>
    void TransferBasicData(T&)
    {
        SetByteSize(sizeof(T));
    }
    template <class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferPPtr(PPtr<T>&)
    {
        DescribeReferenceFields();
    }
    template <class T>
    void TransferImmediatePtr(ImmediatePtr<T>&)
    {
        DescribeReferenceFields();
    }
    void TransferTypeless(unsigned* byteSize, const char* name, TransferMetaFlags metaFlags = kMetaNone);
    void TransferTypelessData(unsigned, void*, int = 0) {}
    void TransferResourceImage(ActiveResourceImage image, const char* name, StreamingInfo& info, void* data,
                               unsigned size, int flags, const Oxlen::Type* type);

private:
    template <class Reference>
    void TransferReference(Reference& data, const char* name, const Oxlen::Type* target, TransferMetaFlags metaFlags)
    {
        BeginReferenceTransfer(name, target, reinterpret_cast<char*>(&data), metaFlags);
        DescribeReferenceFields();
        EndTransfer();
    }
    void BeginObjectTransfer(Object& object);
    void BeginReferenceTransfer(const char* name, const Oxlen::Type* target, char* data, TransferMetaFlags metaFlags);
    // "m_FileID" and "m_PathID" under the open node.
    void DescribeReferenceFields();
    void SetByteSize(int size);
    void RecordByteOffset(int nodeIndex, const char* data);

    TypeTree* m_TypeTree;
    TypeTreeIterator m_ActiveFather;
    char* m_ObjectPtr;
    int m_ObjectSize;
    char* m_ScriptingObject;
    int m_ScriptingObjectSize;
    int m_IndexCounter;
};

template <class T>
void GenerateTypeTreeTransfer::TransferSTLStyleArray(T&, TransferMetaFlags metaFlags)
{
    // One element stands for all: the tree describes the layout, not the contents.
    typename T::value_type element{};
    int count = 0;
    BeginArrayTransfer("Array", "Array", count, metaFlags);
    Transfer(element, "data");
    EndArrayTransfer();
}

template <class T>
void GenerateTypeTreeTransfer::TransferSTLStyleMap(T&, TransferMetaFlags metaFlags)
{
    std::pair<typename T::key_type, typename T::mapped_type> entry{};
    int count = 0;
    BeginArrayTransfer("Array", "Array", count, metaFlags);
    Transfer(entry, "data");
    EndArrayTransfer();
}
