// The transform hierarchy storage and its change dispatch beside a plain reference, on 100,000
// transforms in 1,000 hierarchies of 100 (random trees, fixed seed), after every root moved:
// - world matrices of every transform: the engine walks each slot's parent chain (world values are
//   never cached); the reference keeps a parent-index array of glm matrices in depth-first order
//   and updates every world matrix from its parent's;
// - one change query: the engine's GetAndClearChangedTransforms over the queued hierarchies, in
//   jobs; the reference scans one flat array of change masks on the calling thread.
// The root moves and change marks happen with the timer paused. Times are wall-clock: the query's
// scan runs on the job workers.
// Allocators: the hierarchy through the engine's allocator set, the reference's arrays from glibc
// malloc (the benchmark programs' operator new).
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyMath.h"
#include "Runtime/Transform/TransformInternal.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr uint32_t kHierarchies = 1000;
constexpr uint32_t kPerHierarchy = 100;
constexpr uint32_t kTransforms = kHierarchies * kPerHierarchy;

bool s_EngineStarted = false;

// The dispatchers and the job system, as after engine start.
void StartEngine()
{
    if (s_EngineStarted)
        return;
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    JobSystem::CreateJobSystem();
    s_EngineStarted = true;
}

void StopEngine()
{
    if (!s_EngineStarted)
        return;
    JobSystem::ShutdownJobThreads();
    JobSystem::DestroyJobSystem();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

// Every hierarchy's slots are its transforms in depth-first order, so slot h * 100 + s of the flat
// arrays is slot s of hierarchy h, and parents come before their children.
struct Scene
{
    std::vector<TransformHierarchy*> hierarchies;
    std::vector<int32_t> parents; // flat, -1 for roots
    std::vector<TransformTRS> locals;

    Scene()
    {
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> range(-1.0f, 1.0f);
        std::uniform_real_distribution<float> scale(0.5f, 1.5f);
        for (uint32_t h = 0; h < kHierarchies; ++h)
        {
            std::vector<std::vector<uint32_t>> children(kPerHierarchy);
            for (uint32_t i = 1; i < kPerHierarchy; ++i)
                children[random() % i].push_back(i);
            std::vector<uint32_t> order, stack{0};
            while (!stack.empty())
            {
                const uint32_t node = stack.back();
                stack.pop_back();
                order.push_back(node);
                for (auto child = children[node].rbegin(); child != children[node].rend(); ++child)
                    stack.push_back(*child);
            }
            std::vector<int32_t> slotOf(kPerHierarchy), parentOf(kPerHierarchy, -1);
            for (uint32_t slot = 0; slot < kPerHierarchy; ++slot)
                slotOf[order[slot]] = static_cast<int32_t>(slot);
            for (uint32_t node = 0; node < kPerHierarchy; ++node)
                for (uint32_t child : children[node])
                    parentOf[slotOf[child]] = slotOf[node];

            TransformHierarchy* hierarchy = TransformInternal::CreateTransformHierarchy(kPerHierarchy, kMemTransform);
            hierarchy->firstFreeIndex = -1;
            for (uint32_t slot = 0; slot < kPerHierarchy; ++slot)
            {
                TransformTRS trs{Vector3f(range(random), range(random), range(random)), 0.0f,
                                 Normalize(Quaternionf(range(random), range(random), range(random), range(random))),
                                 Vector3f(scale(random), scale(random), scale(random)), 0.0f};
                hierarchy->localTransforms[slot] = trs;
                hierarchy->parentIndices[slot] = parentOf[slot];
                hierarchy->deepChildCount[slot] = 1;
                hierarchy->transforms[slot] = nullptr;
                hierarchy->systemInterested[slot] = 0;
                hierarchy->hierarchySystemInterested[slot] = 0;
                hierarchy->transformTypes[slot] = 0;
                locals.push_back(trs);
                parents.push_back(parentOf[slot] == -1 ? -1 : static_cast<int32_t>(h * kPerHierarchy) + parentOf[slot]);
            }
            for (uint32_t slot = kPerHierarchy - 1; slot > 0; --slot)
                hierarchy->deepChildCount[parentOf[slot]] += hierarchy->deepChildCount[slot];
            hierarchies.push_back(hierarchy);
        }
    }

    ~Scene()
    {
        for (TransformHierarchy* hierarchy : hierarchies)
            TransformInternal::DestroyTransformHierarchy(hierarchy);
    }
};

glm::mat4 ToGlm(const TransformTRS& trs)
{
    const glm::quat rotation(trs.rotation.w, trs.rotation.x, trs.rotation.y, trs.rotation.z);
    return glm::translate(glm::mat4(1.0f), glm::vec3(trs.position.x, trs.position.y, trs.position.z)) *
           glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), glm::vec3(trs.scale.x, trs.scale.y, trs.scale.z));
}

