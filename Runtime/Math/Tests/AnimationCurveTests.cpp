#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/AnimationCurveInterpolation.h"
#include "Runtime/Math/Tests/AnimationCurveTestSupport.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
using Curve = AnimationCurveTpl<float>;
using Key = KeyframeTpl<float>;


uint32_t Bits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// Evaluates with a new cache each time, so nothing cached earlier can answer.
float EvaluateFresh(const Curve& curve, float time)
{
    Curve::Cache cache;
    return curve.Evaluate(time, &cache);
}

// Keys (0, 0) and (1, 1) with flat tangents: a smoothstep, so values before and after the middle
// differ and wrapping mistakes show.
Curve SmoothStep()
{
    return MakeCurve({MakeKey(0, 0), MakeKey(1, 1)});
}

TEST(Keyframe, DefaultsToFlatUnweightedZero)
{
    const KeyframeTpl<Quaternionf> q;
    EXPECT_EQ(q.time, 0.0f);
    EXPECT_EQ(q.value, Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(q.inSlope, Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(q.outSlope, Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(q.weightedMode, 0);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(Bits(CurveValue<Quaternionf>::Get(q.inWeight, c)), 0x3EAAAAABu);
        EXPECT_EQ(Bits(CurveValue<Quaternionf>::Get(q.outWeight, c)), 0x3EAAAAABu);
    }
    const KeyframeTpl<Vector3f> v(2.5f, Vector3f(1, 2, 3));
    EXPECT_EQ(v.time, 2.5f);
    EXPECT_EQ(v.value, Vector3f(1, 2, 3));
    EXPECT_EQ(v.inSlope, Vector3f::zero);
    EXPECT_EQ(v.outWeight, Vector3f(1.0f / 3, 1.0f / 3, 1.0f / 3));
}

TEST(Keyframe, EqualityComparesEveryFieldExactly)
{
    const Key a = MakeKey(1, 2, 3, 4);
    Key b = a;
    EXPECT_TRUE(a == b);
    b.outWeight = 0.5f;
    EXPECT_FALSE(a == b);
    b = a;
    b.weightedMode = kKeyframeWeightedIn;
    EXPECT_FALSE(a == b);
    const Key withNaN = MakeKey(1, kNaN);
    EXPECT_FALSE(withNaN == withNaN);
}

TEST(AnimationCurve, StartsEmptyAndClamped)
{
    Curve curve;
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(curve.GetPreInfinity(), kWrapModeClampForever);
    EXPECT_EQ(curve.GetPostInfinity(), kWrapModeClampForever);
    EXPECT_EQ(curve.GetRotationOrder(), 4);
    EXPECT_EQ(curve.GetKeys().get_memory_label().identifier, kMemDynamicArrayId);
    const AnimationCurveTpl<Vector3f> labelled(kMemAnimation);
    EXPECT_EQ(labelled.GetKeys().get_memory_label().identifier, kMemAnimationId);

    const Curve::Cache cache;
    EXPECT_EQ(cache.index, 0);
    EXPECT_EQ(cache.time, kInf);
    EXPECT_EQ(cache.timeEnd, 0.0f);
}

TEST(AnimationCurve, WrapModesMapToInfinityCodesAndBack)
{
    struct Case
    {
        int set;
        WrapMode readBack;
    };
    const Case cases[] = {
        {0, kWrapModeDefault},  {1, kWrapModeClampForever}, {2, kWrapModeLoop},          {3, kWrapModeClampForever},
        {4, kWrapModePingPong}, {8, kWrapModeClampForever}, {-1, kWrapModeClampForever}, {5, kWrapModeClampForever},
    };
    for (const Case& c : cases)
    {
        Curve curve;
        curve.SetPreInfinity(static_cast<WrapMode>(c.set));
        curve.SetPostInfinity(static_cast<WrapMode>(c.set));
        EXPECT_EQ(curve.GetPreInfinity(), c.readBack) << c.set;
        EXPECT_EQ(curve.GetPostInfinity(), c.readBack) << c.set;
    }
}

TEST(AnimationCurve, HermiteSegments)
{
    EXPECT_FLOAT_EQ(SmoothStep().Evaluate(0.5f), 0.5f);
    EXPECT_NEAR(SmoothStep().Evaluate(0.25f), 0.15625f, 1e-6f);

    const Curve line = MakeCurve({MakeKey(0, 0, 1, 1), MakeKey(1, 1, 1, 1)});
    for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f})
    {
        EXPECT_NEAR(line.Evaluate(t), t, 1e-6f);
        EXPECT_NEAR(Curve::InterpolateKeyframe(line.GetKey(0), line.GetKey(1), t), t, 1e-6f);
    }
}

