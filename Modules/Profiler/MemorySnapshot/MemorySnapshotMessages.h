#pragma once
// The player-connection messages of memory snapshots and profiling screenshots.
#include "Runtime/Utilities/OxlenGUID.h"

namespace profiling::memory
{
// Tool to player: u32 capture flags (exactly 4 bytes).
extern const OxlenGUID kSnapshotRequestMessage;
// Player to tool: begin (empty), chunks of up to 65536 bytes of the capture stream, end (empty).
extern const OxlenGUID kSnapshotDataBeginMessage;
extern const OxlenGUID kSnapshotDataChunkMessage;
extern const OxlenGUID kSnapshotDataEndMessage;
// Player to tool: the snapshot was refused or cancelled (empty).
extern const OxlenGUID kSnapshotTerminateMessage;
// Tool to player: the payload is ignored.
extern const OxlenGUID kScreenshotRequestMessage;
// Player to tool: the 16-byte header, the pixel data, end (empty), or terminate (empty).
extern const OxlenGUID kScreenshotHeaderMessage;
extern const OxlenGUID kScreenshotDataMessage;
extern const OxlenGUID kScreenshotDataEndMessage;
extern const OxlenGUID kScreenshotTerminateMessage;
} // namespace profiling::memory
