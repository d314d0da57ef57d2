#include "Runtime/Graphics/AsyncUploadManager.h"

namespace
{
std::atomic<AsyncUploadFenceQuery> s_FenceQuery{nullptr};
}

void SetAsyncUploadFenceQuery(AsyncUploadFenceQuery query)
{
    s_FenceQuery.store(query, std::memory_order_release);
}

bool GetAsyncUploadFence(Object& object, AsyncUploadFence& fence)
{
    const AsyncUploadFenceQuery query = s_FenceQuery.load(std::memory_order_acquire);
    return query != nullptr && query(object, fence);
}
