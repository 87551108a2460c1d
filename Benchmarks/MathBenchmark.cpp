// The engine's matrix and quaternion code beside glm and Eigen, all three on the same 1024 random
// inputs converted to each library's types: 4x4 product, 4x4 inverse (general and affine),
// quaternion-vector rotation and TRS compose. glm is used as shipped (no forced intrinsics), Eigen
// with its SSE paths; all at the release flags.
// Allocators: no side allocates while timed; the input arrays come from glibc malloc (the benchmark
// programs' operator new).
#include <random>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace
{
constexpr size_t kCount = 1024;

// The shared inputs: general matrices, TRS matrices (well conditioned, affine), unit rotations,
// positions and scales.
struct Inputs
{
    std::vector<Matrix4x4f> a, b, trs;
    std::vector<Quaternionf> q;
    std::vector<Vector3f> p, s;

    Inputs()
    {
        std::mt19937 engine(2024);
        std::uniform_real_distribution<float> range(-2.0f, 2.0f);
        for (size_t i = 0; i < kCount; ++i)
        {
            Matrix4x4f m, n;
            for (int e = 0; e < 16; ++e)
            {
                m[e] = range(engine);
                n[e] = range(engine);
            }
            a.push_back(m);
            b.push_back(n);
            q.push_back(Normalize(Quaternionf(range(engine), range(engine), range(engine), range(engine))));
            p.push_back(Vector3f(range(engine), range(engine), range(engine)) * 10.0f);
            s.push_back(Vector3f(range(engine), range(engine), range(engine)) + Vector3f(3.0f, 3.0f, 3.0f));
            Matrix4x4f t;
            t.SetTRS(p.back(), q.back(), s.back());
            trs.push_back(t);
        }
    }
};

const Inputs& Data()
{
    static const Inputs inputs;
    return inputs;
}

// Column-major floats map one to one onto glm::mat4 and Eigen::Matrix4f.
std::vector<glm::mat4> ToGlm(const std::vector<Matrix4x4f>& in)
{
    std::vector<glm::mat4> out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                out[i][c][r] = in[i].Get(r, c);
    return out;
}

std::vector<Eigen::Matrix4f> ToEigen(const std::vector<Matrix4x4f>& in)
{
    std::vector<Eigen::Matrix4f> out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                out[i](r, c) = in[i].Get(r, c);
    return out;
}

glm::quat ToGlm(const Quaternionf& q)
{
    return glm::quat(q.w, q.x, q.y, q.z);
}
Eigen::Quaternionf ToEigen(const Quaternionf& q)
{
    return Eigen::Quaternionf(q.w, q.x, q.y, q.z);
}

void SetItems(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

// 4x4 product.
void BM_Multiply_Engine(benchmark::State& state)
{
    const Inputs& in = Data();
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            MultiplyMatrices4x4(in.a[i], in.b[i], out[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_Multiply_Glm(benchmark::State& state)
{
    const std::vector<glm::mat4> a = ToGlm(Data().a), b = ToGlm(Data().b);
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = a[i] * b[i];
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_Multiply_Eigen(benchmark::State& state)
{
    const std::vector<Eigen::Matrix4f> a = ToEigen(Data().a), b = ToEigen(Data().b);
    std::vector<Eigen::Matrix4f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i].noalias() = a[i] * b[i];
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

// General 4x4 inverse.
void BM_Inverse_Engine(benchmark::State& state)
{
    const Inputs& in = Data();
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            benchmark::DoNotOptimize(InvertMatrix4x4_Full(in.a[i].m_Data, out[i].m_Data));
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_Inverse_Glm(benchmark::State& state)
{
    const std::vector<glm::mat4> a = ToGlm(Data().a);
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = glm::inverse(a[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_Inverse_Eigen(benchmark::State& state)
{
    const std::vector<Eigen::Matrix4f> a = ToEigen(Data().a);
    std::vector<Eigen::Matrix4f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = a[i].inverse();
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

// Affine inverse of TRS matrices.
void BM_AffineInverse_Engine(benchmark::State& state)
{
    const Inputs& in = Data();
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            benchmark::DoNotOptimize(InvertMatrix4x4_General3D(in.trs[i].m_Data, out[i].m_Data));
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_AffineInverse_Glm(benchmark::State& state)
{
    const std::vector<glm::mat4> m = ToGlm(Data().trs);
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = glm::affineInverse(m[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_AffineInverse_Eigen(benchmark::State& state)
{
    std::vector<Eigen::Affine3f> m(kCount);
    const std::vector<Eigen::Matrix4f> source = ToEigen(Data().trs);
    for (size_t i = 0; i < kCount; ++i)
        m[i].matrix() = source[i];
    std::vector<Eigen::Affine3f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = m[i].inverse(Eigen::Affine);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

// Quaternion-vector rotation.
void BM_RotateVector_Engine(benchmark::State& state)
{
    const Inputs& in = Data();
    std::vector<Vector3f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = RotateVectorByQuat(in.q[i], in.p[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_RotateVector_Glm(benchmark::State& state)
{
    std::vector<glm::quat> q;
    std::vector<glm::vec3> v;
    for (size_t i = 0; i < kCount; ++i)
    {
        q.push_back(ToGlm(Data().q[i]));
        v.push_back(glm::vec3(Data().p[i].x, Data().p[i].y, Data().p[i].z));
    }
    std::vector<glm::vec3> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = q[i] * v[i];
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_RotateVector_Eigen(benchmark::State& state)
{
    std::vector<Eigen::Quaternionf> q;
    std::vector<Eigen::Vector3f> v;
    for (size_t i = 0; i < kCount; ++i)
    {
        q.push_back(ToEigen(Data().q[i]));
        v.push_back(Eigen::Vector3f(Data().p[i].x, Data().p[i].y, Data().p[i].z));
    }
    std::vector<Eigen::Vector3f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = q[i] * v[i];
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

// TRS compose: translation, rotation and scale into one matrix.
void BM_ComposeTRS_Engine(benchmark::State& state)
{
    const Inputs& in = Data();
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i].SetTRS(in.p[i], in.q[i], in.s[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

// glm's cheapest equivalent: the rotation matrix, its columns scaled, the translation set.
void BM_ComposeTRS_Glm(benchmark::State& state)
{
    std::vector<glm::quat> q;
    std::vector<glm::vec3> p, s;
    for (size_t i = 0; i < kCount; ++i)
    {
        q.push_back(ToGlm(Data().q[i]));
        p.push_back(glm::vec3(Data().p[i].x, Data().p[i].y, Data().p[i].z));
        s.push_back(glm::vec3(Data().s[i].x, Data().s[i].y, Data().s[i].z));
    }
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            glm::mat4 m = glm::mat4_cast(q[i]);
            m[0] *= s[i].x;
            m[1] *= s[i].y;
            m[2] *= s[i].z;
            m[3] = glm::vec4(p[i], 1.0f);
            out[i] = m;
        }
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_ComposeTRS_Eigen(benchmark::State& state)
{
    std::vector<Eigen::Quaternionf> q;
    std::vector<Eigen::Vector3f> p, s;
    for (size_t i = 0; i < kCount; ++i)
    {
        q.push_back(ToEigen(Data().q[i]));
        p.push_back(Eigen::Vector3f(Data().p[i].x, Data().p[i].y, Data().p[i].z));
        s.push_back(Eigen::Vector3f(Data().s[i].x, Data().s[i].y, Data().s[i].z));
    }
    std::vector<Eigen::Affine3f> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i].fromPositionOrientationScale(p[i], q[i], s[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

BENCHMARK(BM_Multiply_Engine);
BENCHMARK(BM_Multiply_Glm);
BENCHMARK(BM_Multiply_Eigen);
BENCHMARK(BM_Inverse_Engine);
BENCHMARK(BM_Inverse_Glm);
BENCHMARK(BM_Inverse_Eigen);
BENCHMARK(BM_AffineInverse_Engine);
BENCHMARK(BM_AffineInverse_Glm);
BENCHMARK(BM_AffineInverse_Eigen);
BENCHMARK(BM_RotateVector_Engine);
BENCHMARK(BM_RotateVector_Glm);
BENCHMARK(BM_RotateVector_Eigen);
BENCHMARK(BM_ComposeTRS_Engine);
BENCHMARK(BM_ComposeTRS_Glm);
BENCHMARK(BM_ComposeTRS_Eigen);
} // namespace

BENCHMARK_MAIN();
