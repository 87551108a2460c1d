#pragma once
// The six clip planes of a projection or view-projection matrix, for culling in the space the
// matrix maps from. Pure, usable on any thread.
class Matrix4x4f;
struct Plane;

// From the rows r0..r3 of m: left r3 + r0, right r3 - r0, bottom r3 + r1, top r3 - r1, near r3 + r2,
// far r3 - r2, each divided by the length of its normal, so normals are unit and point inward. A
// degenerate matrix gives NaN planes, which cull nothing.
void ExtractProjectionPlanes(const Matrix4x4f& m, Plane out[6]);
