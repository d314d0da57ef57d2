#pragma once
// Makes and owns the DSP graphs of the process and the handle allocator they share. Created on first use; when
// play mode ends it asks every graph for a sync (whose answer destroys the nodes scripts left), and before the
// script domain unloads it clears every graph. Main thread only.

#include "Modules/Audio/Public/csas/AudioHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct DSPGraph;

class DSPGraphFactory
{
public:
    // The allocator's first block and its refills.
    static constexpr int32_t kInitialHandles = 128;
    static constexpr int32_t kHandleRefill = 32;

    DSPGraphFactory();
    // Graphs still alive are destroyed, and said so.
    ~DSPGraphFactory();
    DSPGraphFactory(const DSPGraphFactory&) = delete;
    DSPGraphFactory& operator=(const DSPGraphFactory&) = delete;

    AudioHandle Create(int32_t speakerMode, uint32_t channels, uint32_t bufferLength, uint32_t sampleRate,
                       int32_t flag);
    void Destroy(AudioHandle graph);
    // The graph a valid handle names; null for an invalid one.
    DSPGraph* Resolve(AudioHandle graph) const;

    void OnExitPlayMode();
    void OnBeforeDomainUnload();

    AtomicAudioHandleAllocator& GetHandleAllocator() { return m_Handles; }

private:
    dynamic_array<DSPGraph*> m_Graphs;
    AtomicAudioHandleAllocator m_Handles;
};

// The process's factory, made on first use and destroyed at shutdown.
DSPGraphFactory& GetDSPGraphFactory();
DSPGraphFactory* GetDSPGraphFactoryIfExists();
