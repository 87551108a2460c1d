#pragma once
// The native work of the player loop. Each native step has one update function slot, filled by the
// subsystem that owns the step at its start-up and set back to null at its clean-up; a null slot
// means the step has no native work. Within a phase the slots follow the order of the steps in the
// default player loop, which builds each phase by walking them in order. The event hooks are called
// from inside steps and may be null. Main thread only.
//
// The global record is null at load time and never destroyed.

struct PlayerLoopCallbacks
{
    typedef void (*UpdateFunction)();

    struct
    {
        UpdateFunction WaitForLastPresentationAndUpdateTime;
    } TimeUpdate;

    struct
    {
        UpdateFunction ProfilerStartFrame;
        UpdateFunction UpdateCameraMotionVectors;
        UpdateFunction DirectorSampleTime;
        UpdateFunction AsyncUploadTimeSlicedUpdate;
        UpdateFunction SynchronizeInputs;
        UpdateFunction SynchronizeState;
        UpdateFunction XREarlyUpdate;
    } Initialization;

    struct
    {
        UpdateFunction PollPlayerConnection;
        UpdateFunction GpuTimestamp;
        UpdateFunction AnalyticsCoreStatsUpdate;
        UpdateFunction OxlenWebRequestUpdate;
        UpdateFunction ExecuteMainThreadJobs;
        UpdateFunction ProcessMouseInWindow;
        UpdateFunction ClearIntermediateRenderers;
        UpdateFunction ClearLines;
        UpdateFunction PresentBeforeUpdate;
        UpdateFunction ResetFrameStatsAfterPresent;
        UpdateFunction UpdateAsyncReadbackManager;
        UpdateFunction UpdateStreamingManager;
        UpdateFunction UpdateTextureStreamingManager;
        UpdateFunction UpdatePreloading;
        UpdateFunction UpdateContentLoading;
        UpdateFunction RendererNotifyInvisible;
        UpdateFunction PlayerCleanupCachedData;
        UpdateFunction UpdateMainGameViewRect;
        UpdateFunction UpdateCanvasRectTransform;
        UpdateFunction XRUpdate;
        UpdateFunction UpdateInputManager;
        UpdateFunction ProcessRemoteInput;
        UpdateFunction ScriptRunDelayedStartupFrame;
        UpdateFunction UpdateKinect;
        UpdateFunction DeliverIosPlatformEvents;
        UpdateFunction ARCoreUpdate;
        UpdateFunction DispatchEventQueueEvents;
        UpdateFunction Physics2DEarlyUpdate;
        UpdateFunction PhysicsResetInterpolatedTransformPosition;
        UpdateFunction SpriteAtlasManagerUpdate;
        UpdateFunction PerformanceAnalyticsUpdate;
    } EarlyUpdate;

    struct
    {
        UpdateFunction ClearLines;
        UpdateFunction NewInputFixedUpdate;
        UpdateFunction DirectorFixedSampleTime;
        UpdateFunction AudioFixedUpdate;
        UpdateFunction ScriptRunBehaviourFixedUpdate;
        UpdateFunction DirectorFixedUpdate;
        UpdateFunction LegacyFixedAnimationUpdate;
        UpdateFunction XRFixedUpdate;
        UpdateFunction PhysicsFixedUpdate;
        UpdateFunction Physics2DFixedUpdate;
        UpdateFunction PhysicsClothFixedUpdate;
        UpdateFunction DirectorFixedUpdatePostPhysics;
        UpdateFunction ScriptRunDelayedFixedFrameRate;
    } FixedUpdate;

    struct
    {
        UpdateFunction PhysicsUpdate;
        UpdateFunction Physics2DUpdate;
        UpdateFunction PhysicsClothUpdate;
        UpdateFunction CheckTexFieldInput;
        UpdateFunction IMGUISendQueuedEvents;
        UpdateFunction NewInputUpdate;
        UpdateFunction SendMouseEvents;
        UpdateFunction AIUpdate;
        UpdateFunction WindUpdate;
        UpdateFunction UpdateVideo;
    } PreUpdate;

