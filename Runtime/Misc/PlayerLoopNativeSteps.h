#pragma once
// The native steps of the player lifecycle itself: fills their slots of gPlayerLoopCallbacks, and
// the hook that runs the scripts' before-render callbacks. Called at the end of the engine's start-up,
// after the modules and classes filled theirs. Main thread.
void InitPlayerLoopCallbacks();
