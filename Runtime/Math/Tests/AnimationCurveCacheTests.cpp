// Cached evaluation against a plain model of the curve that searches keys linearly and interpolates
// every segment afresh, on random curves with a fixed seed; and invalidation of the curve's caches
// by every change of keys or modes.
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Math/Tests/AnimationCurveTestSupport.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
using Curve = AnimationCurveTpl<float>;
using Key = KeyframeTpl<float>;

const WrapMode kModes[] = {kWrapModeDefault, kWrapModeLoop, kWrapModePingPong, kWrapModeClampForever};

// Keys at least 0.05 apart with random values, slopes and weights; some stepped, some weighted.
template <typename T>
AnimationCurveTpl<T> RandomCurve(MathRandom& random, int keyCount, T (*value)(MathRandom&))
{
    AnimationCurveTpl<T> curve;
    float time = random.Range(-3.0f, 3.0f);
    for (int i = 0; i < keyCount; ++i)
    {
        KeyframeTpl<T> key(time, value(random));
        key.inSlope = value(random);
        key.outSlope = value(random);
        const int kind = static_cast<int>(random.Range(0.0f, 10.0f));
        if (kind == 0)
            CurveValue<T>::Get(key.outSlope, 0) = Vector3f::infinity;
        else if (kind == 1)
            CurveValue<T>::Get(key.inSlope, 0) = -Vector3f::infinity;
        else if (kind <= 3)
        {
            key.weightedMode = kind == 2 ? kKeyframeWeightedOut : kKeyframeWeightedBoth;
            for (int c = 0; c < CurveValue<T>::kCount; ++c)
            {
                CurveValue<T>::Get(key.inWeight, c) = random.Range(0.05f, 1.0f);
                CurveValue<T>::Get(key.outWeight, c) = random.Range(0.05f, 1.0f);
            }
        }
        EXPECT_EQ(curve.AddKey(key), i);
        time += random.Range(0.05f, 1.5f);
    }
    return curve;
}

float RandomFloat(MathRandom& random)
{
    return random.Range(-10.0f, 10.0f);
}

Vector3f RandomVector(MathRandom& random)
{
    return random.Vector();
}

Quaternionf RandomQuaternion(MathRandom& random)
{
    return Quaternionf(RandomFloat(random), RandomFloat(random), RandomFloat(random), RandomFloat(random));
}

// The curve's value as its definition states it: the time wrapped into the keys by the mode, the
// keys around it found by a linear scan, the segment interpolated without any polynomial cache.
template <typename T>
T ModelValue(const AnimationCurveTpl<T>& curve, float time, WrapMode pre, WrapMode post, bool clampOnly)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return CurveValue<T>::Splat(0.0f);
    const float first = curve.GetKey(0).time;
    const float last = curve.GetKey(n - 1).time;
    if (n == 1 || (clampOnly && time < first))
        return curve.GetKey(0).value;
    if (clampOnly && time > last)
        return curve.GetKey(n - 1).value;
    const float range = last - first;
    const float d = time - first;
    float t = time;
    if (!clampOnly && (time >= last || time < first))
    {
        const WrapMode mode = time >= last ? post : pre;
        if (mode == kWrapModeClampForever)
            return curve.GetKey(time >= last ? n - 1 : 0).value;
        if (mode == kWrapModePingPong)
        {
            const float x = d - std::floor(d / (2 * range)) * 2 * range - range;
            t = first + range - std::fabs(x);
        }
        else
        {
            t = d - std::floor(d / range) * range + first;
            if (time >= last)
                t = std::min(std::max(t, first), last);
        }
    }
    int lhs = 0;
    while (lhs + 1 < n && curve.GetKey(lhs + 1).time <= t)
        ++lhs;
    const int rhs = std::min(lhs + 1, n - 1);
    return AnimationCurveTpl<T>::InterpolateKeyframe(curve.GetKey(lhs), curve.GetKey(rhs), t);
}

