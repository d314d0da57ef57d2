#pragma once
// Turns a display provider's texture requests into engine render textures. Requests (from any thread) only go
// onto two lock-free rings; at the next renderThreadSync the main thread sets up every requested texture, then
// creates them in request order, so that the graphics back end, asking the VR device for the storage of each
// surface flagged for it, is handed the provider's native textures in the order they were pushed. Ids start at 1,
// are shared by every display subsystem and are never reused.
//
// While requests are pending the manager is attached: it answers the VR device shim's eye-surface entries and
// listens on renderThreadSync. A sync that finds nothing to do detaches it again.

#include "Modules/XR/Subsystems/Display/XRDisplaySubsystemInterface.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RenderTexture;
struct RenderSurfaceBase;

struct XRTextureEntry
{
    // Owned.
    RenderTexture* texture = nullptr;
    // As processed: the native pointers the engine allocated are filled in after creation.
    XRTextureRequest request = {};
    // Surfaces of a referenced texture of an earlier batch, else null.
    RenderSurfaceBase* colorShare = nullptr;
    RenderSurfaceBase* depthShare = nullptr;
    bool colorFromProvider = false;
    bool depthFromProvider = false;
};

class XRTextureManager
{
public:
    XRTextureManager();
    virtual ~XRTextureManager();
    XRTextureManager(const XRTextureManager&) = delete;
    XRTextureManager& operator=(const XRTextureManager&) = delete;

    // Any thread. 0 with the new id; 1 (and no id) when the create ring is full.
    int32_t RequestCreateTexture(const XRTextureRequest& request, uint32_t& id);
    // Any thread. 1 when the destroy ring is full.
    int32_t RequestDestroyTexture(uint32_t id);
    RenderTexture* FindTexture(uint32_t id) const;
    const XRTextureEntry* FindEntry(uint32_t id) const;
    // Main thread, at renderThreadSync while attached.
    void ProcessRequests();
    void DestroyAllTextures();
    bool IsAttached() const { return m_Attached; }
    size_t GetTextureCount() const { return m_Textures.size(); }

    // The process-wide list of native textures waiting for a surface; the oldest is handed out first.
    static dynamic_array<void*>& PendingNativeTextures();

private:
    struct QueuedRequest
    {
        uint32_t id;
        uint32_t reserved;
        XRTextureRequest request;
    };

    void Attach();
    void Detach();
    void SetupRenderTextureFromXRRequest(const QueuedRequest& queued, XRTextureEntry& entry);

    MultiWriterSingleReaderAtomicCircularBuffer m_CreateQueue{1024};
    MultiWriterSingleReaderAtomicCircularBuffer m_DestroyQueue{128};
    core::hash_map<uint32_t, XRTextureEntry> m_Textures;
    bool m_Attached = false;
};
