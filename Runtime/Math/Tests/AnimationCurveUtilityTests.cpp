#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Math/Tests/AnimationCurveTestSupport.h"
#include "Runtime/Math/Tests/MathTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using Curve = AnimationCurveTpl<float>;
using Key = KeyframeTpl<float>;


void ExpectSlopes(const Key& key, float slope)
{
    EXPECT_FLOAT_EQ(key.inSlope, slope) << "key at " << key.time;
    EXPECT_FLOAT_EQ(key.outSlope, slope) << "key at " << key.time;
}

Key Weighted(Key key)
{
    key.weightedMode = kKeyframeWeightedBoth;
    key.inWeight = 0.7f;
    key.outWeight = 0.8f;
    return key;
}

TEST(RecalculateSplineSlope, AveragesTheNeighbouringChordsByBias)
{
    struct Case
    {
        int key;
        float bias;
        float slope;
    };
    // (0, 0), (1, 1), (2, 0): chords 1 and -1.
    const Case cases[] = {{1, 0.0f, 0.0f}, {1, 1.0f, 1.0f}, {1, -1.0f, -1.0f}, {1, 0.5f, 0.5f},
                          {0, 0.0f, 1.0f}, {0, 1.0f, 1.0f}, {2, 0.0f, -1.0f}};
    for (const Case& c : cases)
    {
        Curve curve = MakeCurve({Weighted(MakeKey(0, 0)), Weighted(MakeKey(1, 1)), Weighted(MakeKey(2, 0))});
        RecalculateSplineSlope(curve, c.key, c.bias);
        const Key& key = curve.GetKey(c.key);
        ExpectSlopes(key, c.slope);
        // The recomputed sides get weight 1/3; the mode and the other side stay.
        EXPECT_EQ(key.weightedMode, kKeyframeWeightedBoth);
        EXPECT_EQ(key.inWeight, c.key == 0 ? 0.7f : kThird);
        EXPECT_EQ(key.outWeight, c.key == 2 ? 0.8f : kThird);
    }
}

TEST(RecalculateSplineSlope, KeysCloserThanTheChordMinimumHaveNoSlope)
{
    Curve curve = MakeCurve({MakeKey(0, 0), MakeKey(0.000005f, 1), MakeKey(1, 2)});
    RecalculateSplineSlope(curve, 0, 0.0f);
    ExpectSlopes(curve.GetKey(0), 0.0f);
    RecalculateSplineSlope(curve, 1, 0.0f);
    // Only the outgoing chord (slope ~1) counts.
    EXPECT_NEAR(curve.GetKey(1).outSlope, 0.5f, 1e-5f);
}

TEST(RecalculateSplineSlope, QuaternionKeysSmoothEveryComponent)
{
    KeyframeTpl<Quaternionf> a(0, Quaternionf(0, 0, 0, 1));
    KeyframeTpl<Quaternionf> b(1, Quaternionf(1, 2, 3, 0));
    KeyframeTpl<Quaternionf> c(3, Quaternionf(3, 2, 1, -1));
    b.inWeight = b.outWeight = Quaternionf(0.9f, 0.9f, 0.9f, 0.9f);
    auto curve = MakeCurve<Quaternionf>({a, b, c});
    RecalculateSplineSlopeT(curve, 1, 0.0f);
    const KeyframeTpl<Quaternionf>& key = curve.GetKey(1);
    EXPECT_EQ(key.inSlope, key.outSlope);
    EXPECT_EQ(key.outSlope, Quaternionf(1, 1, 1, -0.75f));
    EXPECT_EQ(key.inWeight, Quaternionf(kThird, kThird, kThird, kThird));
    EXPECT_EQ(key.outWeight, Quaternionf(kThird, kThird, kThird, kThird));
}

TEST(RecalculateSplineSlope, LeavesShortCurvesAndRefusesBadIndices)
{
    Curve single = MakeCurve({MakeKey(0, 1, 5, 5)});
    RecalculateSplineSlope(single, 0, 0.0f);
    RecalculateSplineSlopeLoop(single, 0, 0.0f);
    ExpectSlopes(single.GetKey(0), 5.0f);

    Curve curve = MakeCurve({MakeKey(0, 0, 5, 5), MakeKey(1, 1, 5, 5)});
    LogCapture log;
    log.Expect(LogType_Error, "RecalculateSplineSlope: key index 2 is out of range [0, 2)");
    log.Expect(LogType_Error, "RecalculateSplineSlopeLoop: key index -1 is out of range [0, 2)");
    RecalculateSplineSlope(curve, 2, 0.0f);
    RecalculateSplineSlopeLoop(curve, -1, 0.0f);
    ExpectSlopes(curve.GetKey(0), 5.0f);
    ExpectSlopes(curve.GetKey(1), 5.0f);
}

