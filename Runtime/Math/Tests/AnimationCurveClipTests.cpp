#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Math/AnimationCurveClip.h"
#include "Runtime/Math/Tests/AnimationCurveTestSupport.h"
#include "Runtime/Math/Tests/CurveEditingTestSupport.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
using Curve = AnimationCurveTpl<float>;
using Key = KeyframeTpl<float>;


Curve HermiteCurve()
{
    return MakeCurve(
        {MakeKey(0, 0, 0, 1), MakeKey(1, 2, 1, -1), MakeKey(2, -1, 0, 0), MakeKey(3, 1, 2, 2), MakeKey(4, 0)});
}

Curve BezierCurve()
{
    return MakeCurve({Weighted(MakeKey(0, 0, 0, 1), kKeyframeWeightedOut, 0.3f, 0.8f),
                      Weighted(MakeKey(1, 2, 1, -1), kKeyframeWeightedBoth, 0.1f, 0.6f), MakeKey(2, -1, 0, 0),
                      Weighted(MakeKey(3, 1, 2, 2), kKeyframeWeightedIn, 0.9f, 0.2f), MakeKey(4, 0)});
}

Curve SteppedCurve()
{
    return MakeCurve({MakeKey(0, 0, 0, kInf), MakeKey(1, 2, 1, -1), MakeKey(2, -1, -kInf, 0),
                      Weighted(MakeKey(3, 1, 2, kInf), kKeyframeWeightedOut, 0.3f, 0.7f), MakeKey(4, 0)});
}

// Every value the source has between the clamped cut points, the clipped curve has start earlier.
template <typename T>
void ExpectClipMatchesSource(const AnimationCurveTpl<T>& src, float start, float end, float tolerance)
{
    AnimationCurveTpl<T> dst;
    ASSERT_TRUE(ClipAnimationCurve(src, dst, start, end));
    const auto range = src.GetRange();
    const float from = std::max(start, range.first);
    const float to = std::min(end, range.second);
    // 397 steps keep the sample times off the keys, where stepped segments jump.
    ExpectCurvesMatch(src, dst, from - start, to - start, tolerance, start, 397);
}

TEST(ClipAnimationCurve, ClippedCurveEvaluatesLikeTheSourceShiftedByStart)
{
    struct Cut
    {
        float start, end;
    };
    const Cut cuts[] = {
        {0.5f, 3.5f},       // between keys
        {1.0f, 3.0f},       // on keys
        {1.0005f, 2.9995f}, // closer than 0.001 to keys: the keys are kept, not split
        {-1.0f, 2.5f},      // from before the first key
        {1.5f, 10.0f},      // to after the last key
        {1.2f, 1.8f},       // inside one segment
        {0.0f, 4.0f},       // all of it
    };
    const struct
    {
        const char* name;
        Curve curve;
    } curves[] = {{"hermite", HermiteCurve()}, {"bezier", BezierCurve()}, {"stepped", SteppedCurve()}};
    for (const auto& c : curves)
    {
        for (const Cut& cut : cuts)
        {
            SCOPED_TRACE(testing::Message() << c.name << " [" << cut.start << ", " << cut.end << "]");
            ExpectClipMatchesSource(c.curve, cut.start, cut.end, 1e-4f);
        }
    }

    MathRandom random(3);
    const auto vectors = RandomCurve<Vector3f>(random, RandomCurveOptions());
    const auto rotations = RandomCurve<Quaternionf>(random, RandomCurveOptions());
    ExpectClipMatchesSource(vectors, 0.71f, vectors.GetRange().second - 0.6f, 2e-4f);
    ExpectClipMatchesSource(rotations, 0.33f, rotations.GetRange().second - 0.05f, 2e-4f);
}

