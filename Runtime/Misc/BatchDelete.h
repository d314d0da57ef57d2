#pragma once
// Deleting many objects without stalling the main thread: the main thread only unregisters them (under the
// object-registry lock) and hands them over through a fixed-size ring; the "BatchDeleteObjects" thread runs
// their destructors and frees their memory.
// Without a running thread, batches are deleted on the committing thread.

#include <cstddef>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

enum
{
    kMaxBatchDeleteObjects = 256,
};

struct BatchDelete
{
    dynamic_array<Object*> objects{kMemDynamicArray};
    size_t capacity = 0;
};

void StartBatchDeleteThread();
// Finishes every committed batch, then ends the thread.
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// The bytes of the ring that carries batches to the thread (256 KiB below 2048 MB of memory, else 1 MiB);
// 0 while no thread runs.
size_t GetBatchDeleteStreamSize();

// A batch of capacity min(count, 256).
BatchDelete BeginBatchDelete(size_t count);
// Unregisters the batch's objects now; the thread deletes them later.
void CommitBatchDelete(BatchDelete& batch);
// Deletes the objects of the IDs (unknown IDs are skipped) in batches of at most 256; the number of
// batches committed. All of them are unregistered before the thread deletes the first.
size_t BatchDeleteObjects(const InstanceID* instanceIDs, size_t count);
// Waits until the thread has deleted everything committed so far.
void WaitForBatchDeletes();