TEST(AnimationCurve, InfiniteSlopesMakeSteppedSegments)
{
    // key 0 holds until key 1 starts the next segment.
    const Curve hold = MakeCurve({MakeKey(0, 0, 0, kInf), MakeKey(1, 1), MakeKey(2, 3)});
    // key 1's incoming -infinity takes its value over the whole segment.
    const Curve jump = MakeCurve({MakeKey(0, 0), MakeKey(1, 1, -kInf, 0)});
    for (float t : {0.0f, 0.25f, 0.999f})
    {
        EXPECT_EQ(hold.Evaluate(t), 0.0f) << t;
        EXPECT_EQ(EvaluateFresh(hold, t), 0.0f) << t;
        EXPECT_EQ(Curve::InterpolateKeyframe(hold.GetKey(0), hold.GetKey(1), t), 0.0f) << t;
        EXPECT_EQ(jump.Evaluate(t), 1.0f) << t;
        EXPECT_EQ(Curve::InterpolateKeyframe(jump.GetKey(0), jump.GetKey(1), t), 1.0f) << t;
    }
    EXPECT_EQ(hold.Evaluate(1.0f), 1.0f);
    EXPECT_NEAR(hold.Evaluate(1.5f), 2.0f, 1e-6f);
}

TEST(AnimationCurve, VectorCurvesStepPerComponentAndQuaternionCurvesAsAWhole)
{
    KeyframeTpl<Vector3f> v0(0, Vector3f(0, 0, 0));
    KeyframeTpl<Vector3f> v1(1, Vector3f(1, 1, 1));
    v0.outSlope = Vector3f(kInf, 0, 0);
    v1.inSlope = Vector3f(0, 0, -kInf);
    const auto vectors = MakeCurve<Vector3f>({v0, v1});
    ExpectVectorNear(vectors.Evaluate(0.5f), Vector3f(0, 0.5f, 1), 1e-6f);
    AnimationCurveTpl<Vector3f>::Cache vectorCache;
    ExpectVectorNear(vectors.Evaluate(0.5f, &vectorCache), Vector3f(0, 0.5f, 1), 1e-6f);
    ExpectVectorNear(AnimationCurveTpl<Vector3f>::InterpolateKeyframe(v0, v1, 0.5f), Vector3f(0, 0.5f, 1), 1e-6f);

    KeyframeTpl<Quaternionf> q0(0, Quaternionf(0, 0, 0, 1));
    KeyframeTpl<Quaternionf> q1(1, Quaternionf(1, 1, 1, 0));
    for (const auto& step : {std::pair<int, float>(1, kInf), std::pair<int, float>(3, -kInf)})
    {
        KeyframeTpl<Quaternionf> left = q0;
        CurveValue<Quaternionf>::Get(left.outSlope, step.first) = step.second;
        const Quaternionf expected = step.second > 0 ? q0.value : q1.value;
        const auto rotations = MakeCurve<Quaternionf>({left, q1});
        EXPECT_EQ(rotations.Evaluate(0.5f), expected);
        EXPECT_EQ(AnimationCurveTpl<Quaternionf>::InterpolateKeyframe(left, q1, 0.5f), expected);
    }
    // +infinity anywhere wins over -infinity elsewhere.
    KeyframeTpl<Quaternionf> left = q0;
    KeyframeTpl<Quaternionf> right = q1;
    left.outSlope = Quaternionf(-kInf, 0, 0, 0);
    right.inSlope = Quaternionf(0, 0, kInf, 0);
    EXPECT_EQ(MakeCurve<Quaternionf>({left, right}).Evaluate(0.5f), q0.value);
    // Not normalised: the plain component-wise blend.
    const auto smooth = MakeCurve<Quaternionf>({q0, q1});
    EXPECT_EQ(smooth.Evaluate(0.5f), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(AnimationCurve, WeightedSegments)
{
    struct Case
    {
        int leftMode;
        float leftOutWeight;
        int rightMode;
        float rightInWeight;
        float time;
        float expected;
    };
    const float third = 1.0f / 3.0f;
    const Case cases[] = {
        {kKeyframeWeightedOut, 0.9f, 0, third, 0.25f, 0.03132f},
        {kKeyframeWeightedOut, 0.9f, 0, third, 0.5f, 0.16581f},
        {kKeyframeWeightedOut, 0.9f, 0, third, 0.75f, 0.60686f},
        {kKeyframeWeightedOut, 0.5f, kKeyframeWeightedIn, 0.5f, 0.5f, 0.5f},
        // The in weight of a left key and the out weight of a right key face other segments.
        {kKeyframeWeightedIn, 0.9f, kKeyframeWeightedOut, 0.9f, 0.25f, 0.15625f},
        // Weight bits with the default weights reduce to the Hermite segment.
        {kKeyframeWeightedBoth, third, kKeyframeWeightedBoth, third, 0.25f, 0.15625f},
        {kKeyframeWeightedBoth, third, kKeyframeWeightedBoth, third, 0.8f, 0.896f},
    };
    for (const Case& c : cases)
    {
        Key left = MakeKey(0, 0);
        Key right = MakeKey(1, 1);
        left.weightedMode = c.leftMode;
        left.outWeight = c.leftOutWeight;
        right.weightedMode = c.rightMode;
        right.inWeight = c.rightInWeight;
        const Curve curve = MakeCurve({left, right});
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-4f) << c.time;
        EXPECT_NEAR(EvaluateFresh(curve, c.time), c.expected, 1e-4f) << c.time;
        EXPECT_NEAR(curve.EvaluateClamp(c.time), c.expected, 1e-4f) << c.time;
    }

    // Slopes enter through the control points: unit weights 1/3 with slope 1 give the line v = t.
    Key left = MakeKey(0, 0, 1, 1);
    Key right = MakeKey(1, 1, 1, 1);
    left.weightedMode = right.weightedMode = kKeyframeWeightedBoth;
    EXPECT_NEAR(Curve::InterpolateKeyframe(left, right, 0.3f), 0.3f, 1e-5f);
    // A zero-length weighted segment gives its left value.
    EXPECT_EQ(Curve::InterpolateKeyframe(left, MakeKey(0, 5), 0.0f), 0.0f);
}

TEST(AnimationCurve, WeightedComponentsSolveTheirOwnTime)
{
    KeyframeTpl<Vector3f> left(0, Vector3f::zero);
    KeyframeTpl<Vector3f> right(1, Vector3f::one);
    left.weightedMode = kKeyframeWeightedOut;
    left.outWeight = Vector3f(0.9f, 1.0f / 3.0f, 0.5f);
    right.weightedMode = kKeyframeWeightedIn;
    right.inWeight = Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 0.5f);
    const Vector3f v = MakeCurve<Vector3f>({left, right}).Evaluate(0.5f);
    EXPECT_NEAR(v.x, 0.16581f, 1e-4f);
    EXPECT_NEAR(v.y, 0.5f, 1e-5f);
    EXPECT_NEAR(v.z, 0.5f, 1e-5f);
}

