#pragma once
// Float constants shared by the math code. The values are the float roundings the engine's
// conversions are defined with, so results stay reproducible across compilers.

// pi rounded to float (3.14159274).
inline constexpr float kPI = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = 0.017453292f;
inline constexpr float kRad2Deg = 57.29578f;
