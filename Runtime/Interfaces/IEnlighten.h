#pragma once
// The real-time GI service: the only way to the GI kit. The lightmap settings apply each scene's GI data through
// it on scene load and unload, the scene load reads the data and suspends the kit meanwhile, cameras report their
// visible lights and reflection probes ask whether the GI output is current. Reached through GetIEnlighten, which
// answers null before the GI manager starts and after it shuts down. Main thread only.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
class EnlightenSceneMapping;
struct SharedLightData;

class IEnlighten
{
public:
    // Sets the renderer's emission colour in its GI system's material data; false when the renderer has none.
    virtual bool SetEmissive(BaseRenderer* renderer, const ColorRGBAf& colour) = 0;
    // Queues the renderer's GI system for new albedo; false when the renderer is not mapped.
    virtual bool RequestAlbedoUpdate(int32_t rendererInstanceID) = 0;
    // The folder of the scene's GI data: "Scenes/Level.scene" gives "Scenes/GI/Level".
    virtual void GetGIDataFolder(int32_t sceneHandle, core::string& folder) = 0;
    // ApplySceneData with the scene's folder and the current lightmap settings' mapping.
    virtual void ApplyCurrentSceneData(int32_t sceneHandle) = 0;
    // Makes the kit's systems and probe sets those of the mapping (and of every scene still loaded).
    virtual void ApplySceneData(int32_t sceneHandle, const core::string& folder,
                                const EnlightenSceneMapping& mapping) = 0;
    // Reads the GI data files of the mapping's systems and probe sets, to wait until the scene is applied;
    // ends the suspension. Always true: missing files are reported by their readers.
    virtual bool LoadSceneData(int32_t sceneHandle, const core::string& folder,
                               const EnlightenSceneMapping& mapping) = 0;
    virtual void RequestAlbedoUpdateAll() = 0;
    // The next frame sends the environment again.
    virtual void InvalidateEnvironment() = 0;
    // Until the next LoadSceneData the frame update does nothing.
    virtual void SuspendUpdates() = 0;
    virtual void Unused9() = 0;
    // Every system's solution is current and its atlas textures are uploaded and filled.
    virtual bool AreSystemsUpToDate() = 0;
    virtual uint8_t GetSynchronousUpdate() const = 0;
    // Set: each frame solves until every system's update counter ran out.
    virtual void SetSynchronousUpdate(uint8_t synchronous) = 0;
    virtual int32_t GetEnvironmentResolution() const = 0;
    // RGBA floats of six faces of resolution² texels, or empty to forget what was set; false for another length.
    virtual bool SetEnvironmentData(const dynamic_array<float>& data) = 0;
    virtual size_t GetPendingAlbedoCount() const = 0;
    virtual uint8_t GetGpuAlbedoAllowed() const = 0;
    virtual void SetGpuAlbedoAllowed(uint8_t allowed) = 0;
    // The lights one camera's light culling found visible.
    virtual void SetVisibleLights(const SharedLightData* const* lights, size_t count) = 0;

protected:
    ~IEnlighten() = default;
};
