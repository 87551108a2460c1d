#pragma once
// Point sets shadow and light code derives from camera frusta and spot lights: frustum corners and
// slices, bounding spheres fitted around them, and the corners and smallest sphere of a spot cone.
// Pure functions on caller-owned arrays, callable on any thread.
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct Sphere;

// The light position, then the four corners of the square capping the cone at its range, in the
// light's local (x, y) order (-e, -e), (e, -e), (e, e), (-e, e).
using SpotLightBounds = Vector3f[5];

// Corners 0..3 on the near plane, 4..7 on the far plane; within each plane the normalised-device
// corners (-1, -1), (1, -1), (1, 1), (-1, 1). A corner whose homogeneous w is within 1e-7 of 0 has no
// finite position and comes back as the origin.
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f out[8]);
// The slice between the fractions nearT and farT of the near-to-far edges.
void GetFrustumPortion(const Vector3f in[8], float nearT, float farT, Vector3f out[8]);

// Fitted around corners 0, 3, 5 and 7: the sphere on the diagonal 5-7 or the edge 0-3 when it holds
// the other two, else the sphere through all four.
void CalculateBoundingSphereFromFrustumPoints(const Vector3f points[8], Vector3f& center, float& radius);
// The sphere through four points. Coplanar points have no such sphere: the result is then not
// finite.
void CalculateSphereFrom4Points(const Vector3f p[4], Vector3f& center, float& radius);
// Iterative fit of a small sphere around all eight corners: each iteration shrinks the radius (by a
// factor growing from 0.7 to 1) and grows it again to take in every point; the smallest sphere wins.
void CalculateSphereFromFrustumPointsSimplified(const Vector3f points[8], int iterations, Vector3f& center,
                                                float& radius);

// e = range / cotHalfAngle.
void CalculateSpotLightBounds(float range, float cotHalfAngle, const Matrix4x4f& lightToWorld, SpotLightBounds& out);
// The smallest sphere around a cone of slant length range along the light's local +z. The light code
// passes the cosine clamped to [0, 1].
void CalculateSpotLightMinSphere(float range, float cosHalfAngle, float cotHalfAngle, const Matrix4x4f& lightToWorld,
                                 Sphere& out);
