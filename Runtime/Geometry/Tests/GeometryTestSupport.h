#pragma once
// Shared by the geometry tests.

// Tolerance of comparisons of computed points and distances, in world units.
constexpr float kTolerance = 1e-4f;
