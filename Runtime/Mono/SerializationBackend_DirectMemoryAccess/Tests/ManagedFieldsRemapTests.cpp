// Managed fields visited by the reference-remapping visitor as cloning, garbage collection and
// dependency collection use it: which references the functor sees, under which meta flags, what is
// written back, the callbacks, and the script component's references through its own transfer.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"

namespace
{
constexpr TransferInstructionFlags kCloning = TransferInstructionFlags(0x80);

// Maps ids by a table (others stay) and records every visit with its meta flags.
class TableRemapper : public GenerateIDFunctor
{
public:
    explicit TableRemapper(std::vector<std::pair<int32_t, int32_t>> table) : m_Table(std::move(table)) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        visits.push_back({oldInstanceID, metaFlags});
        for (const auto& [from, to] : m_Table)
        {
            if (from == oldInstanceID)
                return to;
        }
        return oldInstanceID;
    }
    std::vector<std::pair<int32_t, TransferMetaFlags>> visits;

private:
    std::vector<std::pair<int32_t, int32_t>> m_Table;
};

class ManagedFieldsRemapTest : public ManagedFieldsTest
{
protected:
    void SetUp() override
    {
        ManagedFieldsTest::SetUp();
        for (GameObject*& object : objects)
            object = Make<GameObject>();
        for (GameObject*& object : clones)
            object = Make<GameObject>();
    }

    static ScriptingObjectPtr WrapperOf(GameObject* object) { return Scripting::ScriptingWrapperFor(object); }
    static ScriptingObjectPtr NewTolerant(const char* name)
    {
        return scripting_object_new(FieldClass(name, "TolerantTests"));
    }
    // A script's references in every shape: a field, an array, a list, a nested object's field and
    // a managed reference's field, all naming the first object; the array names all three.
    ScriptingObjectPtr NewRemapped() const
    {
        ScriptingObjectPtr remapped = NewTolerant("Remapped");
        Field<int32_t>(remapped, "plain") = 5;
        SetReference(remapped, "target", WrapperOf(objects[0]));
        ScriptingArrayPtr targets = scripting_array_new(scripting_object_get_class(WrapperOf(objects[0])), 8, 3);
        for (int i = 0; i < 3; ++i)
            Scripting::SetScriptingArrayObjectElementImpl(targets, i, WrapperOf(objects[i]));
        SetReference(remapped, "targets", ScriptingObjectPtr(targets.GetBackendPointer()));
        ScriptingObjectPtr inner = NewTolerant("InnerTarget");
        SetReference(inner, "target", WrapperOf(objects[0]));
        SetReference(remapped, "inner", inner);
        ScriptingObjectPtr link = NewTolerant("Linked");
        SetReference(link, "target", WrapperOf(objects[0]));
        SetReference(remapped, "link", link);
        return remapped;
    }
    // The first two objects to their clones.
    TableRemapper CloneRemapper() const
    {
        return TableRemapper({{objects[0]->GetInstanceID(), clones[0]->GetInstanceID()},
                              {objects[1]->GetInstanceID(), clones[1]->GetInstanceID()}});
    }
    static void Remap(ScriptingObjectPtr object, TableRemapper& remapper, TransferInstructionFlags flags,
                      bool readReferences, bool writeBack)
    {
        RemapPPtrTransfer transfer(flags, readReferences, writeBack);
        transfer.SetGenerateIDFunctor(&remapper);
        TransferScriptingObject(transfer, object, scripting_object_get_class(object), nullptr);
    }

    GameObject* objects[3] = {};
    GameObject* clones[2] = {};
};

TEST_F(ManagedFieldsRemapTest, CloningRemap_PointsEveryReferenceAtTheClones_AndLeavesPlainDataAlone)
{
    ScriptingObjectPtr remapped = NewRemapped();
    ScriptingObjectPtr targets = Reference(remapped, "targets");
    TableRemapper remapper = CloneRemapper();
    Remap(remapped, remapper, kCloning, true, true);
    EXPECT_EQ(Reference(remapped, "target"), WrapperOf(clones[0]));
    ASSERT_EQ(Reference(remapped, "targets"), targets) << "the array object stays";
    NatrunObject** elements = Elements<NatrunObject*>(targets);
    EXPECT_EQ(ScriptingObjectPtr(elements[0]), WrapperOf(clones[0]));
    EXPECT_EQ(ScriptingObjectPtr(elements[1]), WrapperOf(clones[1]));
    EXPECT_EQ(ScriptingObjectPtr(elements[2]), WrapperOf(objects[2])) << "outside the clone: stays";
    EXPECT_EQ(Reference(Reference(remapped, "inner"), "target"), WrapperOf(clones[0]));
    EXPECT_EQ(Reference(Reference(remapped, "link"), "target"), WrapperOf(clones[0])) << "inside a managed reference";
    EXPECT_EQ(Field<int32_t>(remapped, "plain"), 5);
    ScriptingObjectPtr list = Reference(remapped, "list");
    ASSERT_TRUE(list) << "a null list becomes an empty one";
    EXPECT_EQ(ListCount(list), 0);
}