// The cached polynomial is the Hermite segment in absolute time, and a repeated segment is evaluated
// at a time shifted by whole periods: both match the model within rounding.
template <typename T>
void ExpectClose(const T& actual, const T& expected, const char* what, float time)
{
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
    {
        const float e = CurveValue<T>::Get(expected, c);
        EXPECT_NEAR(CurveValue<T>::Get(actual, c), e, 2e-3f * (1.0f + std::fabs(e)))
            << what << " at " << time << ", component " << c;
    }
}

// Times inside, on and around the keys, several periods away, in steady runs (which walk the search
// hint and hit the cache) and in random order.
std::vector<float> SampleTimes(MathRandom& random, float first, float last)
{
    std::vector<float> times;
    const float range = last - first;
    for (float t = first - 2.5f * range; t <= last + 2.5f * range; t += range / 37.0f)
        times.push_back(t);
    for (float t = last + 2.5f * range; t >= first - 2.5f * range; t -= range / 23.0f)
        times.push_back(t);
    for (int i = 0; i < 101; ++i)
        times.push_back(random.Range(first - 4 * range, last + 4 * range));
    times.push_back(first);
    times.push_back(last);
    return times;
}

template <typename T>
void CheckAgainstModel(T (*value)(MathRandom&), unsigned seed)
{
    MathRandom random(seed);
    for (int keyCount : {2, 3, 5, 7, 13})
    {
        for (WrapMode pre : kModes)
        {
            for (WrapMode post : kModes)
            {
                AnimationCurveTpl<T> curve = RandomCurve<T>(random, keyCount, value);
                curve.SetPreInfinity(pre);
                curve.SetPostInfinity(post);
                const auto range = curve.GetRange();
                typename AnimationCurveTpl<T>::Cache callerCache;
                for (float t : SampleTimes(random, range.first, range.second))
                {
                    SCOPED_TRACE(testing::Message() << keyCount << " keys, pre " << pre << ", post " << post);
                    const T expected = ModelValue(curve, t, pre, post, false);
                    ExpectClose(curve.Evaluate(t), expected, "own cache", t);
                    ExpectClose(curve.Evaluate(t, &callerCache), expected, "caller cache", t);
                    typename AnimationCurveTpl<T>::Cache fresh;
                    ExpectClose(curve.Evaluate(t, &fresh), expected, "fresh cache", t);
                    ExpectClose(curve.EvaluateClamp(t), ModelValue(curve, t, pre, post, true), "clamp", t);
                }
            }
        }
    }
}

TEST(AnimationCurveCache, CachedEvaluationMatchesTheModelOnRandomFloatCurves)
{
    CheckAgainstModel<float>(RandomFloat, 2024);
}

TEST(AnimationCurveCache, CachedEvaluationMatchesTheModelOnRandomVectorAndQuaternionCurves)
{
    CheckAgainstModel<Vector3f>(RandomVector, 77);
    CheckAgainstModel<Quaternionf>(RandomQuaternion, 78);
}

// Each change is made while the curve's own caches hold the window around a probe time; afterwards
// both must describe the changed curve.
struct Change
{
    const char* name;
    std::function<void(Curve&)> apply;
};