TEST(BezierExtractU, InvertsTheTimePolynomialInEveryBranch)
{
    MathRandom random(907);
    // Random weights reach the cubic branches; p2 = p1 + 1/3 makes the cubic term vanish
    // (quadratic branch) and p1 = 1/3, p2 = 2/3 the quadratic one too (s = t).
    for (int i = 0; i < 301; ++i)
    {
        const float t = random.Range(0.0f, 1.0f);
        const float p1 = i % 3 == 2 ? 1.0f / 3.0f : random.Range(0.0f, 0.66f);
        const float p2 = i % 3 == 0 ? random.Range(0.0f, 1.0f) : p1 + 1.0f / 3.0f;
        const float s = BezierExtractU(t, p1, p2);
        ASSERT_GE(s, 0.0f);
        ASSERT_LE(s, 1.0f);
        const float r = 1.0f - s;
        const float x = 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
        EXPECT_NEAR(x, t, 2e-4f) << "t " << t << " p1 " << p1 << " p2 " << p2;
    }
    EXPECT_NEAR(BezierExtractU(0.3f, 1.0f / 3.0f, 2.0f / 3.0f), 0.3f, 1e-6f);
}

TEST(AnimationCurve, ClampHoldsEndValuesAndCachesTheWindow)
{
    const Curve curve = MakeCurve({MakeKey(1, 5, 0, 3), MakeKey(2, 7, 3, 0)});
    Curve::Cache cache;
    EXPECT_EQ(curve.Evaluate(3.0f, &cache), 7.0f);
    EXPECT_EQ(cache.index, 1);
    EXPECT_EQ(cache.time, 2.0f);
    EXPECT_EQ(cache.timeEnd, kInf);
    EXPECT_EQ(curve.Evaluate(1e30f, &cache), 7.0f);
    EXPECT_EQ(curve.Evaluate(kInf, &cache), 7.0f);

    EXPECT_EQ(curve.Evaluate(-4.0f, &cache), 5.0f);
    EXPECT_EQ(cache.index, 0);
    EXPECT_EQ(cache.time, -1004.0f);
    EXPECT_EQ(cache.timeEnd, 1.0f);
    EXPECT_EQ(curve.Evaluate(0.5f, &cache), 5.0f);
    EXPECT_EQ(curve.Evaluate(-kInf, &cache), 5.0f);
    // An evaluation at -infinity leaves no window starting at -infinity behind.
    EXPECT_EQ(curve.Evaluate(-kInf), 5.0f);
    EXPECT_EQ(curve.Evaluate(-2.0f), 5.0f);
    EXPECT_EQ(curve.EvaluateClamp(-kInf), 5.0f);
    EXPECT_EQ(curve.EvaluateClamp(-2.0f), 5.0f);
}

