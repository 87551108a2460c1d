#include "Modules/Profiler/MemorySnapshot/MemorySnapshotMessages.h"

namespace profiling::memory
{
const OxlenGUID kSnapshotRequestMessage = StringToGUID("4b9386de901a4ae2bb70084edca4c7f4");
const OxlenGUID kSnapshotDataBeginMessage = StringToGUID("c626f85c1d3492369e59250f015f8129");
const OxlenGUID kSnapshotDataChunkMessage = StringToGUID("edcadf462a69df81547ff4f30a52530c");
const OxlenGUID kSnapshotDataEndMessage = StringToGUID("80491b35c7645ea780edbe7c1d834138");
const OxlenGUID kSnapshotTerminateMessage = StringToGUID("249d2ef8bbc643e1808e45b25a5418b8");
const OxlenGUID kScreenshotRequestMessage = StringToGUID("c6acdfa9c1bc94739c1b2b546fc3e2ef");
const OxlenGUID kScreenshotHeaderMessage = StringToGUID("bba06f5e3785a5c6ae74a3d1d07d70df");
const OxlenGUID kScreenshotDataMessage = StringToGUID("7f385f8d3fe694d8da3C677e04783104");
const OxlenGUID kScreenshotDataEndMessage = StringToGUID("5cd188e4f8aa187138c73fef1683c66d");
const OxlenGUID kScreenshotTerminateMessage = StringToGUID("cb78a637fe78095b3c88d015e79fb437");
} // namespace profiling::memory