TEST_F(ManagedFieldsRemapTest, CloningRemap_CallsOnAfterDeserializeOnce_TheReferencedInstancesFirst)
{
    ScriptingObjectPtr remapped = NewRemapped();
    ScriptingObjectPtr link = Reference(remapped, "link");
    TableRemapper remapper = CloneRemapper();
    Remap(remapped, remapper, kCloning, true, true);
    EXPECT_EQ(Field<int32_t>(remapped, "callbacks"), 1);
    EXPECT_EQ(Field<int32_t>(link, "callbacks"), 1);
    EXPECT_LT(Field<int32_t>(link, "order"), Field<int32_t>(remapped, "order")) << "the host's after the block's";

    TableRemapper collector({});
    Remap(remapped, collector, kNoTransferInstructionFlags, false, true);
    EXPECT_EQ(Field<int32_t>(remapped, "callbacks"), 1) << "a visit that reads no references is no read";
}

TEST_F(ManagedFieldsRemapTest, WithoutWriteBack_TheFunctorIsAskedButNoFieldChanges)
{
    ScriptingObjectPtr remapped = NewRemapped();
    TableRemapper remapper = CloneRemapper();
    Remap(remapped, remapper, kCloning, true, false);
    EXPECT_EQ(Reference(remapped, "target"), WrapperOf(objects[0]));
    EXPECT_EQ(Reference(Reference(remapped, "link"), "target"), WrapperOf(objects[0]));
    // target, three elements, inner's, link's.
    EXPECT_EQ(remapper.visits.size(), 6u);
}

TEST_F(ManagedFieldsRemapTest, ReferencesInsideManagedReferences_AreVisitedUnderTheBlocksMetaFlag)
{
    ScriptingObjectPtr remapped = NewRemapped();
    TableRemapper remapper({});
    Remap(remapped, remapper, kNoTransferInstructionFlags, false, false);
    ASSERT_EQ(remapper.visits.size(), 6u);
    for (size_t i = 0; i + 1 < remapper.visits.size(); ++i)
        EXPECT_EQ(remapper.visits[i].second & TransferMetaFlags(1), kMetaNone) << i;
    EXPECT_NE(remapper.visits.back().second & TransferMetaFlags(1), kMetaNone) << "the link's target, last";
}

TEST_F(ManagedFieldsRemapTest, WhileAFileIsReadOrWritten_EveryFieldIsVisited_ButNoCallbackRuns)
{
    ScriptingObjectPtr remapped = NewRemapped();
    TableRemapper remapper = CloneRemapper();
    Remap(remapped, remapper, kTransferFileLocalIds, true, true);
    EXPECT_EQ(Reference(remapped, "target"), WrapperOf(clones[0]));
    EXPECT_EQ(Field<int32_t>(remapped, "plain"), 5);
    EXPECT_EQ(Field<int32_t>(remapped, "callbacks"), 0) << "the full list has no after-deserialization command";
    EXPECT_EQ(remapper.visits.size(), 6u);
}

TEST_F(ManagedFieldsRemapTest, NullNestedObject_IsCreatedByAnyRemap)
{
    ScriptingObjectPtr remapped = NewTolerant("Remapped");
    TableRemapper remapper({});
    Remap(remapped, remapper, kNoTransferInstructionFlags, false, false);
    EXPECT_TRUE(Reference(remapped, "inner"));
    EXPECT_FALSE(Reference(remapped, "list")) << "references were not read: the list is not stored";
}

TEST_F(ManagedFieldsRemapTest, ScriptComponent_RemapsItsGameObjectScriptAndFieldsInOnePass)
{
    MonoScript* script = Make<MonoScript>();
    script->Initialize("Spinner", "Sample", "ScriptTests.dll");
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    DuviZaderadir* spinner = Make<DuviZaderadir>();
    spinner->SetScript(script, ScriptingObjectPtr());
    ScriptingObjectPtr instance = spinner->GetManagedInstance();
    ASSERT_TRUE(instance);
    SetReference(instance, "target", WrapperOf(objects[0]));
    TableRemapper remapper = CloneRemapper();
    RemapPPtrTransfer transfer(kCloning, true, true);
    transfer.SetGenerateIDFunctor(&remapper);
    spinner->VirtualRedirectTransfer(transfer);
    EXPECT_EQ(spinner->GetScript(), script->GetInstanceID());
    EXPECT_EQ(spinner->GetManagedInstance(), instance);
    EXPECT_EQ(Reference(instance, "target"), WrapperOf(clones[0]));
}
} // namespace