TEST(AnimationCurve, RepeatAndPingPongWrapTime)
{
    const Curve reference = SmoothStep();
    const float v25 = reference.Evaluate(0.25f);
    const float v75 = reference.Evaluate(0.75f);
    struct Case
    {
        WrapMode mode;
        float time;
        float expected;
    };
    const Case cases[] = {
        {kWrapModeLoop, 1.25f, v25},      {kWrapModeLoop, -0.25f, v75},     {kWrapModeLoop, 1.0f, 0.0f},
        {kWrapModeLoop, 7.25f, v25},      {kWrapModeLoop, -3.25f, v75},     {kWrapModeDefault, 1.25f, v25},
        {kWrapModeDefault, -0.25f, v75},  {kWrapModeDefault, 1.0f, 0.0f},   {kWrapModePingPong, 1.25f, v75},
        {kWrapModePingPong, 2.25f, v25},  {kWrapModePingPong, -0.25f, v25}, {kWrapModePingPong, 1.0f, 1.0f},
        {kWrapModePingPong, -1.0f, 1.0f}, {kWrapModePingPong, 3.75f, v25},
    };
    for (const Case& c : cases)
    {
        Curve curve = SmoothStep();
        curve.SetPreInfinity(c.mode);
        curve.SetPostInfinity(c.mode);
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-6f) << c.mode << " at " << c.time;
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-6f) << c.mode << " at " << c.time << ", cached";
        EXPECT_NEAR(EvaluateFresh(curve, c.time), c.expected, 1e-6f) << c.mode << " at " << c.time;
    }
}

TEST(AnimationCurve, RepeatCachesTheSegmentShiftedIntoItsRepetition)
{
    Curve curve = SmoothStep();
    curve.SetPostInfinity(kWrapModeLoop);
    Curve::Cache cache;
    curve.Evaluate(3.25f, &cache);
    EXPECT_EQ(cache.index, 0);
    EXPECT_EQ(cache.time, 3.0f);
    EXPECT_EQ(cache.timeEnd, 4.0f);
    // Uncached repetition leaves a caller's cache as it was.
    curve.SetPostInfinity(kWrapModeDefault);
    Curve::Cache untouched;
    curve.Evaluate(3.25f, &untouched);
    EXPECT_EQ(untouched.time, kInf);
    curve.SetPostInfinity(kWrapModePingPong);
    curve.Evaluate(3.25f, &untouched);
    EXPECT_EQ(untouched.time, kInf);
}

