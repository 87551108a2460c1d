#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Math/AnimationCurveInbetween.h"
#include "Runtime/Math/Tests/AnimationCurveTestSupport.h"
#include "Runtime/Math/Tests/CurveEditingTestSupport.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
using Curve = AnimationCurveTpl<float>;
using Key = KeyframeTpl<float>;


Key WeightedKey(float time, float value, float inSlope, float outSlope, int mode, float inWeight, float outWeight)
{
    Key key = MakeKey(time, value, inSlope, outSlope);
    key.weightedMode = mode;
    key.inWeight = inWeight;
    key.outWeight = outWeight;
    return key;
}

// Splits every segment of `curve` at several inner times and checks the curve still evaluates as
// before everywhere, a little beyond its ends included.
template <typename T>
void ExpectSplitsPreserveValues(const AnimationCurveTpl<T>& original, float tolerance,
                                CurveEvaluation evaluation = CurveEvaluation::kEngine)
{
    const int n = original.GetKeyCount();
    for (int s = 0; s + 1 < n; ++s)
    {
        for (float u : {0.05f, 0.3f, 0.5f, 0.77f, 0.95f})
        {
            AnimationCurveTpl<T> split = original;
            const float t0 = original.GetKey(s).time;
            const float t = t0 + (original.GetKey(s + 1).time - t0) * u;
            const int index = AddInbetweenKey(split, t);
            ASSERT_EQ(index, s + 1) << "segment " << s << ", u " << u;
            EXPECT_EQ(split.GetKey(index).time, t);
            SCOPED_TRACE(testing::Message() << "segment " << s << ", u " << u);
            const auto range = original.GetRange();
            ExpectCurvesMatch(split, original, range.first - 0.5f, range.second + 0.5f, tolerance, 0.0f, 400,
                              evaluation);
            if (testing::Test::HasFailure())
                return;
        }
    }
}

