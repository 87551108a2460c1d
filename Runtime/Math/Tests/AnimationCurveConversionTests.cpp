#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Math/AnimationCurveConversion.h"
#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Math/Tests/AnimationCurveTestSupport.h"
#include "Runtime/Math/Tests/CurveEditingTestSupport.h"
#include "Runtime/Math/Tests/MathTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using Curve = AnimationCurveTpl<float>;
using Key = KeyframeTpl<float>;


template <typename T>
void ExpectNoWeightedKeys(const AnimationCurveTpl<T>& curve)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        EXPECT_EQ(curve.GetKey(i).weightedMode, kKeyframeWeightedNone) << "key " << i;
}

// The converted curve equals the source at every frame time inside it.
template <typename T>
void ExpectMatchesAtFrames(const AnimationCurveTpl<T>& converted, const AnimationCurveTpl<T>& src, float rate,
                           float tolerance)
{
    const auto range = src.GetRange();
    for (int f = static_cast<int>(std::ceil(range.first * rate)); f / rate <= range.second; ++f)
        ExpectValueNear(EvaluateFresh(converted, f / rate), EvaluateFresh(src, f / rate), tolerance,
                        "frame " + std::to_string(f));
}

TEST(ConvertToHermiteCurve, WeightedSegmentsBecomeLinesThroughFrameSamples)
{
    const struct
    {
        const char* name;
        Curve curve;
    } cases[] = {
        {"bezier", MakeCurve({Weighted(MakeKey(0, 0, 0, 2), kKeyframeWeightedOut, kThird, 0.9f),
                              Weighted(MakeKey(1, 1, -1, 1), kKeyframeWeightedBoth, 0.2f, 0.6f),
                              Weighted(MakeKey(2.5f, -1, 0, 0), kKeyframeWeightedIn, 0.7f, kThird)})},
        // Weighted, unweighted, weighted: the key joining the unweighted run to the second
        // weighted segment is copied with an out weight that must not survive.
        {"hybrid", MakeCurve({Weighted(MakeKey(0, 0, 0, 1), kKeyframeWeightedOut, kThird, 0.8f), MakeKey(1, 2, 0, 0),
                              Weighted(MakeKey(2, 1, 0, -2), kKeyframeWeightedOut, kThird, 0.1f), MakeKey(3, 0),
                              MakeKey(4, 1, 1, 1)})},
        {"stepped",
         MakeCurve({Weighted(MakeKey(0, 0, 0, kInf), kKeyframeWeightedOut, kThird, 0.6f),
                    Weighted(MakeKey(1, 1, 0, 0), kKeyframeWeightedOut, kThird, 0.6f), MakeKey(2, 3, -kInf, 0)})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Curve converted;
        ASSERT_TRUE(ConvertToHermiteCurve(c.curve, converted, 60.0f));
        ExpectNoWeightedKeys(converted);
        ExpectMatchesAtFrames(converted, c.curve, 60.0f, 0.01f);
        // Samples lie strictly inside the weighted segments; the source keys are all still there.
        for (const Key& key : c.curve.GetKeys())
        {
            int found = 0;
            for (const Key& k : converted.GetKeys())
                found += k.time == key.time && k.value == key.value ? 1 : 0;
            EXPECT_EQ(found, 1) << key.time;
        }
    }

    // In the hybrid curve the unweighted segments are copied unchanged.
    const Curve& hybrid = cases[1].curve;
    Curve converted;
    ASSERT_TRUE(ConvertToHermiteCurve(hybrid, converted, 60.0f));
    const int n = converted.GetKeyCount();
    EXPECT_EQ(converted.GetKey(n - 1), hybrid.GetKey(4));
    ExpectCurvesMatch(converted, hybrid, 1.0f, 2.0f, 1e-6f);
    ExpectCurvesMatch(converted, hybrid, 3.0f, 4.0f, 1e-6f);
    // Frames 1..59 inside (0, 1), 121..179 inside (2, 3): 59 + 59 samples besides the five keys.
    EXPECT_EQ(n, 5 + 59 + 59);
    // The Hermite lines are straight: midway between two samples the value is their mean.
    const float a = EvaluateFresh(converted, 10.0f / 60.0f);
    const float b = EvaluateFresh(converted, 11.0f / 60.0f);
    EXPECT_NEAR(EvaluateFresh(converted, 10.5f / 60.0f), 0.5f * (a + b), 1e-5f);
}

TEST(ConvertToHermiteCurve, VectorAndQuaternionCurvesKeepTheirStepsPerComponent)
{
    KeyframeTpl<Vector3f> v0(0, Vector3f(0, 0, 0));
    KeyframeTpl<Vector3f> v1(1, Vector3f(1, 2, 3));
    v0.weightedMode = kKeyframeWeightedOut;
    v0.outWeight = Vector3f(0.9f, 0.5f, 0.1f);
    v0.outSlope = Vector3f(kInf, 1, -kInf);
    const auto vectors = MakeCurve<Vector3f>({v0, v1});
    AnimationCurveTpl<Vector3f> converted;
    ASSERT_TRUE(ConvertToHermiteCurve(vectors, converted, 30.0f));
    ExpectNoWeightedKeys(converted);
    ExpectMatchesAtFrames(converted, vectors, 30.0f, 0.01f);
    EXPECT_EQ(converted.GetKey(3).inSlope.x, kInf);
    EXPECT_EQ(converted.GetKey(3).inSlope.z, -kInf);
    EXPECT_TRUE(std::isfinite(converted.GetKey(3).inSlope.y));

    MathRandom random(9);
    const auto rotations = RandomCurve<Quaternionf>(random, RandomCurveOptions());
    AnimationCurveTpl<Quaternionf> convertedRotations;
    ASSERT_TRUE(ConvertToHermiteCurve(rotations, convertedRotations, 60.0f));
    ExpectNoWeightedKeys(convertedRotations);
    ExpectMatchesAtFrames(convertedRotations, rotations, 60.0f, 0.01f);
}

TEST(ConvertToHermiteCurve, LeavesCurvesWithoutWeightedSegmentsAlone)
{
    const Curve cases[] = {
        Curve(),
        MakeCurve({Weighted(MakeKey(0, 1), kKeyframeWeightedBoth, 0.5f, 0.5f)}),
        MakeCurve({MakeKey(0, 0, 0, 1), MakeKey(1, 1, 1, 0)}),
        // Weights facing away from every segment.
        MakeCurve({Weighted(MakeKey(0, 0), kKeyframeWeightedIn, 0.5f, 0.5f),
                   Weighted(MakeKey(1, 1), kKeyframeWeightedOut, 0.5f, 0.5f)}),
    };
    for (const Curve& src : cases)
    {
        Curve dst = MakeCurve({MakeKey(5, 5)});
        EXPECT_FALSE(ConvertToHermiteCurve(src, dst, 60.0f));
        ASSERT_EQ(dst.GetKeyCount(), 1);
        EXPECT_EQ(dst.GetKey(0), MakeKey(5, 5));
    }
}

TEST(ConvertToHermiteCurve, RefusesSamplingItCannotDoInBoundedWork)
{
    const Curve weighted = MakeCurve({Weighted(MakeKey(0, 0), kKeyframeWeightedOut, kThird, 0.9f), MakeKey(1, 1)});
    Curve nanTime = weighted;
    nanTime.GetKey(1).time = kNaN;
    // Each segment stays below frame 2^24 (times from -10000 s to 10000 s at 1000 per second), the
    // two together need more samples.
    const Curve longCurve = MakeCurve({Weighted(MakeKey(-10000, 0), kKeyframeWeightedOut, kThird, 0.9f),
                                       Weighted(MakeKey(0, 1), kKeyframeWeightedOut, kThird, 0.9f), MakeKey(10000, 0)});
    const struct
    {
        const Curve& src;
        float rate;
        const char* message;
    } cases[] = {
        {weighted, 0.0f, "ConvertToHermiteCurve: the sample rate 0 is not a positive finite number"},
        {weighted, -60.0f, "ConvertToHermiteCurve: the sample rate -60 is not a positive finite number"},
        {weighted, kNaN, "ConvertToHermiteCurve: the sample rate nan is not a positive finite number"},
        {weighted, kInf, "ConvertToHermiteCurve: the sample rate inf is not a positive finite number"},
        {weighted, 1e9f, "ConvertToHermiteCurve: weighted segment 0 reaches beyond frame 16777216 at 1e+09 samples"},
        {nanTime, 60.0f, "ConvertToHermiteCurve: weighted segment 0 reaches beyond frame 16777216 at 60 samples"},
        {longCurve, 1000.0f, "samples exceed the limit of 16777216"},
    };
    for (const auto& c : cases)
    {
        Curve dst;
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        EXPECT_FALSE(ConvertToHermiteCurve(c.src, dst, c.rate)) << c.message;
        EXPECT_EQ(dst.GetKeyCount(), 0) << c.message;
    }
}
} // namespace