TEST(ClipAnimationCurve, CopiesOnlyTheKeysInTheRange)
{
    const Curve src = HermiteCurve();
    Curve dst;
    ASSERT_TRUE(ClipAnimationCurve(src, dst, 1.0f, 3.0f));
    ASSERT_EQ(dst.GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        Key expected = src.GetKey(i + 1);
        expected.time -= 1.0f;
        EXPECT_EQ(dst.GetKey(i), expected);
    }

    // Within 0.001 of a key the key itself is kept.
    ASSERT_TRUE(ClipAnimationCurve(src, dst, 1.0005f, 2.9995f));
    ASSERT_EQ(dst.GetKeyCount(), 3);
    EXPECT_NEAR(dst.GetKey(0).time, -0.0005f, 1e-7f);
    EXPECT_EQ(dst.GetKey(0).value, src.GetKey(1).value);

    // Cut between keys: new end keys at the cut points.
    ASSERT_TRUE(ClipAnimationCurve(src, dst, 0.5f, 3.5f));
    ASSERT_EQ(dst.GetKeyCount(), 5);
    EXPECT_FLOAT_EQ(dst.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(dst.GetKey(4).time, 3.0f);
}

TEST(ClipAnimationCurve, StartBeforeTheFirstKeyShiftsByTheRequestedStart)
{
    const Curve src = MakeCurve({MakeKey(1, 1), MakeKey(3, 2)});
    Curve dst;
    ASSERT_TRUE(ClipAnimationCurve(src, dst, 0.0f, 5.0f));
    ASSERT_EQ(dst.GetKeyCount(), 2);
    EXPECT_EQ(dst.GetKey(0).time, 1.0f);
    EXPECT_EQ(dst.GetKey(1).time, 3.0f);
    // An infinite end means up to the last key.
    ASSERT_TRUE(ClipAnimationCurve(src, dst, 2.0f, kInf));
    EXPECT_EQ(dst.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(dst.GetKey(1).time, 1.0f);
}

TEST(ClipAnimationCurve, RefusesRangesItCannotClipAndLeavesDstAlone)
{
    struct Case
    {
        const char* name;
        Curve src;
        float start, end;
    };
    const Case cases[] = {
        {"empty source", Curve(), 0.0f, 1.0f},
        {"one key", MakeCurve({MakeKey(1, 1)}), 0.0f, 2.0f},
        {"infinite last key", MakeCurve({MakeKey(0, 0), MakeKey(kInf, 1)}), 0.0f, 1.0f},
        {"shorter than 1 ms", HermiteCurve(), 1.0f, 1.0009f},
        {"short after clamping", HermiteCurve(), 3.9995f, 9.0f},
        {"start after end", HermiteCurve(), 3.0f, 1.0f},
        {"both before the keys", HermiteCurve(), -3.0f, -1.0f},
        {"NaN start", HermiteCurve(), kNaN, 2.0f},
        {"NaN end", HermiteCurve(), 1.0f, kNaN},
        {"infinite start", HermiteCurve(), -kInf, 2.0f},
    };
    for (const Case& c : cases)
    {
        Curve dst = MakeCurve({MakeKey(7, 7)});
        EXPECT_FALSE(ClipAnimationCurve(c.src, dst, c.start, c.end)) << c.name;
        ASSERT_EQ(dst.GetKeyCount(), 1) << c.name;
        EXPECT_EQ(dst.GetKey(0), MakeKey(7, 7)) << c.name;
    }
}

TEST(ClipAnimationCurve, DropsNonFiniteKeysAndKeepsTheDestinationsModes)
{
    Curve src = HermiteCurve();
    src.GetKey(2).value = kNaN;
    Curve dst;
    dst.SetPreInfinity(kWrapModeLoop);
    dst.SetPostInfinity(kWrapModePingPong);
    dst.SetRotationOrder(1);
    ASSERT_TRUE(ClipAnimationCurve(src, dst, 0.5f, 3.0f));
    for (const Key& key : dst.GetKeys())
        EXPECT_TRUE(std::isfinite(key.value)) << key.time;
    EXPECT_EQ(dst.GetKeyCount(), 3);
    EXPECT_EQ(dst.GetPreInfinity(), kWrapModeLoop);
    EXPECT_EQ(dst.GetPostInfinity(), kWrapModePingPong);
    EXPECT_EQ(dst.GetRotationOrder(), 1);

    // With only one finite key left in the range there is no segment to split.
    Curve sparse = MakeCurve({MakeKey(0, 0), MakeKey(1, kNaN), MakeKey(2, kNaN), MakeKey(3, 1)});
    EXPECT_TRUE(ClipAnimationCurve(sparse, dst, 0.5f, 1.5f));
    EXPECT_EQ(dst.GetKeyCount(), 1);
}

TEST(ClipAnimationCurve, ClipsACurveIntoItself)
{
    Curve curve = HermiteCurve();
    const Curve original = curve;
    ASSERT_TRUE(ClipAnimationCurve(curve, curve, 0.5f, 3.5f));
    ExpectCurvesMatch(original, curve, 0.0f, 3.0f, 1e-4f, 0.5f);
}
} // namespace