TEST(AnimationCurveCache, EveryChangeOfKeysOrModesInvalidatesTheCurvesCaches)
{
    const Change changes[] = {
        {"AddKey", [](Curve& c) { c.AddKey(MakeKey(1.5f, 9)); }},
        {"AddKey refused",
         [](Curve& c)
         {
             c.GetKey(1).value = 8;
             c.AddKey(MakeKey(1, 0));
         }},
        {"RemoveKeys", [](Curve& c) { c.RemoveKeys(c.GetKeys().begin() + 1, c.GetKeys().begin() + 2); }},
        {"Assign",
         [](Curve& c)
         {
             const Key keys[] = {MakeKey(0, 4), MakeKey(3, -4)};
             c.Assign(keys, keys + 2);
         }},
        {"StripInvalidKeys",
         [](Curve& c)
         {
             c.GetKeys()[1].value = Vector3f::infinity;
             c.StripInvalidKeys();
         }},
        {"SetPreInfinity", [](Curve& c) { c.SetPreInfinity(kWrapModePingPong); }},
        {"SetPostInfinity", [](Curve& c) { c.SetPostInfinity(kWrapModeLoop); }},
        {"InvalidateCache",
         [](Curve& c)
         {
             c.GetKey(1).value = -3;
             c.GetKey(2).value = 6;
             c.InvalidateCache();
         }},
        {"RecalculateSplineSlope", [](Curve& c) { RecalculateSplineSlope(c, 1, 0.5f); }},
        {"RecalculateSplineSlopeLoop", [](Curve& c) { RecalculateSplineSlopeLoop(c, 1, -0.5f); }},
        {"RecalculateSplineSlopeLinear", [](Curve& c) { RecalculateSplineSlopeLinear(c); }},
        {"AddKeySmoothTangents", [](Curve& c) { AddKeySmoothTangents(c, 1.25f, -2); }},
        {"AddKeySmoothTangents refused",
         [](Curve& c)
         {
             c.GetKey(1).value = 8;
             AddKeySmoothTangents(c, 1, 0);
         }},
        {"MoveCurveKey", [](Curve& c) { MoveCurveKey(c, 1, MakeKey(1.4f, 5)); }},
        {"MoveCurveKey refused",
         [](Curve& c)
         {
             c.GetKey(1).value = 8;
             MoveCurveKey(c, 1, MakeKey(3, 5));
         }},
        {"AddLoopingFrame", [](Curve& c) { AddLoopingFrame(c, 3.5f); }},
        {"ScaleCurveTime", [](Curve& c) { ScaleCurveTime(c, 1.5f); }},
    };
    for (const Change& change : changes)
    {
        // Inside the keys, before them (a held-value window) and after them.
        for (float probe : {0.5f, 2.5f, -1.0f, 9.0f})
        {
            Curve curve = MakeCurve({MakeKey(0, 0, 0, 1), MakeKey(1, 2, -1, 2), MakeKey(2, 1, 0, 0), MakeKey(3, 3)});
            (void)curve.Evaluate(probe);
            (void)curve.EvaluateClamp(probe);
            change.apply(curve);
            Curve::Cache fresh;
            EXPECT_EQ(curve.Evaluate(probe), curve.Evaluate(probe, &fresh)) << change.name << " at " << probe;
            Curve::Cache freshClamp;
            EXPECT_EQ(curve.EvaluateClamp(probe), curve.EvaluateClamp(probe, &freshClamp))
                << change.name << " at " << probe;
        }
    }
}

TEST(AnimationCurveCache, CallerCachesAreTheCallersToReset)
{
    Curve curve = MakeCurve({MakeKey(0, 0), MakeKey(1, 1)});
    Curve::Cache cache;
    const float before = curve.Evaluate(0.5f, &cache);
    curve.AddKey(MakeKey(0.25f, 7));
    // The caller's window still answers with the old segment; a new cache sees the new key.
    EXPECT_EQ(curve.Evaluate(0.5f, &cache), before);
    cache = Curve::Cache();
    EXPECT_NE(curve.Evaluate(0.5f, &cache), before);
}

TEST(AnimationCurveCache, WeightedSegmentsKeepOnlyTheSearchHint)
{
    Key left = MakeKey(0, 0);
    left.weightedMode = kKeyframeWeightedOut;
    left.outWeight = 0.9f;
    const Curve curve = MakeCurve({MakeKey(-1, 0), left, MakeKey(1, 1)});
    Curve::Cache cache;
    cache.index = -1;
    curve.Evaluate(0.5f, &cache);
    EXPECT_EQ(cache.index, 1);
    EXPECT_EQ(cache.time, Vector3f::infinity);
}
} // namespace
