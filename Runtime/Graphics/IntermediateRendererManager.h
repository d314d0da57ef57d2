#pragma once
// The per-camera lists of intermediate renderers: draw requests without a component that were queued for
// one particular camera, keyed by the camera's instance ID. A list is made when a camera first queues
// something, cleared after the camera has rendered and at the end of every frame, and destroyed with its
// camera. Requests without a camera go to the renderer scene's own list instead. Main thread only.

#include "Runtime/Core/Containers/hash_map.h"

#include <cstddef>
#include <cstdint>

class IntermediateRenderers;

class IntermediateRendererManager
{
public:
    IntermediateRendererManager();
    // Removes every list.
    ~IntermediateRendererManager();
    IntermediateRendererManager(const IntermediateRendererManager&) = delete;
    IntermediateRendererManager& operator=(const IntermediateRendererManager&) = delete;

    // The camera's list, made empty on first use.
    IntermediateRenderers& GetOrCreateList(int32_t cameraInstanceID);
    // Null when the camera never queued anything.
    IntermediateRenderers* FindList(int32_t cameraInstanceID) const;
    // Destroys the renderers from index keepCount on; a camera without a list gets none.
    void ClearList(int32_t cameraInstanceID, size_t keepCount = 0);
    // Every camera's list emptied, once a frame.
    void ClearAll();
    // When the camera is destroyed.
    void RemoveList(int32_t cameraInstanceID);
    size_t GetListCount() const { return m_Lists.size(); }

private:
    core::hash_map<int32_t, IntermediateRenderers*> m_Lists;
};

// Made at start-up, destroyed at shutdown; null outside.
IntermediateRendererManager* GetIntermediateRendererManagerPtr();
// The end of a frame's rendering: every camera's list cleared, then the graphics device's GPU fences polled.
void ClearAllCameraIntermediateRenderers();