    struct
    {
        UpdateFunction ScriptRunBehaviourUpdate;
        UpdateFunction ScriptRunDelayedDynamicFrameRate;
        UpdateFunction ScriptRunDelayedTasks;
        UpdateFunction DirectorUpdate;
    } Update;

    struct
    {
        UpdateFunction AIUpdatePostScript;
        UpdateFunction DirectorUpdateAnimationBegin;
        UpdateFunction LegacyAnimationUpdate;
        UpdateFunction DirectorUpdateAnimationEnd;
        UpdateFunction DirectorDeferredEvaluate;
        UpdateFunction UIElementsUpdatePanels;
        UpdateFunction EndGraphicsJobsAfterScriptUpdate;
        UpdateFunction ConstraintManagerUpdate;
        UpdateFunction ParticleSystemBeginUpdateAll;
        UpdateFunction Physics2DLateUpdate;
        UpdateFunction PhysicsLateUpdate;
        UpdateFunction ScriptRunBehaviourLateUpdate;
    } PreLateUpdate;

    struct
    {
        UpdateFunction PlayerSendFrameStarted;
        UpdateFunction DirectorLateUpdate;
        UpdateFunction ScriptRunDelayedDynamicFrameRate;
        UpdateFunction PhysicsSkinnedClothBeginUpdate;
        UpdateFunction UpdateRectTransform;
        UpdateFunction PlayerUpdateCanvases;
        UpdateFunction UpdateAudio;
        UpdateFunction VFXUpdate;
        UpdateFunction ParticleSystemEndUpdateAll;
        UpdateFunction EndGraphicsJobsAfterScriptLateUpdate;
        UpdateFunction UpdateCustomRenderTextures;
        UpdateFunction XRPostLateUpdate;
        UpdateFunction UpdateAllRenderers;
        UpdateFunction UpdateLightProbeProxyVolumes;
        UpdateFunction EnlightenRuntimeUpdate;
        UpdateFunction UpdateAllSkinnedMeshes;
        UpdateFunction ProcessWebSendMessages;
        UpdateFunction SortingGroupsUpdate;
        UpdateFunction UpdateVideoTextures;
        UpdateFunction UpdateVideo;
        UpdateFunction DirectorRenderImage;
        UpdateFunction PlayerEmitCanvasGeometry;
        UpdateFunction PhysicsSkinnedClothFinishUpdate;
        UpdateFunction FinishFrameRendering;
        UpdateFunction BatchModeUpdate;
        UpdateFunction PlayerSendFrameComplete;
        UpdateFunction UpdateCaptureScreenshot;
        UpdateFunction PresentAfterDraw;
        UpdateFunction ClearImmediateRenderers;
        UpdateFunction PlayerSendFramePostPresent;
        UpdateFunction UpdateResolution;
        UpdateFunction InputEndFrame;
        UpdateFunction TriggerEndOfFrameCallbacks;
        UpdateFunction GUIClearEvents;
        UpdateFunction ShaderHandleErrors;
        UpdateFunction ResetInputAxis;
        UpdateFunction ThreadedLoadingDebug;
        UpdateFunction ProfilerSynchronizeStats;
        UpdateFunction MemoryFrameMaintenance;
        UpdateFunction ExecuteGameCenterCallbacks;
        UpdateFunction XRPreEndFrame;
        UpdateFunction ProfilerEndFrame;
        UpdateFunction GraphicsWarmupPreloadedShaders;
    } PostLateUpdate;

    // "UIEvents.<hook>"
    struct
    {
        UpdateFunction UpdateCanvasRectTransform;
        UpdateFunction StandAloneRenderUpdateCanvasRectTransform;
        UpdateFunction AlignCanvasRectTransformWithCamera;
        UpdateFunction WillRenderCanvases;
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
};

extern PlayerLoopCallbacks gPlayerLoopCallbacks;
