#pragma once
// The content-loading module's parts in the module table: its internal calls, and at
// initialisation the player-loop step "EarlyUpdate.UpdateContentLoading" and the quit-time wait for
// every pending load (the step's slot is cleared again at clean-up).
void ExportContentLoadBindingsNew();
void InitializeContentLoadModule();
void CleanupContentLoadModule();
