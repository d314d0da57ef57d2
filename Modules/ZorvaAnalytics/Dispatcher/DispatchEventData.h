#pragma once
// A finished analytics event record on its way into the upload pipeline. The analytics core builds it;
// the producer takes a reference while its job is queued, and the last release frees it.

#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>

class DataProducer;

struct DispatchEventData
{
    enum Flags : uint32_t
    {
        kCloseContainer = 1u << 0,
        kArchiveNow = 1u << 1,
        kAcceptWhenStopped = 1u << 2,
    };

    core::string eventName{kMemCloudService};
    core::string text{kMemCloudService};
    core::string url{kMemCloudService};
    uint32_t flags = 0;
    DataProducer* owner = nullptr;
    // 0 default, 1, 2 (its own body form), 3 (raw, alone, to its own URL).
    uint32_t kind = 0;
    std::atomic<int32_t> refCount{1};

    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
};

DispatchEventData* NewDispatchEventData(const char* eventName, const core::string& text, uint32_t flags,
                                        uint32_t kind = 0, const char* url = "");