TEST(RecalculateSplineSlopeLoop, TakesTheChordsAcrossTheSeam)
{
    struct Case
    {
        int key;
        float bias;
        float slope;
    };
    // (0, 0), (1, 2), (2, 3), (3, 0). Key 0 pairs its outgoing chord (2) with the chord from key 2
    // (1.5); key 3 pairs its incoming chord (-3) with the chord to key 1 (-1).
    const Case cases[] = {{0, 0.0f, 1.75f}, {0, 1.0f, 1.5f}, {3, 0.0f, -2.0f}, {3, -1.0f, -1.0f}, {1, 0.0f, 1.5f}};
    for (const Case& c : cases)
    {
        Curve curve = MakeCurve(
            {Weighted(MakeKey(0, 0)), Weighted(MakeKey(1, 2)), Weighted(MakeKey(2, 3)), Weighted(MakeKey(3, 0))});
        RecalculateSplineSlopeLoop(curve, c.key, c.bias);
        const Key& key = curve.GetKey(c.key);
        ExpectSlopes(key, c.slope);
        EXPECT_EQ(key.inWeight, 0.7f);
        EXPECT_EQ(key.outWeight, 0.8f);
        EXPECT_EQ(key.weightedMode, kKeyframeWeightedBoth);
    }

    // Per component for vectors.
    auto vectors =
        MakeCurve<Vector3f>({KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)), KeyframeTpl<Vector3f>(1, Vector3f(2, -2, 1)),
                             KeyframeTpl<Vector3f>(2, Vector3f(3, 0, 1)), KeyframeTpl<Vector3f>(3, Vector3f(0, 0, 0))});
    RecalculateSplineSlopeLoop(vectors, 0, 0.0f);
    ExpectVectorNear(vectors.GetKey(0).outSlope, Vector3f(1.75f, -1.0f, 0.75f), 1e-6f);
}

TEST(RecalculateSplineSlopeLinear, GivesEverySegmentItsChord)
{
    Curve curve = MakeCurve({MakeKey(0, 0, 9, 9), MakeKey(1, 2, 9, 9), MakeKey(3, 0, 9, 9)});
    RecalculateSplineSlopeLinear(curve);
    EXPECT_EQ(curve.GetKey(0).inSlope, 9.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, -1.0f);
    EXPECT_EQ(curve.GetKey(2).inSlope, -1.0f);
    EXPECT_EQ(curve.GetKey(2).outSlope, 9.0f);
    for (float t : {0.25f, 0.5f, 2.0f, 2.5f})
        EXPECT_NEAR(curve.Evaluate(t), t <= 1 ? 2 * t : 3 - t, 1e-5f) << t;

    // Equal times: a jump is a step; equal values too give a flat segment rather than 0 / 0.
    Curve stacked;
    const Key keys[] = {MakeKey(0, 0), MakeKey(0, 1), MakeKey(1, 1), MakeKey(1, 1), MakeKey(2, 3)};
    stacked.Assign(keys, keys + 5);
    RecalculateSplineSlopeLinear(stacked);
    EXPECT_EQ(stacked.GetKey(0).outSlope, -kInf);
    EXPECT_EQ(stacked.GetKey(2).outSlope, 0.0f);
    EXPECT_EQ(stacked.GetKey(3).inSlope, 0.0f);
    Curve::Cache hint;
    hint.index = 2;
    EXPECT_EQ(stacked.Evaluate(1.0f, &hint), 1.0f);
}

TEST(AddKeySmoothTangents, InsertsAndSmoothsTheNeighbourhood)
{
    Curve curve;
    EXPECT_EQ(AddKeySmoothTangents(curve, 1, 5), 0);
    ASSERT_EQ(curve.GetKeyCount(), 1);
    ExpectSlopes(curve.GetKey(0), 0.0f);
    EXPECT_EQ(curve.GetKey(0).weightedMode, 0);
    EXPECT_EQ(curve.GetKey(0).inWeight, kThird);

    EXPECT_EQ(AddKeySmoothTangents(curve, 1, 7), -1);
    EXPECT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKey(0).value, 5.0f);

    // (0, 0), (1, 1), (2, 0) built from both ends and the middle.
    Curve peak;
    EXPECT_EQ(AddKeySmoothTangents(peak, 0, 0), 0);
    EXPECT_EQ(AddKeySmoothTangents(peak, 2, 0), 1);
    EXPECT_EQ(AddKeySmoothTangents(peak, 1, 1), 1);
    ExpectSlopes(peak.GetKey(0), 1.0f);
    ExpectSlopes(peak.GetKey(1), 0.0f);
    ExpectSlopes(peak.GetKey(2), -1.0f);
}

