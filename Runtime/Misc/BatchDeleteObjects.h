#pragma once
// Batch deletion: the main thread takes a batch of objects out of the instance-id registry under one
// write lock (destruction step 1) and hands the pointers through a stream to the thread
// "BatchDeleteObjects", which runs their destructors and frees them (step 2). At most one batch is
// open at a time: its slots are the stream's next bytes. Batches are deleted in commit order.
#include <cstddef>
#include <cstdint>

class Object;

struct BatchDelete
{
    static constexpr size_t kMaxBatchSize = 256;

    uint64_t capacity = 0;
    uint64_t count = 0;
    Object** entries = nullptr;
};

// Engine start and clean-up; clean-up waits until every committed batch was deleted.
void InitializeBatchDelete();
void CleanupBatchDelete();
// Opens a batch of min(objectCount, 256) slots. Without the thread (before start-up, after clean-up)
// the batch is deleted on the main thread when committed.
void CreateBatchDelete(BatchDelete& batch, size_t objectCount);
// Step 1 for the filled slots (an object listed twice only once), then the batch goes to the thread.
void CommitBatchDelete(BatchDelete& batch);
// The registered objects of the ids (unknown ids are skipped), in batches of up to 256.
void BatchDeleteObjectInternal(const int* instanceIDs, int count);
// Committed batches the thread has not taken yet.
bool HasBatchDeleteObjects();