TEST(AnimationCurve, EvaluateClampIgnoresTheInfinityModes)
{
    Curve curve = SmoothStep();
    curve.SetPreInfinity(kWrapModePingPong);
    curve.SetPostInfinity(kWrapModeLoop);
    EXPECT_EQ(curve.EvaluateClamp(1.0f), 1.0f);
    EXPECT_EQ(curve.EvaluateClamp(1.25f), 1.0f);
    EXPECT_EQ(curve.EvaluateClamp(-0.25f), 0.0f);
    EXPECT_NEAR(curve.EvaluateClamp(0.25f), 0.15625f, 1e-6f);
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
}

TEST(AnimationCurve, DegenerateCurvesGiveDefinedValues)
{
    const Curve empty;
    for (float t : {0.0f, -3.0f, kNaN, kInf})
    {
        EXPECT_EQ(empty.Evaluate(t), 0.0f);
        EXPECT_EQ(empty.EvaluateClamp(t), 0.0f);
    }
    EXPECT_EQ(empty.GetRange(), std::make_pair(kInf, -kInf));
    EXPECT_EQ(AnimationCurveTpl<Quaternionf>().Evaluate(1.0f), Quaternionf(0, 0, 0, 0));

    Curve single = MakeCurve({MakeKey(2, 4, 1, 1)});
    single.SetPostInfinity(kWrapModePingPong);
    for (float t : {2.0f, -1e30f, 1e30f, kNaN, kInf, -kInf})
    {
        EXPECT_EQ(single.Evaluate(t), 4.0f) << t;
        EXPECT_EQ(single.EvaluateClamp(t), 4.0f) << t;
    }

    // A non-finite end time: Evaluate gives zero, EvaluateClamp does not test the ends.
    const Curve unbounded = MakeCurve({MakeKey(0, 1), MakeKey(kInf, 2)});
    ASSERT_EQ(unbounded.GetKeyCount(), 2);
    EXPECT_EQ(unbounded.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(unbounded.EvaluateClamp(-1.0f), 1.0f);
    (void)unbounded.EvaluateClamp(0.5f);
}

TEST(AnimationCurve, NonFiniteTimesNeverPoisonLaterEvaluation)
{
    const WrapMode modes[] = {kWrapModeDefault, kWrapModeLoop, kWrapModePingPong, kWrapModeClampForever};
    for (WrapMode mode : modes)
    {
        Curve curve = MakeCurve({MakeKey(0, 0, 0, 2), MakeKey(1, 1, 2, -1), MakeKey(3, 0.5f)});
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        EXPECT_TRUE(std::isnan(curve.Evaluate(kNaN))) << mode;
        EXPECT_TRUE(std::isnan(curve.EvaluateClamp(kNaN))) << mode;
        for (float t : {kInf, -kInf, kNaN, 1e30f, -1e30f})
        {
            (void)curve.Evaluate(t);
            (void)curve.EvaluateClamp(t);
            for (float probe : {0.5f, 2.0f, -0.5f, 3.5f})
            {
                EXPECT_EQ(curve.Evaluate(probe), EvaluateFresh(curve, probe)) << mode << " after " << t;
                Curve::Cache fresh;
                EXPECT_EQ(curve.EvaluateClamp(probe), curve.EvaluateClamp(probe, &fresh)) << mode << " after " << t;
            }
        }
        if (mode == kWrapModeClampForever)
        {
            EXPECT_EQ(curve.Evaluate(kInf), 0.5f);
            EXPECT_EQ(curve.Evaluate(-kInf), 0.0f);
        }
    }
}

TEST(AnimationCurve, EqualTimesAndInfiniteValuesAreTolerated)
{
    const Key keys[] = {MakeKey(0, 0), MakeKey(1, 1), MakeKey(1, 5), MakeKey(2, 2)};
    Curve curve;
    curve.Assign(keys, keys + 4);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(1.5f), 3.5f, 1e-5f);
    const float atJoin = curve.Evaluate(1.0f);
    EXPECT_TRUE(atJoin == 1.0f || atJoin == 5.0f) << atJoin;

    // All keys at one time: the repeating modes have a period of 0 and land on that time.
    const Key stacked[] = {MakeKey(1, 2), MakeKey(1, 5)};
    for (WrapMode mode : {kWrapModeDefault, kWrapModeLoop, kWrapModePingPong})
    {
        Curve zeroRange;
        zeroRange.Assign(stacked, stacked + 2);
        zeroRange.SetPreInfinity(mode);
        zeroRange.SetPostInfinity(mode);
        for (float t : {0.0f, 1.0f, 3.0f})
        {
            const float v = zeroRange.Evaluate(t);
            EXPECT_TRUE(v == 2.0f || v == 5.0f) << mode << " at " << t << " gave " << v;
        }
    }

    // Infinite values only reach the segments they belong to.
    Curve infinite = MakeCurve({MakeKey(0, 0), MakeKey(1, 1), MakeKey(2, kInf)});
    EXPECT_NEAR(infinite.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_FALSE(std::isfinite(infinite.Evaluate(1.5f)));
    infinite.StripInvalidKeys();
    EXPECT_EQ(infinite.GetKeyCount(), 2);
    EXPECT_EQ(infinite.Evaluate(1.5f), 1.0f);
}

TEST(AnimationCurve, FindIndexForSamplingUsesTheHintOrSearches)
{
    const Curve curve = MakeCurve({MakeKey(0, 0), MakeKey(1, 0), MakeKey(2, 0), MakeKey(3, 0), MakeKey(4, 0)});
    struct Case
    {
        int hint;
        float time;
        int lhs;
        int rhs;
    };
    const Case cases[] = {
        {-1, 1.0f, 1, 2},
        {-1, 1.5f, 1, 2},
        {-1, 4.0f, 4, 4},
        {-1, 0.0f, 0, 1},
        {-1, kNaN, 4, 4},
        {0, 0.5f, 0, 1},
        {0, 2.5f, 2, 3},
        {0, 3.5f, 3, 4},
        {1, 3.5f, 3, 4},
        {4, 2.0f, 2, 3},
        {4, 0.5f, 0, 1},
        {4, 4.0f, 4, 4},
        {3, 2.5f, 2, 3},
        {99, 2.5f, 2, 3},
        {2, 2.0f, 2, 3},
        // A wrapped time a rounding step below the first key stays inside the keys.
        {-1, -1e-7f, 0, 0},
        {0, -1e-7f, 0, 0},
    };
    for (const Case& c : cases)
    {
        Curve::Cache cache;
        cache.index = c.hint;
        int lhs = -5, rhs = -5;
        curve.FindIndexForSampling(cache, c.time, lhs, rhs);
        EXPECT_EQ(lhs, c.lhs) << "hint " << c.hint << " time " << c.time;
        EXPECT_EQ(rhs, c.rhs) << "hint " << c.hint << " time " << c.time;
    }
}

TEST(AnimationCurve, FindIndexGivesTheSegmentEndingAtAKeyTime)
{
    const Curve curve = MakeCurve({MakeKey(0, 0), MakeKey(1, 0), MakeKey(2, 0), MakeKey(3, 0), MakeKey(4, 0)});
    struct Case
    {
        int hint;
        float time;
        int segment;
    };
    const Case cases[] = {
        {-1, 1.0f, 0}, {-1, 1.5f, 1}, {-1, -1.0f, 0}, {-1, 10.0f, 3}, {-1, 4.0f, 3}, {-1, kNaN, 0},
        {0, 2.5f, 2},  {0, 3.5f, 3},  {1, 1.5f, 1},   {4, 3.0f, 2},   {4, 1.5f, 1},  {99, 2.5f, 2},
    };
    for (const Case& c : cases)
    {
        Curve::Cache cache;
        cache.index = c.hint;
        EXPECT_EQ(curve.FindIndex(cache, c.time), c.segment) << "hint " << c.hint << " time " << c.time;
    }
    EXPECT_EQ(Curve().FindIndex(Curve::Cache(), 1.0f), 0);
}

TEST(AnimationCurve, AddKeyKeepsTimesStrictlyAscending)
{
    Curve curve;
    EXPECT_EQ(curve.AddKey(MakeKey(2, 20)), 0);
    EXPECT_EQ(curve.AddKey(MakeKey(0, 0)), 0);
    EXPECT_EQ(curve.AddKey(MakeKey(1, 10)), 1);
    EXPECT_EQ(curve.AddKey(MakeKey(3, 30)), 3);
    EXPECT_EQ(curve.AddKey(MakeKey(1, 99)), -1);
    EXPECT_EQ(curve.AddKey(MakeKey(kNaN, 99)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(curve.GetKey(i).time, static_cast<float>(i));
        EXPECT_EQ(curve.GetKey(i).value, 10.0f * i);
    }
    EXPECT_EQ(curve.GetRange(), std::make_pair(0.0f, 3.0f));
    EXPECT_EQ(curve.GetRangeAssumeValid(), std::make_pair(0.0f, 3.0f));

    // Keys may be added from the curve itself.
    EXPECT_EQ(curve.AddKey(curve.GetKey(3)), -1);
    Key copy = curve.GetKey(0);
    copy.time = 0.5f;
    EXPECT_EQ(curve.AddKey(copy), 1);
}

TEST(AnimationCurve, RemoveKeysErasesARange)
{
    Curve curve = MakeCurve({MakeKey(0, 0), MakeKey(1, 1), MakeKey(2, 2), MakeKey(3, 3)});
    const Key* keys = curve.GetKeys().begin();
    curve.RemoveKeys(keys + 1, keys + 3);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 3.0f);
    curve.RemoveKeys(curve.GetKeys().begin(), curve.GetKeys().begin());
    EXPECT_EQ(curve.GetKeyCount(), 2);
}

TEST(AnimationCurve, StripInvalidKeysAndAssignDropNonFiniteKeys)
{
    Curve curve;
    Key keys[] = {MakeKey(0, 1), MakeKey(kNaN, 1), MakeKey(2, kInf)};
    curve.GetKeys().assign_range(keys, keys + 3);
    curve.StripInvalidKeys();
    ASSERT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKey(0), keys[0]);

    Curve assigned;
    assigned.Assign(keys, keys + 3);
    ASSERT_EQ(assigned.GetKeyCount(), 1);
    EXPECT_EQ(assigned.GetKey(0), keys[0]);

    // Slopes may be infinite (stepped keys); only time and value count.
    Curve stepped;
    const Key steppedKeys[] = {MakeKey(0, 1, kInf, -kInf), MakeKey(1, 2, kNaN, 0)};
    stepped.Assign(steppedKeys, steppedKeys + 2);
    EXPECT_EQ(stepped.GetKeyCount(), 2);

    // A vector value is dropped when any component is not finite.
    const KeyframeTpl<Vector3f> vectors[] = {KeyframeTpl<Vector3f>(0, Vector3f(1, 2, 3)),
                                             KeyframeTpl<Vector3f>(1, Vector3f(0, kNaN, 0)),
                                             KeyframeTpl<Vector3f>(2, Vector3f(0, 0, -kInf))};
    AnimationCurveTpl<Vector3f> vectorCurve;
    vectorCurve.Assign(vectors, vectors + 3);
    EXPECT_EQ(vectorCurve.GetKeyCount(), 1);
    vectorCurve.GetKeys().assign_range(vectors, vectors + 3);
    vectorCurve.StripInvalidKeys();
    EXPECT_EQ(vectorCurve.GetKeyCount(), 1);
}

TEST(AnimationCurve, AssignCopiesKeysAsGivenEvenFromItself)
{
    Curve curve = MakeCurve({MakeKey(0, 0), MakeKey(1, 1), MakeKey(2, 2)});
    const Key* keys = curve.GetKeys().begin();
    curve.Assign(keys + 1, keys + 3);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).time, 1.0f);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);

    // Not sorted, not merged.
    const Key unsorted[] = {MakeKey(3, 0), MakeKey(1, 0), MakeKey(1, 0)};
    curve.Assign(unsorted, unsorted + 3);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 3.0f);
    curve.Assign(nullptr, nullptr);
    EXPECT_EQ(curve.GetKeyCount(), 0);
}
} // namespace
