// Plane-set culling of 100k boxes: the packed four-planes-at-a-time test beside the scalar
// positive-vertex test, over a camera's six frustum planes and over a 13-plane caster-style set.
// Neither glm nor Eigen has a plane-set box test, so the scalar form, which gives the same answer
// box for box, is the reference. Boxes are scattered around the camera so that about a third
// survive the frustum, and each run reports the survivors to keep the work observable.
// Allocators: neither side allocates while timed.
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/PlaneSetCulling.h"
#include "Runtime/Geometry/ProjectionPlanes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/float4.h"

namespace
{
constexpr size_t kBoxCount = 100000;

struct Scene
{
    std::vector<AABB> boxes;
    std::vector<Plane> planes;
    std::vector<math::float4> packed;

    explicit Scene(int planeCount)
    {
        std::mt19937 engine(1009);
        std::uniform_real_distribution<float> position(-60.0f, 60.0f), size(0.1f, 3.0f), unit(-1.0f, 1.0f);
        for (size_t i = 0; i < kBoxCount; ++i)
            boxes.emplace_back(Vector3f(position(engine), position(engine) * 0.25f, position(engine)),
                               Vector3f(size(engine), size(engine), size(engine)));

        Matrix4x4f projection, view, viewProjection;
        projection.SetPerspective(70.0f, 16.0f / 9.0f, 0.3f, 80.0f);
        view.SetTRInverse(Vector3f(0, 2, 0), Quaternionf::identity);
        MultiplyMatrices4x4(projection, view, viewProjection);
        planes.resize(6);
        ExtractProjectionPlanes(viewProjection, planes.data());
        // Extra planes of a caster volume: wide slanted cuts that rarely reject on their own.
        while (int(planes.size()) < planeCount)
        {
            Vector3f n(unit(engine), unit(engine), unit(engine));
            planes.emplace_back(Normalize(n), 200.0f);
        }
        packed.resize(4 * ((planes.size() + 3) / 4));
        PrepareOptimizedPlanes(planes.data(), int(planes.size()), packed.data());
    }
};

const Scene& GetScene(int planeCount)
{
    static const Scene six(6), thirteen(13);
    return planeCount == 6 ? six : thirteen;
}

template <typename Test>
void RunCulling(benchmark::State& state, Test test)
{
    const Scene& scene = GetScene(int(state.range(0)));
    size_t visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (const AABB& box : scene.boxes)
            visible += test(scene, box) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = double(visible);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBoxCount));
}

void BM_ScalarPlaneBounds(benchmark::State& state)
{
    RunCulling(state, [](const Scene& s, const AABB& box)
               { return IntersectAABBPlaneBounds(box, s.planes.data(), int(s.planes.size())); });
}

void BM_ScalarPlaneMask(benchmark::State& state)
{
    RunCulling(state, [](const Scene& s, const AABB& box)
               { return TestPlanesAABB(s.planes.data(), int(s.planes.size()), box); });
}

void BM_PackedPlaneBounds(benchmark::State& state)
{
    RunCulling(state, [](const Scene& s, const AABB& box)
               { return IntersectAABBPlaneBoundsOptimized(box, s.packed.data(), int(s.planes.size())); });
}

BENCHMARK(BM_ScalarPlaneBounds)->Arg(6)->Arg(13);
BENCHMARK(BM_ScalarPlaneMask)->Arg(6)->Arg(13);
BENCHMARK(BM_PackedPlaneBounds)->Arg(6)->Arg(13);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
