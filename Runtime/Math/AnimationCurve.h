#pragma once
// AnimationCurveTpl<T>: the engine's key-framed curve for T = float, Vector3f or Quaternionf. Keys
// are kept ascending by time; between two keys the curve is a cubic Hermite segment (or a weighted
// Bezier segment, see AnimationCurveInterpolation.h), and two infinity modes say what it does
// before the first and after the last key.
//
// Curves are evaluated very often, so evaluation caches the cubic polynomial of the segment it
// evaluated last. Evaluate and EvaluateClamp are const but write a cache: the curve's own one
// unless the caller passes its own. A curve evaluated from several threads at once needs one Cache
// per caller; the curve has no lock and must not be changed while anyone evaluates it. Every
// member that changes keys or infinity modes invalidates the curve's own caches (never a caller's);
// code that writes keys directly through GetKeys() calls InvalidateCache() afterwards.
#include <cstdint>
#include <utility>

#include "Runtime/Math/Keyframe.h"
#include "Runtime/Math/WrapMode.h"
#include "Runtime/Utilities/DynamicArray.h"

// The stored infinity codes (also in serialized curves). Any other stored value behaves like
// kInfinityRepeatUncached.
enum CurveInfinityMode
{
    kInfinityPingPong = 0,       // time reflected back and forth over the key range
    kInfinityRepeat = 1,         // time wrapped into the key range; the segment is cached with an offset
    kInfinityClamp = 2,          // the first or last key's value
    kInfinityRepeatUncached = 3, // time wrapped into the key range; the cache is not touched
};

template <typename T>
class AnimationCurveTpl
{
public:
    using Keyframe = KeyframeTpl<T>;
    using KeyframeContainer = dynamic_array<Keyframe>;

    // The polynomial of one segment, valid for curve times in [time, timeEnd): the value at t is
    // ((c0 x + c1) x + c2) x + c3 with x = t - time. `index` is the segment's left key and the hint
    // of the next key search (-1: no hint). time = +infinity never hits.
    struct Cache
    {
        int32_t index;
        float time;
        float timeEnd;
        T coeff[4];

        Cache()
            : index(0), time(Vector3f::infinity),
              timeEnd(0.0f), coeff{CurveValue<T>::Splat(0.0f), CurveValue<T>::Splat(0.0f), CurveValue<T>::Splat(0.0f),
                                   CurveValue<T>::Splat(0.0f)}
        {
        }
        void Invalidate()
        {
            index = 0;
            time = Vector3f::infinity;
        }
    };

    // Empty, clamped before and after, rotation order 4 (math::kOrderZXY).
    AnimationCurveTpl();
    explicit AnimationCurveTpl(const MemLabelId& label);

    // The value at `time` honouring the infinity modes; a null cache means the curve's own.
    T Evaluate(float time, Cache* cache = nullptr) const;
    // The value at `time` with the first and last values held outside the keys, whatever the modes.
    T EvaluateClamp(float time, Cache* cache = nullptr) const;
    // The segment value between two keys, without caching.
    static T InterpolateKeyframe(const Keyframe& lhs, const Keyframe& rhs, float time);

    // The keys (lhs, rhs) around `time` of a curve with keys, starting from the cache's index when it
    // is a valid hint. At a key's time that key is the left end; at or after the last key (and for a
    // NaN time) both ends are the last key, before the first key both are the first key.
    void FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const;
    // Fills `cache` with the polynomial of the segment lhs -> rhs, its window shifted by timeOffset.
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    // The index of the segment holding `time` for key insertion: a time equal to a key's time gives
    // the segment that ends at that key; always in [0, max(count - 2, 0)].
    int FindIndex(const Cache& cache, float time) const;

    // Inserts in time order and returns the new index, or -1 when a key has exactly that time (or
    // the time is NaN and the curve has keys); nothing is inserted then.
    int AddKey(const Keyframe& key);
    // Erases [first, last), a range of this curve's keys.
    void RemoveKeys(const Keyframe* first, const Keyframe* last);
    // Removes every key whose time or value is not finite.
    void StripInvalidKeys();
    // Replaces the keys with a copy of [first, last) (which may be this curve's own keys), dropping
    // keys whose time or any value component is not finite. Equal times are kept as given.
    void Assign(const Keyframe* first, const Keyframe* last);

    // (first key time, last key time); (+infinity, -infinity) for an empty curve.
    std::pair<float, float> GetRange() const;
    // As GetRange for a curve known to have keys.
    std::pair<float, float> GetRangeAssumeValid() const;

    void SetPreInfinity(WrapMode mode);
    void SetPostInfinity(WrapMode mode);
    WrapMode GetPreInfinity() const;
    WrapMode GetPostInfinity() const;

    void InvalidateCache();

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    Keyframe& GetKey(int index) { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    KeyframeContainer& GetKeys() { return m_Curve; }

    // Carried for owners that store Euler angles in curves (a math::RotationOrder); never used here.
    int GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int order) { m_RotationOrder = order; }

    static const char* GetTypeString() { return "AnimationCurve"; }
    // The keys, the two infinity modes and the rotation order (AnimationCurveTransfer.h). Reading
    // invalidates the caches.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    T EvaluateWrapped(float time, int32_t mode, bool afterLast, Cache& cache) const;
    // Evaluates the segment holding `wrappedTime` and caches it with its window shifted by
    // `time - wrappedTime`, so later times in the same repetition hit.
    T EvaluateInside(float time, float wrappedTime, Cache& cache) const;
    T InterpolateAt(float time, const Cache& hint) const;

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