TEST(AddInbetweenKey, PreservesEachKindOfSegment)
{
    struct Case
    {
        const char* name;
        Key lhs, rhs;
    };
    const Case cases[] = {
        {"hermite", MakeKey(0, 0, 0, 2), MakeKey(2, 1, -1, 0)},
        {"flat", MakeKey(0, 1, 5, 0), MakeKey(1, 1, 0, 5)},
        // The new key copies lhs's weights but not its incoming slope.
        {"bezier flat", WeightedKey(0, 1, 5, 0, kKeyframeWeightedBoth, 0.2f, 0.6f),
         WeightedKey(1, 1, 0, 5, kKeyframeWeightedBoth, 0.7f, 0.1f)},
        {"stepped hold", MakeKey(0, 0, 0, kInf), MakeKey(1, 3)},
        {"stepped take", MakeKey(0, 0, 0, 1), MakeKey(1, 3, -kInf, 0)},
        {"bezier out", WeightedKey(0, 0, 0, 0, kKeyframeWeightedOut, kThird, 0.9f), MakeKey(1, 1)},
        {"bezier in", MakeKey(0, 0, 0, 1), WeightedKey(1, 1, 2, 0, kKeyframeWeightedIn, 0.7f, kThird)},
        {"bezier both", WeightedKey(0, -1, 0, 3, kKeyframeWeightedBoth, 0.2f, 0.6f),
         WeightedKey(3, 2, -2, 0, kKeyframeWeightedBoth, 0.1f, 0.5f)},
        {"bezier stepped hold", WeightedKey(0, 0, 0, kInf, kKeyframeWeightedOut, kThird, 0.8f), MakeKey(1, 2)},
        {"bezier stepped take", WeightedKey(0, 0, 0, 1, kKeyframeWeightedOut, kThird, 0.8f), MakeKey(1, 2, -kInf, 0)},
        // Weight bits on the sides facing away from the segment leave it a Hermite segment.
        {"mixed sides", WeightedKey(0, 0, 0, 1, kKeyframeWeightedIn, 0.9f, 0.9f),
         WeightedKey(1, 1, 1, 0, kKeyframeWeightedOut, 0.9f, 0.9f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectSplitsPreserveValues(MakeCurve({c.lhs, c.rhs}), 1e-4f);
    }
}

// Random weights include time cubics the engine's single-precision solve evaluates only to about
// 1e-2, before and after the split alike: the shapes are compared in double precision.
TEST(AddInbetweenKey, PreservesRandomCurvesOfEveryValueType)
{
    MathRandom random(7);
    RandomCurveOptions options;
    options.stepped = true;
    const CurveEvaluation reference = CurveEvaluation::kReference;
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE(round);
        ExpectSplitsPreserveValues(RandomCurve<float>(random, options), 2e-5f, reference);
        ExpectSplitsPreserveValues(RandomCurve<Vector3f>(random, options), 2e-5f, reference);
        ExpectSplitsPreserveValues(RandomCurve<Quaternionf>(random, options), 2e-5f, reference);
    }
}

TEST(AddInbetweenKey, ManyKeysInTimeOrderWithASharedCache)
{
    MathRandom random(11);
    const Curve original = RandomCurve<float>(random, RandomCurveOptions());
    Curve split = original;
    Curve::Cache cache;
    const auto range = original.GetRange();
    int added = 0;
    for (float t = range.first + 0.013f; t < range.second; t += 0.0371f)
        added += AddInbetweenKey(split, t, &cache) >= 0 ? 1 : 0;
    EXPECT_EQ(split.GetKeyCount(), original.GetKeyCount() + added);
    EXPECT_GT(added, 50);
    ExpectCurvesMatch(split, original, range.first, range.second, 1e-4f, 0.0f, 400, CurveEvaluation::kReference);
}

TEST(AddInbetweenKey, CurvesWithoutSegmentsGetAFlatKey)
{
    Curve empty;
    EXPECT_EQ(AddInbetweenKey(empty, 2.0f), 0);
    ASSERT_EQ(empty.GetKeyCount(), 1);
    EXPECT_EQ(empty.GetKey(0), Key(2.0f, 0.0f));

    for (float time : {-1.0f, 3.0f})
    {
        Curve single = MakeCurve({MakeKey(1, 5, 2, 3)});
        Curve::Cache cache;
        cache.index = 7;
        const int index = AddInbetweenKey(single, time, &cache);
        EXPECT_EQ(index, time < 1.0f ? 0 : 1);
        ASSERT_EQ(single.GetKeyCount(), 2);
        EXPECT_EQ(single.GetKey(index), Key(time, 5.0f));
        EXPECT_EQ(cache.index, 0);
        EXPECT_EQ(cache.time, kInf);
    }

    Curve single = MakeCurve({MakeKey(1, 5)});
    EXPECT_EQ(AddInbetweenKey(single, 1.0f), -1);
    EXPECT_EQ(single.GetKeyCount(), 1);
}

TEST(AddInbetweenKey, RefusesTimesNearKeysAndNonFiniteTimes)
{
    // A weighted segment: a refused key must not rewrite its neighbours' weights either.
    const Curve original = MakeCurve({WeightedKey(0, 0, 0, 1, kKeyframeWeightedOut, kThird, 0.8f), MakeKey(1, 2)});
    for (float time : {0.000001f, 0.999999f, 1.0f, 0.0f, kNaN, kInf, -kInf})
    {
        Curve curve = original;
        EXPECT_EQ(AddInbetweenKey(curve, time), -1) << time;
        ASSERT_EQ(curve.GetKeyCount(), 2);
        EXPECT_EQ(curve.GetKey(0), original.GetKey(0)) << time;
        EXPECT_EQ(curve.GetKey(1), original.GetKey(1)) << time;
    }
    Curve empty;
    EXPECT_EQ(AddInbetweenKey(empty, kNaN), -1);
    EXPECT_EQ(empty.GetKeyCount(), 0);
}

TEST(AddInbetweenKey, OutsideTheKeysAddsFlatEndKeys)
{
    // Flat outer tangents, so that the curve holds its end values up to the new keys.
    const Curve original = MakeCurve({WeightedKey(0, 1, 0, 1, kKeyframeWeightedBoth, 0.5f, 0.5f), MakeKey(1, 2, 3, 0)});
    Curve curve = original;
    EXPECT_EQ(AddInbetweenKey(curve, -2.0f), 0);
    EXPECT_EQ(AddInbetweenKey(curve, 4.0f), 3);
    EXPECT_EQ(curve.GetKey(0), Key(-2.0f, 1.0f));
    EXPECT_EQ(curve.GetKey(3), Key(4.0f, 2.0f));
    // The neighbours of an outside key are left as they were.
    EXPECT_EQ(curve.GetKey(1), original.GetKey(0));
    EXPECT_EQ(curve.GetKey(2), original.GetKey(1));
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 2.0f);
}

