#pragma once
// Engine start and stop around the host's lifecycle: RuntimeInitialize runs once the boot
// configuration is read, RuntimeCleanup last. Both are idempotent and run on the main thread.

extern bool g_RuntimeInitialized;

void RuntimeInitialize();
void RuntimeCleanup();
