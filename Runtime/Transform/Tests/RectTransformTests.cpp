// Rect transforms: rectangles and local positions from anchors, pivot and size in the parent's
// rectangle, the anchored position caught up from a moved transform, and parents' changes
// followed by their rect-transform descendants.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"

using namespace transformtest;
using UI::RectTransform;

namespace
{
class RectTransformTest : public TransformComponentTest
{
protected:
    // Awakened as creation from code does, under `parent` keeping its local values.
    RectTransform* MakeRect(const char* name, Transform* parent = nullptr)
    {
        RectTransform* rect = MakeTransform<RectTransform>(name, parent);
        rect->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return rect;
    }

    // A root whose rectangle is (-100, -50, 200, 100).
    RectTransform* MakeParent()
    {
        RectTransform* parent = MakeRect("Parent");
        EXPECT_TRUE(parent->SetSizeDelta(Vector2f(200, 100)));
        return parent;
    }

    static void ExpectRect(const Rectf& expected, const Rectf& actual)
    {
        EXPECT_EQ(std::vector<float>({actual.x, actual.y, actual.width, actual.height}),
                  std::vector<float>({expected.x, expected.y, expected.width, expected.height}));
    }

    TransformMessageListener* Listen(RectTransform& rect, const char* label)
    {
        return AddTestComponent<TransformMessageListener>(rect.GetGameObject(), label);
    }
};
} // namespace

TEST_F(RectTransformTest, ADefaultChildSitsAtTheCentreOfItsParent)
{
    RectTransform* parent = MakeParent();
    ExpectRect(Rectf(-100, -50, 200, 100), parent->GetRect());
    RectTransform* child = MakeRect("Child", parent);
    ExpectRect(Rectf(-50, -50, 100, 100), child->GetRect());
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(0, 0, 0));
}

TEST_F(RectTransformTest, StretchedAnchorsTakeTheParentsSizePlusTheSizeDelta)
{
    RectTransform* parent = MakeParent();
    RectTransform* child = MakeRect("Child", parent);
    EXPECT_TRUE(child->SetAnchorMin(Vector2f(0, 0)));
    EXPECT_TRUE(child->SetAnchorMax(Vector2f(1, 1)));
    EXPECT_TRUE(child->SetSizeDelta(Vector2f(0, 0)));
    ExpectRect(Rectf(-100, -50, 200, 100), child->GetRect());
    EXPECT_TRUE(child->SetSizeDelta(Vector2f(-20, -20)));
    ExpectRect(Rectf(-90, -40, 180, 80), child->GetRect());

    // With the pivot at the lower-left corner the transform sits at the lower anchor point.
    EXPECT_TRUE(child->SetPivot(Vector2f(0, 0)));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(-100, -50, 0));
    ExpectRect(Rectf(0, 0, 180, 80), child->GetRect());
}

TEST_F(RectTransformTest, AMovedTransformsAnchoredPositionIsCaughtUpWhenRead)
{
    RectTransform* parent = MakeParent();
    RectTransform* child = MakeRect("Child", parent);
    ASSERT_TRUE(child->SetAnchorMin(Vector2f(0, 0)));
    ASSERT_TRUE(child->SetAnchorMax(Vector2f(0, 0)));
    child->SetLocalPosition(Vector3f(-70, -20, 5));
    // The anchor reference point is the parent's lower-left corner (-100, -50).
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(30, 30));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(-70, -20, 5));

    // The same through the frame's catch-up for every moved rect transform.
    child->SetLocalPosition(Vector3f(-60, -20, 5));
    RectTransform::UpdateIfTransformDispatchIsDirty();
    EXPECT_EQ(child->GetAnchorMin(), Vector2f(0, 0));
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(40, 30));
}

TEST_F(RectTransformTest, SettingTheSameValueChangesNothingAndSendsNothing)
{
    RectTransform* rect = MakeRect("Rect");
    Listen(*rect, "rect");
    g_ComponentEvents.clear();
    EXPECT_TRUE(rect->SetSizeDelta(Vector2f(10, 10)));
    EXPECT_EQ(g_ComponentEvents, std::vector<std::string>{"rect OnRectTransformDimensionsChange"});
    g_ComponentEvents.clear();
    EXPECT_FALSE(rect->SetAnchoredPosition(Vector2f(0, 0)));
    EXPECT_FALSE(rect->SetSizeDelta(Vector2f(10, 10.000001f)));
    EXPECT_TRUE(g_ComponentEvents.empty());
}

