#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Math/AnimationCurveCombine.h"
#include "Runtime/Math/Tests/AnimationCurveTestSupport.h"
#include "Runtime/Math/Tests/CurveEditingTestSupport.h"
#include "Runtime/Math/Tests/MathTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using Curve = AnimationCurveTpl<float>;
using Key = KeyframeTpl<float>;


// Component `component` of `combined` evaluates like `source` over [from, to].
template <typename T>
void ExpectComponentFollows(const AnimationCurveTpl<T>& combined, int component, const Curve& source, float from,
                            float to, float tolerance, CurveEvaluation evaluation = CurveEvaluation::kEngine)
{
    for (int i = 0; i <= 397; ++i)
    {
        const float t = from + (to - from) * static_cast<float>(i) / 397.0f;
        const float actual = CurveValue<T>::Get(evaluation == CurveEvaluation::kEngine ? EvaluateFresh(combined, t)
                                                                                       : ReferenceEvaluate(combined, t),
                                                component);
        const float expected =
            evaluation == CurveEvaluation::kEngine ? EvaluateFresh(source, t) : ReferenceEvaluate(source, t);
        ASSERT_NEAR(actual, expected, tolerance) << "component " << component << ", t = " << t;
    }
}

TEST(CombineCurve, EachComponentFollowsItsSourceCurve)
{
    // Misaligned keys of every kind: Hermite, Bezier, stepped, a single constant key.
    const Curve x = MakeCurve({MakeKey(0, 0, 0, 2), MakeKey(1.3f, 1, -1, 1), MakeKey(2.5f, -1)});
    const Curve y = MakeCurve({Weighted(MakeKey(0.4f, 2, 0, 3), kKeyframeWeightedOut, kThird, 0.8f),
                               Weighted(MakeKey(1.3f, 0, 1, -2), kKeyframeWeightedBoth, 0.2f, 0.6f), MakeKey(3, 1)});
    const Curve z = MakeCurve({MakeKey(-0.5f, 1, 0, kInf), MakeKey(0.7f, -1, 0, 0), MakeKey(2, 2, -kInf, 0)});
    const Curve w = MakeCurve({MakeKey(1, 0.25f)});
    const Curve* vectorSources[] = {&x, &y, &z};

    AnimationCurveTpl<Vector3f> vectors;
    for (int c = 0; c < 3; ++c)
        ASSERT_TRUE(CombineCurve(*vectorSources[c], c, vectors, Vector3f(9, 9, 9)));
    for (int c = 0; c < 3; ++c)
        ExpectComponentFollows(vectors, c, *vectorSources[c], -1.0f, 3.5f, 2e-4f);

    // Quaternion curves step as a whole, so their sources here have no steps.
    const Curve* rotationSources[] = {&x, &y, &x, &w};
    AnimationCurveTpl<Quaternionf> rotations;
    for (int c = 0; c < 4; ++c)
        ASSERT_TRUE(CombineCurve(*rotationSources[c], c, rotations, Quaternionf(0, 0, 0, 1)));
    for (int c = 0; c < 4; ++c)
        ExpectComponentFollows(rotations, c, *rotationSources[c], -1.0f, 3.5f, 2e-4f);
}

// Random weights: compared in double precision, as for the in-between key tests.
TEST(CombineCurve, RandomSourcesCombineIntoEveryComponent)
{
    MathRandom random(5);
    RandomCurveOptions options;
    options.stepped = true;
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        Curve sources[3];
        AnimationCurveTpl<Vector3f> combined;
        for (int c = 0; c < 3; ++c)
        {
            options.keys = 3 + 2 * c;
            sources[c] = RandomCurve<float>(random, options, random.Range(-1.0f, 1.0f));
            ASSERT_TRUE(CombineCurve(sources[c], c, combined, Vector3f::zero));
        }
        for (int c = 0; c < 3; ++c)
            ExpectComponentFollows(combined, c, sources[c], -2.0f, 8.0f, 1e-4f, CurveEvaluation::kReference);
    }
}

TEST(CombineCurve, MergedKeysCarryTheUnionOfTheWeightBits)
{
    // Both sources have keys at 0 and 1; only some sides are weighted.
    const Curve x = MakeCurve({Weighted(MakeKey(0, 0, 0, 1), kKeyframeWeightedOut, kThird, 0.9f), MakeKey(1, 1)});
    // An unweighted side may store any weight: the merged key must still use 1/3 for it.
    const Curve y = MakeCurve({Weighted(MakeKey(0, 1, 0, -1), kKeyframeWeightedNone, 0.7f, 0.7f),
                               Weighted(MakeKey(1, 0), kKeyframeWeightedIn, 0.2f, kThird)});
    AnimationCurveTpl<Vector3f> combined;
    ASSERT_TRUE(CombineCurve(x, 0, combined, Vector3f(5, 5, 5)));
    ASSERT_TRUE(CombineCurve(y, 1, combined, Vector3f(5, 5, 5)));
    ASSERT_EQ(combined.GetKeyCount(), 2);
    const KeyframeTpl<Vector3f>& first = combined.GetKey(0);
    const KeyframeTpl<Vector3f>& last = combined.GetKey(1);
    EXPECT_EQ(first.weightedMode, kKeyframeWeightedOut);
    EXPECT_EQ(last.weightedMode, kKeyframeWeightedIn);
    EXPECT_EQ(first.outWeight, Vector3f(0.9f, kThird, kThird));
    EXPECT_EQ(last.inWeight, Vector3f(kThird, 0.2f, kThird));
    ExpectComponentFollows(combined, 0, x, 0.0f, 1.0f, 1e-4f);
    ExpectComponentFollows(combined, 1, y, 0.0f, 1.0f, 1e-4f);
    for (float t : {0.2f, 0.5f, 0.9f})
        EXPECT_FLOAT_EQ(EvaluateFresh(combined, t).z, 5.0f);
}

