#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

#include <cstdint>
#include <iterator>
#include <type_traits>

// Every slot is one pointer: the phases hold exactly their steps, one after the other.
typedef PlayerLoopCallbacks::UpdateFunction Slot;
static_assert(sizeof(PlayerLoopCallbacks::TimeUpdate) == 1 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::Initialization) == 7 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::EarlyUpdate) == 31 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::FixedUpdate) == 13 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::PreUpdate) == 10 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::Update) == 4 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::PreLateUpdate) == 12 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::PostLateUpdate) == 43 * sizeof(Slot));
static_assert(offsetof(PlayerLoopCallbacks, UIEvents) - offsetof(PlayerLoopCallbacks, TimeUpdate) ==
              PlayerLoopCallbacks::kStepCount * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::UIEvents) == 11 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::FrameEvents) == 5 * sizeof(Slot));
static_assert(std::is_trivially_destructible_v<PlayerLoopCallbacks>);

// Constant-initialised: null before any static constructor runs.
constinit PlayerLoopCallbacks gPlayerLoopCallbacks = {};

namespace
{
Slot* const kStepSlots[] = {
#define OXLEN_PLAYER_LOOP_PHASE(Phase, member)
#define OXLEN_PLAYER_LOOP_STEP(Phase, member, Step) &gPlayerLoopCallbacks.Phase.Step,
#define OXLEN_PLAYER_LOOP_PHASE_END(Phase)
#include "Runtime/Core/Callbacks/PlayerLoopSteps.def"
#undef OXLEN_PLAYER_LOOP_STEP
};

const char* const kStepSampleNames[] = {
#define OXLEN_PLAYER_LOOP_STEP(Phase, member, Step) #Phase "." #Step,
#include "Runtime/Core/Callbacks/PlayerLoopSteps.def"
#undef OXLEN_PLAYER_LOOP_PHASE
#undef OXLEN_PLAYER_LOOP_STEP
#undef OXLEN_PLAYER_LOOP_PHASE_END
};
static_assert(std::size(kStepSlots) == PlayerLoopCallbacks::kStepCount);
static_assert(std::size(kStepSampleNames) == PlayerLoopCallbacks::kStepCount);
} // namespace

PlayerLoopCallbacks::UpdateFunction* PlayerLoopCallbacks::GetStepSlot(size_t index)
{
    return kStepSlots[index];
}

bool PlayerLoopCallbacks::IsStepSlot(const UpdateFunction* slot)
{
    // The step slots are one run of pointers (asserted above).
    const uintptr_t first = reinterpret_cast<uintptr_t>(kStepSlots[0]);
    const uintptr_t address = reinterpret_cast<uintptr_t>(slot);
    return address >= first && address - first < kStepCount * sizeof(Slot) && (address - first) % sizeof(Slot) == 0;
}

const char* PlayerLoopCallbacks::GetStepSampleName(size_t index)
{
    return kStepSampleNames[index];
}
