#pragma once
// The player's side of drawing a frame: rendering the displays, presenting the finished frame (at
// once or at the start of the next frame, by the device's present mode), the frame-boundary
// notifications and the per-frame cache clean-up. Called by the player-loop steps, and by the host
// (PlayerRender(true)) while the first scene loads. Main thread.
class Camera;

// Renders every active display; with `presentNow` ends the device's frame and presents it.
void PlayerRender(bool presentNow);
void PresentFrame();
// Batch mode presents nothing: only the dynamic vertex-buffer frame ends.
void PresentAndSync();
// Presents in mode 1, and in mode 0 on the first frame; then the first frame is over.
void PresentAfterDraw(int presentMode);

void PlayerSendFrameStarted();
void PlayerSendFrameComplete();
void PlayerCleanupCachedData();

// Wrappers of the UI event hooks, each calling only the hooks that are filled.
void PlayerUpdateCanvases(bool standalone);
void PlayerEmitCanvasGeometry();
void PlayerEmitCanvasGeometryForCamera(Camera* camera);
void PlayerRenderCanvasOverlays(int display);
void PlayerRenderUIEPanelOverlays();
void PlayerRenderOxlenGUI(int display);
