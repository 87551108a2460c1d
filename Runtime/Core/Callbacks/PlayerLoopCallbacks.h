#pragma once
// The native work of the player loop. Each native step has one update function slot, filled by the
// subsystem that owns the step at its start-up and set back to null at its clean-up; a null slot
// means the step has no native work. Within a phase the slots follow the order of the steps in the
// default player loop (PlayerLoopSteps.def), which refers to each step by the address of its slot:
// slots never move. Beside them the managed class of every step, refreshed with the core class
// table. The event hooks are called from inside steps and from rendering and may be null. Main
// thread only.
//
// The global record is null at load time and never destroyed.
#include <cstddef>

#include "Runtime/Scripting/ScriptingTypes.h"

class Camera;

struct PlayerLoopCallbacks
{
    typedef void (*UpdateFunction)();

    // The managed class of step k and the slot of step k share the index k, in loop order.
    static constexpr size_t kStepCount = 121;
    ScriptingClassPtr stepTypes[kStepCount];

    // One struct of slots per phase, named after it.
    // clang-format off
#define OXLEN_PLAYER_LOOP_PHASE(Phase, member) struct {
#define OXLEN_PLAYER_LOOP_STEP(Phase, member, Step) UpdateFunction Step;
#define OXLEN_PLAYER_LOOP_PHASE_END(Phase) } Phase;
    // clang-format on
#include "Runtime/Core/Callbacks/PlayerLoopSteps.def"
#undef OXLEN_PLAYER_LOOP_PHASE
#undef OXLEN_PLAYER_LOOP_STEP
#undef OXLEN_PLAYER_LOOP_PHASE_END

    // "UIEvents.<hook>"
    struct
    {
        UpdateFunction UpdateCanvasRectTransform;
        UpdateFunction StandAloneRenderUpdateCanvasRectTransform;
        UpdateFunction AlignCanvasRectTransformWithCamera;
        UpdateFunction WillRenderCanvases;
        void (*CanvasManagerEmitGeometryForCamera)(Camera*);
        UpdateFunction CanvasmanagerEmitOnScreenGeometry;
        UpdateFunction CanvasManagerEmitOffScreenGeometry;
        void (*UIElementsRegisterRenderers)(int, bool);
        void (*CanvasManagerRenderOverlays)(int);
        UpdateFunction UIERenderOverlays;
        void (*IMGUIRenderOverlays)(int);
    } UIEvents;

    // "FrameEvents.<hook>"
    struct
    {
        UpdateFunction XRBeginFrame;
        UpdateFunction XREndFrame;
        UpdateFunction XRPostPresent;
        UpdateFunction NewInputBeforeRenderUpdate;
        UpdateFunction OnBeforeRenderCallback;
    } FrameEvents;

    // "CleanUp.<hook>"
    struct
    {
        UpdateFunction TextRenderingGarbageCollect;
    } CleanUp;

    // The step's slot in gPlayerLoopCallbacks, by loop index (below kStepCount).
    static UpdateFunction* GetStepSlot(size_t index);
    // Whether the address is one of the step slots of gPlayerLoopCallbacks.
    static bool IsStepSlot(const UpdateFunction* slot);
    // The step's sample name, "Phase.Step", by loop index.
    static const char* GetStepSampleName(size_t index);
    // Refreshes the step classes from the core class table (defined with the player loop, which
    // owns the managed side).
    static void InitializeScriptingClasses();
};

extern PlayerLoopCallbacks gPlayerLoopCallbacks;
