#pragma once
// Runs a file operation that may fail for a moment (another process holding the file, a folder being
// scanned) again after a pause, a bounded number of times. The player asks nobody whether to retry.
#include "Runtime/Threads/CurrentThread.h"

struct RetriableOperation
{
    // At most `attempts` runs (one when 0 or 1), `delaySeconds` apart; true as soon as one succeeds.
    template <typename Operation>
    static bool Perform(Operation operation, int attempts, double delaySeconds)
    {
        bool succeeded = operation();
        for (int attempt = 1; !succeeded && attempt < attempts; ++attempt)
        {
            CurrentThread::SleepForSeconds(delaySeconds);
            succeeded = operation();
        }
        return succeeded;
    }
};
