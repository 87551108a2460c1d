#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

#include <type_traits>

// Every slot is one pointer: the phases hold exactly their steps.
typedef PlayerLoopCallbacks::UpdateFunction Slot;
static_assert(sizeof(PlayerLoopCallbacks::TimeUpdate) == 1 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::Initialization) == 7 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::EarlyUpdate) == 31 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::FixedUpdate) == 13 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::PreUpdate) == 10 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::Update) == 4 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::PreLateUpdate) == 12 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::PostLateUpdate) == 43 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::UIEvents) == 10 * sizeof(Slot));
static_assert(sizeof(PlayerLoopCallbacks::FrameEvents) == 5 * sizeof(Slot));
static_assert(std::is_trivially_destructible_v<PlayerLoopCallbacks>);

// Constant-initialised: null before any static constructor runs.
constinit PlayerLoopCallbacks gPlayerLoopCallbacks = {};