TEST(MoveCurveKey, ResortsTheKey)
{
    struct Case
    {
        int index;
        float time;
        int expected;
        float keptTime; // time the moved key ends up with
    };
    const Case cases[] = {
        {3, 0.5f, 1, 0.5f},      {0, 2.5f, 2, 2.5f},   {1, 10.0f, 3, 10.0f},
        {2, -4.0f, 0, -4.0f},    {1, 1.25f, 1, 1.25f}, // onto its own neighbourhood
        {1, 2.000001f, 1, 1.0f},                       // within 0.00001 of the inner key 2: keeps its old time
        {2, 0.999995f, 2, 2.0f},                       // within 0.00001 of key 1
        {0, 2.999995f, 0, 0.0f},                       // within 0.00001 of the last remaining key
    };
    for (const Case& c : cases)
    {
        Curve curve = MakeCurve({MakeKey(0, 0), MakeKey(1, 10), MakeKey(2, 20), MakeKey(3, 30)});
        const int result = MoveCurveKey(curve, c.index, MakeKey(c.time, 99));
        ASSERT_EQ(result, c.expected) << "key " << c.index << " to " << c.time;
        EXPECT_EQ(curve.GetKeyCount(), 4);
        EXPECT_EQ(curve.GetKey(result).value, 99.0f);
        EXPECT_EQ(curve.GetKey(result).time, c.keptTime);
        for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
            EXPECT_LT(curve.GetKey(i).time, curve.GetKey(i + 1).time);
    }
}

