// Type trees of managed fields, node by node: names, types, byte sizes, meta flags, versions and
// type flags, for each kind of field, from an instance or from the class alone.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"

#include <string>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedTypeTreeTestSupport.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"

namespace
{
class ManagedFieldsTypeTreeTest : public ManagedFieldsTest
{
protected:
    static ScriptingClassPtr TreeClass(const char* name) { return FieldClass(name, "WriteTests"); }
};

TEST_F(ManagedFieldsTypeTreeTest, EachKindOfField_GivesItsNodes)
{
    struct Case
    {
        const char* className;
        NodeLines expected;
    };
    const Case cases[] = {
        {"Abc",
         {"0 Base:Abc -1 0x8000", "1 a:int 4 0x0", "1 b:UInt8 1 0x4100", "1 s:string -1 0x8000",
          "2 Array:Array -1 0x4001 t1", "3 size:int 4 0x1", "3 data:char 1 0x1"}},
        {"OneVectors",
         {"0 Base:OneVectors -1 0x8000", "1 value:vector -1 0x8000", "2 Array:Array -1 0x4000 t1", "3 size:int 4 0x0",
          "3 data:Vector3f 12 0x200000", "4 x:float 4 0x200000", "4 y:float 4 0x200000", "4 z:float 4 0x200000"}},
        {"OneBytes",
         {"0 Base:OneBytes -1 0x8000", "1 value:vector -1 0xc000", "2 Array:Array -1 0x4000 t1", "3 size:int 4 0x0",
          "3 data:UInt8 1 0x0"}},
        {"OneInts",
         {"0 Base:OneInts -1 0x8000", "1 value:vector -1 0x8000", "2 Array:Array -1 0x4000 t1", "3 size:int 4 0x0",
          "3 data:int 4 0x0"}},
        {"OneTexture",
         {"0 Base:OneTexture 12 0x0", "1 value:PPtr<$Texture2D> 12 0x0", "2 m_FileID:int 4 0x800001",
          "2 m_PathID:SInt64 8 0x800001"}},
        {"OneObjects",
         {"0 Base:OneObjects -1 0x0", "1 value:vector -1 0x0", "2 Array:Array -1 0x0 t1", "3 size:int 4 0x0",
          "3 data:PPtr<$GameObject> 12 0x0", "4 m_FileID:int 4 0x800001", "4 m_PathID:SInt64 8 0x800001"}},
        {"Items",
         {"0 Base:Items -1 0x0", "1 items:Item -1 0x0", "2 Array:Array -1 0x0 t1", "3 size:int 4 0x0",
          "3 data:Item 4 0x0", "4 value:int 4 0x0"}},
        {"OneChar", {"0 Base:OneChar 2 0x8000", "1 value:UInt16 2 0x2004000"}},
        {"OneColor",
         {"0 Base:OneColor 16 0x0", "1 value:ColorRGBA 16 0x200000", "2 r:float 4 0x200000", "2 g:float 4 0x200000",
          "2 b:float 4 0x200000", "2 a:float 4 0x200000"}},
        {"OneColor32", {"0 Base:OneColor32 4 0x0", "1 value:ColorRGBA 4 0x0 v2", "2 rgba:unsigned int 4 0x1"}},
        {"OneFixedBytes",
         {"0 Base:OneFixedBytes -1 0x8000", "1 value:WithBytes -1 0x8000", "2 bytes:vector -1 0x800c000",
          "3 Array:Array -1 0x8004000 t1", "4 size:int 4 0x8000000", "4 data:UInt8 1 0x8000000"}},
        {"OneName",
         {"0 Base:OneName -1 0x8000", "1 value:string -1 0x8000", "2 id:string -1 0xc000",
          "3 Array:Array -1 0x4001 t1", "4 size:int 4 0x1", "4 data:char 1 0x1"}},
        {"OneMatrix",
         {"0 Base:OneMatrix 64 0x0", "1 value:Matrix4x4f 64 0x0", "2 e00:float 4 0x0", "2 e01:float 4 0x0",
          "2 e02:float 4 0x0", "2 e03:float 4 0x0", "2 e10:float 4 0x0", "2 e11:float 4 0x0", "2 e12:float 4 0x0",
          "2 e13:float 4 0x0", "2 e20:float 4 0x0", "2 e21:float 4 0x0", "2 e22:float 4 0x0", "2 e23:float 4 0x0",
          "2 e30:float 4 0x0", "2 e31:float 4 0x0", "2 e32:float 4 0x0", "2 e33:float 4 0x0"}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.className);
        EXPECT_EQ(TreeOf(TreeClass(row.className)), row.expected);
    }
}

TEST_F(ManagedFieldsTypeTreeTest, ReferenceFields_EndWithTheReferencesBlockTemplate)
{
    const NodeLines expected = {
        "0 Base:TwoRefs -1 0x8000",
        "1 first:managedReference 8 0x0 t2",
        "2 rid:SInt64 8 0x0",
        "1 second:managedReference 8 0x0 t2",
        "2 rid:SInt64 8 0x0",
        "1 references:ManagedReferencesRegistry -1 0x8001 t4",
        "2 version:int 4 0x1",
        "2 RefIds:vector -1 0xc001",
        "3 Array:Array -1 0x8001 t1",
        "4 size:int 4 0x1",
        "4 data:ReferencedObject -1 0x8001",
        "5 rid:SInt64 8 0x1",
        "5 type:ReferencedManagedType -1 0x208001",
        "6 class:string -1 0x208001",
        "7 Array:Array -1 0x204001 t1",
        "8 size:int 4 0x200001",
        "8 data:char 1 0x200001",
        "6 ns:string -1 0x208001",
        "7 Array:Array -1 0x204001 t1",
        "8 size:int 4 0x200001",
        "8 data:char 1 0x200001",
        "6 asm:string -1 0x208001",
        "7 Array:Array -1 0x204001 t1",
        "8 size:int 4 0x200001",
        "8 data:char 1 0x200001",
        "5 data:ReferencedObjectData 0 0x1",
    };
    EXPECT_EQ(TreeOf(TreeClass("TwoRefs")), expected);
    // A class without reference fields has no block.
    const NodeLines plain = TreeOf(TreeClass("OneInt"));
    EXPECT_EQ(plain, (NodeLines{"0 Base:OneInt 4 0x0", "1 value:int 4 0x0"}));
}

TEST_F(ManagedFieldsTypeTreeTest, ReferenceTypeNames_AreNotLimitedInLength)
{
    const std::string className(200, 'L');
    const NodeLines lines = TreeOf(TreeClass("LongReference"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "1 value:PPtr<$" + className + "> 12 0x0");
}

TEST_F(ManagedFieldsTypeTreeTest, TheTree_IsTheSameForNullEmptyAndFullListsAndWithoutInstance)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClassPtr klass = TreeClass("OneInts");
    const NodeLines withoutInstance = TreeOf(klass);
    ScriptingObjectPtr object = scripting_object_new(klass);
    EXPECT_EQ(TreeOf(klass, object), withoutInstance);
    for (uintptr_t length : {uintptr_t(0), uintptr_t(5)})
    {
        SCOPED_TRACE(length);
        SetReference(object, "value", ScriptingObjectPtr(scripting_array_new(common.int32, 4, length).GetBackendPointer()));
        EXPECT_EQ(TreeOf(klass, object), withoutInstance);
    }
    ScriptingClassPtr items = TreeClass("Items");
    ScriptingObjectPtr holder = scripting_object_new(items);
    EXPECT_EQ(TreeOf(items, holder), TreeOf(items));
    // The null list was not filled in.
    EXPECT_FALSE(Reference(holder, "items"));
}

TEST_F(ManagedFieldsTypeTreeTest, Generating_CallsNoCallback)
{
    ScriptingClassPtr klass = TreeClass("Receiver");
    ScriptingObjectPtr receiver = scripting_object_new(klass);
    EXPECT_EQ(TreeOf(klass, receiver), (NodeLines{"0 Base:Receiver 4 0x0", "1 value:int 4 0x0"}));
    ScriptingInvocation invocation(scripting_class_get_method_from_name(TreeClass("Calls"), "Take", 0));
    ScriptingExceptionPtr exception;
    EXPECT_EQ(Text(invocation.Invoke<ScriptingObjectPtr>(&exception)), "");
}

TEST_F(ManagedFieldsTypeTreeTest, FieldNodes_RecordTheirOffsetInTheInstance)
{
    ScriptingClassPtr klass = TreeClass("Abc");
    ScriptingObjectPtr object = scripting_object_new(klass);
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, nullptr, 0);
    transfer.BeginTransfer("Base", "Abc", nullptr, kMetaNone);
    SerializationCache::Data* data = nullptr;
    TransferScriptingObject(transfer, object, klass, data);
    transfer.EndTransfer();
    const TypeTreeShareableData& nodes = *tree.GetData();
    ASSERT_GT(nodes.m_ByteOffsets.size(), 2u);
    EXPECT_EQ(nodes.m_ByteOffsets[1], uint32_t(OffsetOf(object, "a")) | 0x80000000u);
    EXPECT_EQ(nodes.m_ByteOffsets[2], uint32_t(OffsetOf(object, "b")) | 0x80000000u);
}
} // namespace