TEST(CombineCurve, FirstComponentSetsTheInfinityModesAndAnEmptyDestinationTheRotationOrder)
{
    Curve x = MakeCurve({MakeKey(0, 0), MakeKey(1, 1)});
    x.SetPreInfinity(kWrapModeLoop);
    x.SetPostInfinity(kWrapModePingPong);
    x.SetRotationOrder(2);
    Curve y = x;
    y.SetPreInfinity(kWrapModeDefault);
    AnimationCurveTpl<Vector3f> combined;
    ASSERT_TRUE(CombineCurve(x, 0, combined, Vector3f::zero));
    EXPECT_EQ(combined.GetPreInfinity(), kWrapModeLoop);
    EXPECT_EQ(combined.GetPostInfinity(), kWrapModePingPong);
    EXPECT_EQ(combined.GetRotationOrder(), 2);
    ASSERT_TRUE(CombineCurve(y, 1, combined, Vector3f::zero));
    EXPECT_EQ(combined.GetPreInfinity(), kWrapModeLoop);

    y.SetPreInfinity(kWrapModeDefault);
    ASSERT_TRUE(CombineCurve(y, 0, combined, Vector3f::zero));
    EXPECT_EQ(combined.GetPreInfinity(), kWrapModeDefault);
}

TEST(CombineCurve, SourcesWithoutSegmentsSetTheComponentFlat)
{
    AnimationCurveTpl<Vector3f> combined;
    const Curve x = MakeCurve({MakeKey(0, 0, 1, 1), MakeKey(2, 2, 1, 1)});
    ASSERT_TRUE(CombineCurve(x, 0, combined, Vector3f(1, 2, 3)));
    ASSERT_TRUE(CombineCurve(MakeCurve({MakeKey(5, 4, 3, 3)}), 1, combined, Vector3f::zero));
    ASSERT_TRUE(CombineCurve(Curve(), 2, combined, Vector3f::zero));
    for (const KeyframeTpl<Vector3f>& key : combined.GetKeys())
    {
        EXPECT_EQ(key.value.y, 4.0f);
        EXPECT_EQ(key.value.z, 0.0f);
        EXPECT_EQ(key.inSlope.y, 0.0f);
        EXPECT_EQ(key.outSlope.z, 0.0f);
    }
    // The single key's time became a key of the destination, holding component 0's end value.
    ASSERT_EQ(combined.GetKeyCount(), 3);
    EXPECT_EQ(combined.GetKey(2).time, 5.0f);
    ExpectComponentFollows(combined, 0, x, -1.0f, 6.0f, 1e-5f);
}

TEST(CombineCurve, SingleKeyDestinationGrowsByCopiesOfItsKey)
{
    AnimationCurveTpl<Vector3f> combined;
    ASSERT_TRUE(CombineCurve(MakeCurve({MakeKey(1, 3)}), 0, combined, Vector3f(0, 7, 0)));
    const Curve y = MakeCurve({MakeKey(0, 0, 1, 1), MakeKey(1, 1, 1, 1), MakeKey(2, 0, -1, -1)});
    ASSERT_TRUE(CombineCurve(y, 1, combined, Vector3f::zero));
    ASSERT_EQ(combined.GetKeyCount(), 3);
    ExpectComponentFollows(combined, 1, y, -1.0f, 3.0f, 1e-5f);
    for (float t : {-1.0f, 0.5f, 1.7f})
        EXPECT_FLOAT_EQ(EvaluateFresh(combined, t).x, 3.0f) << t;
}

TEST(CombineCurve, RefusesAComponentTheValueDoesNotHave)
{
    AnimationCurveTpl<Vector3f> vectors;
    AnimationCurveTpl<Quaternionf> rotations;
    const Curve x = MakeCurve({MakeKey(0, 0), MakeKey(1, 1)});
    LogCapture log;
    log.Expect(LogType_Error, "CombineCurve: component 3 is out of range [0, 3)");
    log.Expect(LogType_Error, "CombineCurve: component -1 is out of range [0, 4)");
    EXPECT_FALSE(CombineCurve(x, 3, vectors, Vector3f::zero));
    EXPECT_FALSE(CombineCurve(x, -1, rotations, Quaternionf(0, 0, 0, 1)));
    EXPECT_EQ(vectors.GetKeyCount(), 0);
    EXPECT_EQ(rotations.GetKeyCount(), 0);
    ASSERT_TRUE(CombineCurve(x, 3, rotations, Quaternionf(0, 0, 0, 1)));
    EXPECT_EQ(rotations.GetKey(1).value, Quaternionf(0, 0, 0, 1));
}
} // namespace