TEST(MoveCurveKey, OntoAnotherKeysTimeRefusesAndKeepsTheCurve)
{
    for (float time : {0.0f, 2.0f})
    {
        Curve curve = MakeCurve({MakeKey(0, 0), MakeKey(1, 10), MakeKey(2, 20)});
        EXPECT_EQ(MoveCurveKey(curve, 1, MakeKey(time, 99)), -1) << time;
        ASSERT_EQ(curve.GetKeyCount(), 3);
        EXPECT_EQ(curve.GetKey(1), MakeKey(1, 10));
    }

    Curve curve = MakeCurve({MakeKey(0, 0)});
    LogCapture log;
    log.Expect(LogType_Error, "MoveCurveKey: key index 1 is out of range [0, 1)");
    EXPECT_EQ(MoveCurveKey(curve, 1, MakeKey(5, 1)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 1);
    // The only key may go anywhere.
    EXPECT_EQ(MoveCurveKey(curve, 0, MakeKey(5, 1)), 0);
    EXPECT_EQ(curve.GetKey(0).time, 5.0f);
}

TEST(AddLoopingFrame, RepeatsTheFirstKeyAndSmoothsTheSeam)
{
    Curve curve = MakeCurve({Weighted(MakeKey(0, 1, 0, 0.5f)), MakeKey(1, 3)});
    AddLoopingFrame(curve, 2);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    const Key& frame = curve.GetKey(2);
    EXPECT_EQ(frame.time, 2.0f);
    EXPECT_EQ(frame.value, 1.0f);
    EXPECT_EQ(frame.weightedMode, 0);
    EXPECT_EQ(frame.inWeight, kThird);
    ExpectSlopes(curve.GetKey(0), 2.0f);
    ExpectSlopes(frame, -2.0f);
    EXPECT_EQ(curve.GetKey(0).outWeight, 0.8f);

    // A key already at the time: only the loop tangents are recomputed.
    Curve existing = MakeCurve({MakeKey(0, 1, 0, 0.5f), MakeKey(1, 3)});
    AddLoopingFrame(existing, 1);
    ASSERT_EQ(existing.GetKeyCount(), 2);
    EXPECT_EQ(existing.GetKey(1).value, 3.0f);
    ExpectSlopes(existing.GetKey(0), 1.0f);
    ExpectSlopes(existing.GetKey(1), 1.0f);

    Curve empty;
    AddLoopingFrame(empty, 1);
    EXPECT_EQ(empty.GetKeyCount(), 0);
    Curve unbounded = MakeCurve({MakeKey(0, 1), MakeKey(kInf, 3)});
    AddLoopingFrame(unbounded, 1);
    EXPECT_EQ(unbounded.GetKeyCount(), 2);

    auto vectors = MakeCurve<Vector3f>({KeyframeTpl<Vector3f>(0, Vector3f(1, 2, 3))});
    AddLoopingFrame(vectors, 4);
    ASSERT_EQ(vectors.GetKeyCount(), 2);
    EXPECT_EQ(vectors.GetKey(1).value, Vector3f(1, 2, 3));
    auto rotations = MakeCurve<Quaternionf>({KeyframeTpl<Quaternionf>(0, Quaternionf::identity)});
    AddLoopingFrame(rotations, 4);
    ASSERT_EQ(rotations.GetKeyCount(), 2);
    EXPECT_EQ(rotations.GetKey(1).value, Quaternionf::identity);
}

TEST(QuaternionContinuity, FlipsKeysIntoTheirPredecessorsHemisphere)
{
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    auto curve = MakeCurve<Quaternionf>(
        {KeyframeTpl<Quaternionf>(0, q), KeyframeTpl<Quaternionf>(1, -q), KeyframeTpl<Quaternionf>(2, q)});
    EnsureQuaternionContinuityAndRecalculateSlope(curve);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(curve.GetKey(i).value, q) << i;
        EXPECT_EQ(curve.GetKey(i).outSlope, Quaternionf(0, 0, 0, 0)) << i;
    }

    // The first key follows the last key's stored value.
    auto flipped = MakeCurve<Quaternionf>({KeyframeTpl<Quaternionf>(0, -q), KeyframeTpl<Quaternionf>(1, q)});
    EnsureQuaternionContinuityAndRecalculateSlope(flipped);
    EXPECT_EQ(flipped.GetKey(0).value, q);

    auto loop = MakeCurve<Quaternionf>(
        {KeyframeTpl<Quaternionf>(0, q), KeyframeTpl<Quaternionf>(1, q), KeyframeTpl<Quaternionf>(2, -q)});
    EnsureQuaternionContinuityLoopFrame(loop);
    EXPECT_EQ(loop.GetKey(2).value, q);
    EXPECT_EQ(loop.GetKey(1).value, q);
}

TEST(ScaleCurveTime, StretchesTimeAndKeepsTheShape)
{
    const Curve original = MakeCurve({MakeKey(0, 0, 1, 2), MakeKey(1, 3, -1, 4), MakeKey(2.5f, 1, 0.5f, 0)});
    Curve scaled = original;
    (void)scaled.Evaluate(1.5f);
    ScaleCurveTime(scaled, 2);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(scaled.GetKey(i).time, original.GetKey(i).time * 2);
        EXPECT_EQ(scaled.GetKey(i).inSlope, original.GetKey(i).inSlope / 2);
        EXPECT_EQ(scaled.GetKey(i).outSlope, original.GetKey(i).outSlope / 2);
        EXPECT_EQ(scaled.GetKey(i).value, original.GetKey(i).value);
    }
    for (float t : {0.0f, 0.3f, 0.75f, 1.5f, 2.2f, 2.5f})
        EXPECT_NEAR(scaled.Evaluate(2 * t), original.Evaluate(t), 1e-5f) << t;
}

TEST(IsWeightedCurve, NeedsTwoKeysAndAWeightedOne)
{
    Key weighted = MakeKey(0, 0);
    weighted.weightedMode = kKeyframeWeightedIn;
    EXPECT_FALSE(IsWeightedCurve(MakeCurve({weighted})));
    EXPECT_FALSE(IsWeightedCurve(MakeCurve({MakeKey(0, 0), MakeKey(1, 1)})));
    EXPECT_TRUE(IsWeightedCurve(MakeCurve({MakeKey(-1, 0), weighted})));
    KeyframeTpl<Vector3f> vectorKey(1, Vector3f::one);
    vectorKey.weightedMode = kKeyframeWeightedOut;
    EXPECT_TRUE(IsWeightedCurve(MakeCurve<Vector3f>({KeyframeTpl<Vector3f>(0, Vector3f::zero), vectorKey})));
    EXPECT_FALSE(IsWeightedCurve(AnimationCurveTpl<Quaternionf>()));
}
} // namespace
