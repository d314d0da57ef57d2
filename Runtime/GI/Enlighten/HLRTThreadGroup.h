#pragma once
// The GI kit's thread group as the engine gives it: engine threads named "EnlightenWorker", one work record each.
// The kit's update thread creates the threads when it starts, hands every worker one task record per parallel
// phase of a solve through Run, which returns only when every worker has finished its record, and stops them when
// it ends. Each worker touches only its own record; its start and done semaphores order the hand-over.

#include "Platform/Enlighten/EnlightenThreadGroup.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Thread;
struct HLRTWorkerRecord;

class HLRTThreadGroup final : public Enlighten::IThreadGroup
{
public:
    // At least one thread.
    explicit HLRTThreadGroup(int32_t threadCount);
    ~HLRTThreadGroup() override;
    HLRTThreadGroup(const HLRTThreadGroup&) = delete;
    HLRTThreadGroup& operator=(const HLRTThreadGroup&) = delete;

    // Made with the label "GI"; freed by Release.
    static HLRTThreadGroup* Create(int32_t threadCount);
    void Release() override;

    void CreateThreads() override;
    void StopThreads() override;
    int32_t GetThreadCount() const override { return m_ThreadCount; }
    void Run(Enlighten::TaskRecord* records, const char* phase) override;

private:
    static void* WorkerMain(void* record);

    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<HLRTWorkerRecord*> m_Records;
};
