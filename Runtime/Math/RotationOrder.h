#pragma once
// The six Euler rotation orders. The letters name the axes in the order their rotations are
// applied, each about the fixed parent axes: kOrderXYZ is q = Qz·Qy·Qx. Script-facing Euler angles
// use kOrderZXY.

namespace math
{
enum RotationOrder
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
};
} // namespace math
