#pragma once
// What loading needs of the asynchronous texture and mesh uploads: the pending upload fence of an object.
// The texture and mesh modules answer for their objects; until one installs its query no object has an
// upload in flight.

#include <atomic>
#include <cstdint>

class Object;

struct AsyncUploadFence
{
    const std::atomic<uint64_t>* record = nullptr;
    uint64_t value = 0;

    // The record moves on once the upload queued under `value` is done.
    bool IsFinished() const { return record == nullptr || record->load(std::memory_order_acquire) != value; }
};

typedef bool (*AsyncUploadFenceQuery)(Object& object, AsyncUploadFence& fence);
void SetAsyncUploadFenceQuery(AsyncUploadFenceQuery query);
bool GetAsyncUploadFence(Object& object, AsyncUploadFence& fence);
