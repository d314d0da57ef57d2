#pragma once
// The global manager of streaming cameras: it lists the enabled streaming controllers and, once per frame,
// hands their camera records to texture streaming, then (when the quality level adds all cameras) every
// camera that carries no controller. While it exists texture streaming no longer adds cameras itself.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <list>

class StreamingManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(StreamingManager, GlobalGameManager)
public:
    typedef std::list<InstanceID, stl_allocator<InstanceID, kMemTextureStreamingId>> ControllerList;

    StreamingManager(MemLabelId label, ObjectCreationMode mode);
    ~StreamingManager() override;

    // Front first.
    void AddController(InstanceID controller);
    // Every entry of the controller.
    void RemoveController(InstanceID controller);
    const ControllerList& GetControllers() const { return m_Controllers; }

    // Hands this frame's cameras to texture streaming (only while it is active on a device that streams).
    void GatherCameras();

private:
    ControllerList m_Controllers;
};

// The manager of its slot; null while the player data brought none.
StreamingManager* GetStreamingManagerPtr();