TEST_F(RectTransformTest, AParentsNewSizeReachesItsDescendantsBeforeItsOwnMessage)
{
    RectTransform* parent = MakeParent();
    RectTransform* child = MakeRect("Child", parent);
    ASSERT_TRUE(child->SetAnchorMin(Vector2f(0, 0)));
    ASSERT_TRUE(child->SetAnchorMax(Vector2f(1, 1)));
    ASSERT_TRUE(child->SetSizeDelta(Vector2f(0, 0)));
    RectTransform* grandchild = MakeRect("Grandchild", child);
    ASSERT_TRUE(grandchild->SetAnchorMax(Vector2f(1, 0.5f)));
    RectTransform* fixed = MakeRect("Fixed", parent);
    Listen(*parent, "parent");
    Listen(*child, "child");
    Listen(*grandchild, "grandchild");
    Listen(*fixed, "fixed");
    g_ComponentEvents.clear();

    EXPECT_TRUE(parent->SetSizeDelta(Vector2f(400, 300)));
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"grandchild OnRectTransformDimensionsChange",
                                                           "child OnRectTransformDimensionsChange",
                                                           "parent OnRectTransformDimensionsChange"}));
    ExpectRect(Rectf(-200, -150, 400, 300), child->GetRect());
    // A fixed-size child keeps its rectangle; anchored at the centre it does not move either.
    ExpectRect(Rectf(-50, -50, 100, 100), fixed->GetRect());
}

TEST_F(RectTransformTest, APlainTransformParentIsAZeroRectangle)
{
    Transform* plain = MakeTransform("Plain");
    RectTransform* child = MakeRect("Child", plain);
    ASSERT_TRUE(child->SetAnchorMax(Vector2f(1, 1)));
    ExpectRect(Rectf(-50, -50, 100, 100), child->GetRect());
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(0, 0, 0));
}

TEST_F(RectTransformTest, ReparentingUnderAnotherRectangleFollowsIt)
{
    RectTransform* parent = MakeParent();
    RectTransform* child = MakeRect("Child");
    ASSERT_TRUE(child->SetAnchorMin(Vector2f(0, 0)));
    ASSERT_TRUE(child->SetAnchorMax(Vector2f(1, 1)));
    ASSERT_TRUE(child->SetSizeDelta(Vector2f(0, 0)));
    EXPECT_TRUE(child->SetParent(parent, kSetParentKeepLocal));
    ExpectRect(Rectf(-100, -50, 200, 100), child->GetRect());
}

TEST_F(RectTransformTest, WorldSpaceSetsTheSizeAndMovesThePivotThere)
{
    RectTransform* parent = MakeParent();
    parent->SetLocalScale(Vector3f(2, 2, 2));
    RectTransform* child = MakeRect("Child", parent);
    child->SetWorldSpace(Vector3f(10, 20, 0), Vector2f(50, 60), false);
    Vector3f position;
    Vector2f size;
    child->GetWorldSpace(position, size);
    ExpectVectorNear(Vector3f(10, 20, 0), position);
    EXPECT_EQ(size, Vector2f(50, 60));
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(5, 10));
}

TEST_F(RectTransformTest, DrivenValuesReadBackAsNone)
{
    RectTransform* rect = MakeRect("Rect");
    rect->SetDrivenByObject(rect);
    rect->SetDrivenProperties(7);
    EXPECT_EQ(rect->GetDrivenByObject(), nullptr);
    EXPECT_EQ(rect->GetDrivenProperties(), 0u);
}

TEST_F(RectTransformTest, RemovingTheComponentTellsTheTransformAndItsChildren)
{
    RectTransform* parent = MakeRect("Parent");
    RectTransform* child = MakeRect("Child", parent);
    Listen(*parent, "parent");
    Listen(*child, "child");
    g_ComponentEvents.clear();
    parent->Deactivate(kDeactivateComponentRemoval);
    EXPECT_EQ(g_ComponentEvents,
              (std::vector<std::string>{"parent OnRectTransformRemoved", "child OnRectTransformRemoved"}));
}

TEST_F(RectTransformTest, TheStreamedFormAddsTheFiveVectorsAfterTheTransformsFields)
{
    RectTransform* rect = MakeRect("Rect");
    ASSERT_TRUE(rect->SetAnchorMin(Vector2f(0, 0.25f)));
    ASSERT_TRUE(rect->SetSizeDelta(Vector2f(30, 40)));
    StreamBytes expected;
    expected.Float(0).Float(0).Float(0).Float(1);
    const Vector3f local = rect->GetLocalPosition();
    expected.Float(local.x).Float(local.y).Float(local.z).Float(1).Float(1).Float(1);
    for (float value : {0.0f, 0.25f, 0.5f, 0.5f, 0.0f, 0.0f, 30.0f, 40.0f, 0.5f, 0.5f})
        expected.Float(value);
    EXPECT_EQ(WriteObject(*rect, kTransferSkipHierarchy), expected.Take());

    RectTransform* copy = Make<RectTransform>();
    ReadObject(*copy, expected.Take(), kTransferSkipHierarchy);
    EXPECT_EQ(copy->GetAnchorMin(), Vector2f(0, 0.25f));
    EXPECT_EQ(copy->GetSizeDelta(), Vector2f(30, 40));
    EXPECT_EQ(copy->GetPivot(), Vector2f(0.5f, 0.5f));
}