TEST(AddInbetweenKey, LeavesTheCacheAsASearchHintOnly)
{
    const Curve curve = MakeCurve({MakeKey(0, 0, 1, 1), MakeKey(1, 1, 1, 1), MakeKey(2, 0, -1, -1)});
    Curve edited = curve;
    Curve::Cache cache;
    // The cache now holds segment 1 for [1, 2).
    EXPECT_NEAR(edited.Evaluate(1.5f, &cache), EvaluateFresh(curve, 1.5f), 1e-6f);
    // Refused (too close to key 0) after finding segment 0: the cache must not answer for segment
    // 0's times with segment 1's polynomial.
    EXPECT_EQ(AddInbetweenKey(edited, 0.000001f, &cache), -1);
    EXPECT_EQ(cache.index, 0);
    EXPECT_NEAR(edited.Evaluate(0.5f, &cache), EvaluateFresh(curve, 0.5f), 1e-6f);

    EXPECT_EQ(AddInbetweenKey(edited, 1.5f, &cache), 2);
    EXPECT_EQ(cache.index, 0);
    EXPECT_EQ(cache.time, kInf);
}

TEST(HermiteCalculateInbetweenKey, ValueAndDerivativeOfTheSegment)
{
    struct Case
    {
        const char* name;
        Key lhs, rhs;
        float time;
        float value, slope;
    };
    const Case cases[] = {
        // The smoothstep 3u^2 - 2u^3 and its derivative 6u - 6u^2.
        {"smoothstep middle", MakeKey(0, 0), MakeKey(1, 1), 0.5f, 0.5f, 1.5f},
        {"smoothstep quarter", MakeKey(0, 0), MakeKey(1, 1), 0.25f, 0.15625f, 1.125f},
        // Over two seconds the slope per second halves.
        {"stretched", MakeKey(0, 0), MakeKey(2, 1), 0.5f, 0.15625f, 0.5625f},
        {"line", MakeKey(0, 0, 1, 1), MakeKey(1, 1, 1, 1), 0.3f, 0.3f, 1.0f},
        {"flat", MakeKey(0, 4, 9, 0), MakeKey(1, 4, 0, 9), 0.3f, 4.0f, 0.0f},
        {"before", MakeKey(0, 1, 1, 1), MakeKey(1, 2, 1, 1), -0.5f, 1.0f, 0.0f},
        {"after", MakeKey(0, 1, 1, 1), MakeKey(1, 2, 1, 1), 1.5f, 2.0f, 0.0f},
        {"hold", MakeKey(0, 1, 0, kInf), MakeKey(1, 2, -kInf, 0), 0.5f, 1.0f, kInf},
        {"take", MakeKey(0, 1, 0, 3), MakeKey(1, 2, -kInf, 0), 0.5f, 2.0f, -kInf},
        {"tiny segment", MakeKey(0, 0, 1, 1), MakeKey(1e-7f, 1, 1, 1), 5e-8f, 0.5f, 5729578.0f},
        // A zero-length segment holds its left value.
        {"zero length", MakeKey(1, 3, 1, 1), MakeKey(1, 5, 1, 1), 1.0f, 3.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Key out;
        out.weightedMode = kKeyframeWeightedBoth;
        out.inWeight = 0.25f;
        HermiteCalculateInbetweenKey(c.lhs, c.rhs, c.time, out);
        EXPECT_EQ(out.time, c.time) << c.name;
        EXPECT_NEAR(out.value, c.value, 1e-6f) << c.name;
        EXPECT_EQ(out.inSlope, out.outSlope) << c.name;
        if (std::isinf(c.slope))
        {
            EXPECT_EQ(out.inSlope, c.slope) << c.name;
        }
        else
        {
            EXPECT_NEAR(out.inSlope, c.slope, std::fabs(c.slope) * 1e-5f + 1e-6f) << c.name;
        }
    }

    // A computed key keeps the caller's weights; a flat one is the plain flat key.
    Key out;
    out.weightedMode = kKeyframeWeightedBoth;
    out.inWeight = 0.25f;
    HermiteCalculateInbetweenKey(MakeKey(0, 0), MakeKey(1, 1), 0.5f, out);
    EXPECT_EQ(out.weightedMode, kKeyframeWeightedBoth);
    EXPECT_EQ(out.inWeight, 0.25f);
    HermiteCalculateInbetweenKey(MakeKey(0, 2), MakeKey(1, 2), 0.5f, out);
    EXPECT_EQ(out, Key(0.5f, 2.0f));
}

TEST(BezierCalculateInbetweenKey, RewritesTheFacingWeightsOfBothNeighbours)
{
    const Key lhs = MakeKey(0, 0, 0, 0);
    const Key rhs = WeightedKey(1, 1, 0, 0, kKeyframeWeightedBoth, 0.6f, 0.2f);
    Key out, newLhs, newRhs;
    BezierCalculateInbetweenKey(lhs, rhs, 0.5f, out, newLhs, newRhs);
    EXPECT_EQ(out.time, 0.5f);
    EXPECT_EQ(out.weightedMode, kKeyframeWeightedBoth);
    EXPECT_NEAR(out.value, Curve::InterpolateKeyframe(lhs, rhs, 0.5f), 1e-6f);
    // lhs gains the out bit; slopes and the weights facing away stay.
    EXPECT_EQ(newLhs.weightedMode, kKeyframeWeightedOut);
    EXPECT_EQ(newRhs.weightedMode, kKeyframeWeightedBoth);
    EXPECT_NE(newLhs.outWeight, kThird);
    EXPECT_NE(newRhs.inWeight, 0.6f);
    EXPECT_EQ(newLhs.inWeight, lhs.inWeight);
    EXPECT_EQ(newRhs.outWeight, rhs.outWeight);
    EXPECT_EQ(newLhs.outSlope, lhs.outSlope);
    EXPECT_EQ(newRhs.inSlope, rhs.inSlope);
    for (float w : {out.inWeight, out.outWeight, newLhs.outWeight, newRhs.inWeight})
    {
        EXPECT_GT(w, 0.0f);
        EXPECT_LT(w, 1.0f);
    }

    // Flat: a copy of lhs moved in time, flat on both sides; outside: a flat end key. Neighbours
    // stay as they were.
    const Key flatLhs = WeightedKey(0, 3, 1, 0, kKeyframeWeightedOut, 0.5f, 0.7f);
    const Key flatRhs = MakeKey(1, 3);
    BezierCalculateInbetweenKey(flatLhs, flatRhs, 0.4f, out, newLhs, newRhs);
    Key moved = flatLhs;
    moved.time = 0.4f;
    moved.inSlope = 0.0f;
    EXPECT_EQ(out, moved);
    EXPECT_EQ(newLhs, flatLhs);
    EXPECT_EQ(newRhs, flatRhs);
    BezierCalculateInbetweenKey(lhs, rhs, 1.5f, out, newLhs, newRhs);
    EXPECT_EQ(out, Key(1.5f, 1.0f));
    EXPECT_EQ(newLhs, lhs);
    EXPECT_EQ(newRhs, rhs);
}

TEST(BezierSplit, VectorComponentsSplitWithTheirOwnWeights)
{
    KeyframeTpl<Vector3f> lhs(0, Vector3f(0, 1, 2));
    KeyframeTpl<Vector3f> rhs(2, Vector3f(1, -1, 2.5f));
    lhs.weightedMode = kKeyframeWeightedOut;
    lhs.outWeight = Vector3f(0.9f, 0.1f, kThird);
    lhs.outSlope = Vector3f(1, 0, -1);
    KeyframeTpl<Vector3f> out;
    Vector3f left, right;
    BezierSplit(lhs, rhs, 0.5f, out, left, right);
    EXPECT_EQ(out.weightedMode, kKeyframeWeightedBoth);
    const Vector3f expected = AnimationCurveTpl<Vector3f>::InterpolateKeyframe(lhs, rhs, 0.5f);
    ExpectVectorNear(out.value, expected, 1e-5f);
    EXPECT_NE(left.x, left.y);
}
} // namespace