void SetPerTransform(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kTransforms);
    state.counters["per_transform"] =
        benchmark::Counter(kTransforms, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WorldMatrices_Engine(benchmark::State& state)
{
    StartEngine();
    Scene scene;
    std::vector<Matrix4x4f> world(kTransforms);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (TransformHierarchy* hierarchy : scene.hierarchies)
            hierarchy->localTransforms[0].position.x += 0.001f;
        state.ResumeTiming();
        Matrix4x4f* out = world.data();
        for (TransformHierarchy* hierarchy : scene.hierarchies)
            for (uint32_t slot = 0; slot < kPerHierarchy; ++slot)
                CalculateLocalToWorldMatrix(TransformAccessReadOnly{hierarchy, slot}, *out++);
        benchmark::ClobberMemory();
    }
    SetPerTransform(state);
}

void BM_WorldMatrices_GlmReference(benchmark::State& state)
{
    Scene scene;
    std::vector<glm::mat4> local(kTransforms), world(kTransforms);
    for (uint32_t i = 0; i < kTransforms; ++i)
        local[i] = ToGlm(scene.locals[i]);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (uint32_t h = 0; h < kHierarchies; ++h)
            local[h * kPerHierarchy] =
                glm::translate(glm::mat4(1.0f), glm::vec3(0.001f, 0, 0)) * local[h * kPerHierarchy];
        state.ResumeTiming();
        for (uint32_t i = 0; i < kTransforms; ++i)
            world[i] = scene.parents[i] < 0 ? local[i] : world[scene.parents[i]] * local[i];
        benchmark::ClobberMemory();
    }
    SetPerTransform(state);
}

void BM_ChangeQuery_Engine(benchmark::State& state)
{
    StartEngine();
    Scene scene;
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::gTransformChangeDispatch;
    TransformChangeSystemHandle system =
        dispatch.RegisterSystem("benchmark", TransformChangeDispatch::kInterestGlobalT);
    const uint64_t bit = uint64_t(1) << system;
    for (TransformHierarchy* hierarchy : scene.hierarchies)
    {
        for (uint32_t slot = 0; slot < kPerHierarchy; ++slot)
            dispatch.SetSystemInterested(TransformAccess{hierarchy, slot}, system, true);
    }
    dynamic_array<TransformAccessReadOnly> changed(kMemDynamicArray);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Every root moved: its subtree changes for the systems interested in world positions.
        for (TransformHierarchy* hierarchy : scene.hierarchies)
        {
            hierarchy->localTransforms[0].position.x += 0.001f;
            for (uint32_t slot = 0; slot < kPerHierarchy; ++slot)
                hierarchy->systemChanged[slot] |= bit & hierarchy->systemInterested[slot];
            hierarchy->combinedSystemChanged |= bit;
            dispatch.QueueTransformChangeIfHasChanged(*hierarchy);
        }
        state.ResumeTiming();
        if (dispatch.GetAndClearChangedTransforms(system, changed) != kTransforms)
            state.SkipWithError("the query missed changes");
    }
    SetPerTransform(state);
    dispatch.UnregisterSystem(system);
}

void BM_ChangeQuery_PlainReference(benchmark::State& state)
{
    std::vector<uint64_t> changedMasks(kTransforms, 0);
    std::vector<uint32_t> changed;
    changed.reserve(kTransforms);
    const uint64_t bit = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (uint64_t& mask : changedMasks)
            mask |= bit;
        state.ResumeTiming();
        changed.clear();
        for (uint32_t i = 0; i < kTransforms; ++i)
        {
            if ((changedMasks[i] & bit) != 0)
            {
                changed.push_back(i);
                changedMasks[i] &= ~bit;
            }
        }
        benchmark::DoNotOptimize(changed.data());
        if (changed.size() != kTransforms)
            state.SkipWithError("the scan missed changes");
    }
    SetPerTransform(state);
}
} // namespace

BENCHMARK(BM_WorldMatrices_Engine)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldMatrices_GlmReference)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeQuery_Engine)->UseRealTime()->Unit(benchmark::kMicrosecond)->Apply(ThreadedRow);
BENCHMARK(BM_ChangeQuery_PlainReference)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    const int result = RunEngineBenchmarks(argc, argv);
    StopEngine();
    return result;
}
