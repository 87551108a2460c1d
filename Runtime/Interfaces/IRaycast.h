#pragma once
// Physics ray casts as seen by the rest of the engine. The implementation is installed by
// PhysXRaycast::InitializeClass and cleared by PhysXRaycast::CleanupClass; a null pointer means the
// feature is absent and callers skip the work.
class AABB;
namespace math
{
struct floatNx3;
}

class IRaycast
{
public:
    virtual ~IRaycast() = 0;

    // Whether one of the count boxes overlaps one of four query boxes (lane i of centres and extents
    // is query box i) on all three axes, touching included. A plain function that works without an
    // installed implementation; the boxes are scanned in order up to the first overlap.
    static bool IntersectAny(const math::floatNx3& centres, const math::floatNx3& extents, const AABB* boxes,
                             int count);
};

inline IRaycast::~IRaycast() = default;

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* implementation);
