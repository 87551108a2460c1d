// The engine's 3x3 singular value decomposition (pseudo-inverse and polar rotation) beside Eigen's
// JacobiSVD doing the same work on the same 1024 matrices: rotations times scales, a quarter of them
// nearly singular. The "max_error" counter is the largest element difference between the two
// pseudo-inverses (or rotations), measured once before timing.
// Allocators: neither side allocates while timed.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/SVD>
#include <benchmark/benchmark.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/svd.h"

namespace
{
constexpr size_t kCount = 1024;
constexpr float kTolerance = 1e-6f;

struct Inputs
{
    std::vector<math::float3x3> engine;
    std::vector<Eigen::Matrix3f> eigen;

    Inputs()
    {
        std::mt19937 random(2025);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f), scale(0.25f, 4.0f);
        for (size_t i = 0; i < kCount; ++i)
        {
            Matrix3x3f r1, r2;
            QuaternionToMatrix(Normalize(Quaternionf(unit(random), unit(random), unit(random), unit(random))), r1);
            QuaternionToMatrix(Normalize(Quaternionf(unit(random), unit(random), unit(random), unit(random))), r2);
            Matrix3x3f d(scale(random), 0, 0, 0, scale(random), 0, 0, 0, i % 4 == 0 ? 1e-7f : scale(random));
            Matrix3x3f m = r1;
            m *= d;
            m *= r2;
            engine.push_back(math::float3x3(math::float4(m[0], m[1], m[2], 0), math::float4(m[3], m[4], m[5], 0),
                                            math::float4(m[6], m[7], m[8], 0)));
            Eigen::Matrix3f e;
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    e(r, c) = m.Get(r, c);
            eigen.push_back(e);
        }
    }
};

const Inputs& Data()
{
    static const Inputs inputs;
    return inputs;
}

Eigen::Matrix3f EigenPseudoInverse(const Eigen::Matrix3f& m)
{
    const Eigen::JacobiSVD<Eigen::Matrix3f> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Vector3f inverse = svd.singularValues();
    for (int i = 0; i < 3; ++i)
        inverse[i] = std::fabs(inverse[i]) < kTolerance ? 0.0f : 1.0f / inverse[i];
    return svd.matrixV() * inverse.asDiagonal() * svd.matrixU().transpose();
}

// U·Vᵀ with the sign of the smallest singular direction fixed so that the result is a rotation.
Eigen::Matrix3f EigenRotation(const Eigen::Matrix3f& m)
{
    const Eigen::JacobiSVD<Eigen::Matrix3f> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3f u = svd.matrixU();
    const Eigen::Matrix3f v = svd.matrixV();
    if ((u * v.transpose()).determinant() < 0.0f)
        u.col(2) = -u.col(2);
    return u * v.transpose();
}

Eigen::Matrix3f ToEigen(const math::float3x3& m)
{
    float c[3][4];
    math::store(m.c0, c[0]);
    math::store(m.c1, c[1]);
    math::store(m.c2, c[2]);
    Eigen::Matrix3f e;
    for (int col = 0; col < 3; ++col)
        for (int r = 0; r < 3; ++r)
            e(r, col) = c[col][r];
    return e;
}

Eigen::Matrix3f RotationToEigen(const math::float4& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(Quaternionf(q.x(), q.y(), q.z(), q.w()), m);
    Eigen::Matrix3f e;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            e(r, c) = m.Get(r, c);
    return e;
}

// difference(i) returns a matrix, not an expression over temporaries.
template <typename Difference>
double MaxError(Difference difference)
{
    double worst = 0.0;
    for (size_t i = 0; i < kCount; ++i)
        worst = std::max(worst, double(difference(i).cwiseAbs().maxCoeff()));
    return worst;
}

void SetItems(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void BM_PseudoInverse_Engine(benchmark::State& state)
{
    const Inputs& in = Data();
    state.counters["max_error"] =
        MaxError([&](size_t i) -> Eigen::Matrix3f
                 { return ToEigen(math::svdInverse(in.engine[i])) - EigenPseudoInverse(in.eigen[i]); });
    std::vector<math::float3x3> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = math::svdInverse(in.engine[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_PseudoInverse_EigenJacobiSVD(benchmark::State& state)
{
    const Inputs& in = Data();
    std::vector<Eigen::Matrix3f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = EigenPseudoInverse(in.eigen[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_Rotation_Engine(benchmark::State& state)
{
    const Inputs& in = Data();
    state.counters["max_error"] =
        MaxError([&](size_t i) -> Eigen::Matrix3f
                 { return RotationToEigen(math::svdRotation(in.engine[i])) - EigenRotation(in.eigen[i]); });
    std::vector<math::float4> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = math::svdRotation(in.engine[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_Rotation_EigenJacobiSVD(benchmark::State& state)
{
    const Inputs& in = Data();
    std::vector<Eigen::Matrix3f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = EigenRotation(in.eigen[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

BENCHMARK(BM_PseudoInverse_Engine);
BENCHMARK(BM_PseudoInverse_EigenJacobiSVD);
BENCHMARK(BM_Rotation_Engine);
BENCHMARK(BM_Rotation_EigenJacobiSVD);
} // namespace

BENCHMARK_MAIN();
