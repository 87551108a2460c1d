// The cursors: one cursor per texture, replaced when its hot spot changes, the default cursor from
// the player settings and the default made current again by a null texture.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/Cursor.h"

namespace
{
using CursorTest = CoreClassesTest;

struct ExpectedCursor
{
    int32_t textureInstanceID;
    Vector2f hotSpot;
};

void ExpectCursor(const Cursors::OxlenCursor<int>& cursor, const ExpectedCursor& expected, const char* what)
{
    EXPECT_EQ(cursor.platformHandle, 0) << what;
    EXPECT_EQ(cursor.textureInstanceID, expected.textureInstanceID) << what;
    EXPECT_EQ(cursor.hotSpot.x, expected.hotSpot.x) << what;
    EXPECT_EQ(cursor.hotSpot.y, expected.hotSpot.y) << what;
}

TEST_F(CursorTest, EachTextureKeepsOneCursorAndANullTextureRestoresTheDefault)
{
    Texture2D* fallback = Make<Texture2D>();
    Texture2D* arrow = Make<Texture2D>();
    Texture2D* hand = Make<Texture2D>();
    ASSERT_NE(arrow->GetTextureID().m_ID, hand->GetTextureID().m_ID);

    Cursors::InitializeCursors(nullptr, Vector2f(9, 9));
    Cursors::InitializeCursors(fallback, Vector2f(1, 2));
    EXPECT_TRUE(Cursors::IsInitialized());
    ExpectCursor(Cursors::GetDefaultCursor(), {fallback->GetInstanceID(), Vector2f(1, 2)}, "default");
    ExpectCursor(Cursors::GetCurrentCursor(), {fallback->GetInstanceID(), Vector2f(1, 2)}, "current");

    const size_t before = Cursors::GetCursorCount();
    const struct
    {
        Texture2D* texture;
        Vector2f hotSpot;
        size_t added;
        ExpectedCursor current;
    } steps[] = {
        {arrow, Vector2f(3, 4), 1, {arrow->GetInstanceID(), Vector2f(3, 4)}},
        {arrow, Vector2f(3.0000005f, 4), 1, {arrow->GetInstanceID(), Vector2f(3, 4)}},
        {arrow, Vector2f(5, 6), 1, {arrow->GetInstanceID(), Vector2f(5, 6)}},
        {hand, Vector2f(0, 0), 2, {hand->GetInstanceID(), Vector2f(0, 0)}},
        {nullptr, Vector2f(7, 7), 2, {fallback->GetInstanceID(), Vector2f(1, 2)}},
        {arrow, Vector2f(5, 6), 2, {arrow->GetInstanceID(), Vector2f(5, 6)}},
    };
    for (const auto& step : steps)
    {
        Cursors::SetCursor(step.texture, step.hotSpot, kCursorModeForceSoftware);
        EXPECT_EQ(Cursors::GetCursorCount() - before, step.added);
        ExpectCursor(Cursors::GetCurrentCursor(), step.current, "after a step");
    }
    ExpectCursor(Cursors::GetDefaultCursor(), {fallback->GetInstanceID(), Vector2f(1, 2)}, "the default stays");
}
} // namespace
