#include "Runtime/File/AsyncReadCommand.h"

AsyncReadCommand::AsyncReadCommand(CommandType type) : bytesReadPerRead(kMemDynamicArray)
{
    Reset(type);
}

void AsyncReadCommand::Reset(CommandType type)
{
    path.clear();
    status.store(kStatusNotRequested, std::memory_order_relaxed);
    commandType = type;
    priority = kPriorityNormal;
    readFlags = kFileReadNoFlags;
    callback = nullptr;
    userData = nullptr;
    fileInfoResult = nullptr;
    fileSize = 0;
    fileExists = false;
    cancelRequested.store(false, std::memory_order_relaxed);
    buffer = nullptr;
    size = 0;
    offset = 0;
    bytesRead = 0;
    readCommands = nullptr;
    bytesReadPerRead.clear_dealloc();
    fileHandleId = 0;
    dependency = JobFence();
    assetContext.Reset();
}
