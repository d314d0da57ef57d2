/*
 * Keeps the DSP graphs in an array whose index is the id written into each graph's handle, so
 * resolving a handle is a validity test, a range check and an array read. Create fills the lowest
 * empty entry and Destroy empties it again, so the array can hold nulls and each loop over it
 * skips them. The constructor registers two global callbacks with the factory as their user data;
 * they forward the end of play mode and the domain unload to the living graphs, and the destructor
 * unregisters them.
 */
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"

#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<DSPGraphFactory> s_Factory(kMemAudio, 16, "Audio", "DSPGraphFactory");

void ExitPlayMode(const void* factory)
{
    const_cast<DSPGraphFactory*>(static_cast<const DSPGraphFactory*>(factory))->OnExitPlayMode();
}

void BeforeDomainUnload(const void* factory)
{
    const_cast<DSPGraphFactory*>(static_cast<const DSPGraphFactory*>(factory))->OnBeforeDomainUnload();
}
} // namespace

DSPGraphFactory& GetDSPGraphFactory()
{
    return *s_Factory.Get();
}

DSPGraphFactory* GetDSPGraphFactoryIfExists()
{
    return s_Factory.GetIfExists();
}

DSPGraphFactory::DSPGraphFactory() : m_Graphs(kMemAudio), m_Handles(kInitialHandles, kHandleRefill, kMemAudio)
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    if (!callbacks.exitPlayMode.IsRegistered(&ExitPlayMode, this))
        callbacks.exitPlayMode.Register(&ExitPlayMode, this);
    if (!callbacks.beforeDomainUnload.IsRegistered(&BeforeDomainUnload, this))
        callbacks.beforeDomainUnload.Register(&BeforeDomainUnload, this);
}

DSPGraphFactory::~DSPGraphFactory()
{
    bool leftover = false;
    for (DSPGraph* graph : m_Graphs)
        if (graph != nullptr)
        {
            leftover = true;
            // The slot is read from the graph itself, so this has to come before the delete.
            m_Handles.Release(graph->GetHandle().slot);
            ZORVA_DELETE(graph, kMemAudio);
        }
    if (leftover)
        ErrorString("One or more DSPGraph's still exists on shutdown, destroy all graphs before program shutdown");
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.exitPlayMode.Unregister(&ExitPlayMode, this);
    callbacks.beforeDomainUnload.Unregister(&BeforeDomainUnload, this);
}

AudioHandle DSPGraphFactory::Create(int32_t speakerMode, uint32_t channels, uint32_t bufferLength,
                                    uint32_t sampleRate, int32_t flag)
{
    // With graphs at 0 and 2, the next one goes to 1; only a full array grows.
    size_t index = 0;
    while (index < m_Graphs.size() && m_Graphs[index] != nullptr)
        ++index;
    if (index == m_Graphs.size())
    {
        m_Graphs.reserve(m_Graphs.size() + 8);
        m_Graphs.push_back(nullptr);
    }
    AudioHandle handle = m_Handles.Acquire();
    // Set before the graph is built, so the graph's handle and the returned one carry the same
    // index.
    handle.SetId(int32_t(index));
    DSPGraph* graph = ZORVA_NEW(DSPGraph, kMemAudio)(handle, &m_Handles);
    m_Graphs[index] = graph;
    graph->InitializeFormat(speakerMode, channels, bufferLength, sampleRate, flag);
    return handle;
}

DSPGraph* DSPGraphFactory::Resolve(AudioHandle graph) const
{
    // Entries are reused, so an old handle must fail IsValid: its index may already belong to a
    // newer graph.
    if (!graph.IsValid() || size_t(graph.GetId()) >= m_Graphs.size())
        return nullptr;
    return m_Graphs[size_t(graph.GetId())];
}

void DSPGraphFactory::Destroy(AudioHandle handle)
{
    DSPGraph* graph = Resolve(handle);
    if (graph == nullptr)
        return;
    // Emptied first, so Resolve gives null while the graph is being deleted.
    m_Graphs[size_t(handle.GetId())] = nullptr;
    ZORVA_DELETE(graph, kMemAudio);
    m_Handles.Release(handle.slot);
}

void DSPGraphFactory::OnExitPlayMode()
{
    for (DSPGraph* graph : m_Graphs)
        if (graph != nullptr)
            graph->RequestSync();
}

void DSPGraphFactory::OnBeforeDomainUnload()
{
    for (DSPGraph* graph : m_Graphs)
        if (graph != nullptr)
            graph->ClearForUnload();
}
