#pragma once
// The host's service call-outs as oxlen-player answers them. Every call-out first gets a neutral
// body, which answers like a library thunk without a body does and reports its first call on
// standard error as "oxlen-player: unexpected call-out <name>", unless this host expects the call
// and the neutral answer is its own. Then the services the player really serves get their bodies:
// the rendering API, the device's facts and the displays, one 1920x1080 display at 60 Hz, each
// answered from its record. The folders are installed with them (PlayerFolders.h). Installed on the
// main thread before the runtime starts.

struct PlayerCalloutOptions
{
    // -1 batch mode (no rendering), 4 Metal.
    int renderingAPI = -1;
    // False installs only the call-outs the library calls, leaving the stored-only ones unset, as a
    // host that installs no more than it must.
    bool storedOnly = true;
};

void InstallPlayerCallouts(const PlayerCalloutOptions& options);

// Hands the library the host's display list, before the engine starts without graphics.
void ReportPlayerDisplays();
