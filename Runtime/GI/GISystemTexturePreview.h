#pragma once
// One GI texture of one GI system drawn over the screen after a camera has rendered, with a wire box around a
// renderer of that system; it can step through the scene's systems at an interval. Does nothing until a renderer
// is selected. Main thread.

#include "Platform/Enlighten/GeoBase.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

class EnlightenRuntimeManager;
class Texture2D;

// Changes when the manager applies albedo (albedo and emission views) or uploads outputs (the others).
Hash128 ComputeGIDebugTextureKey(const Geo::GeoGuid& system, int32_t type, int32_t albedoGeneration,
                                 int32_t outputGeneration);

class GISystemTexturePreview
{
public:
    // Destroys the texture held and clears the selection.
    void Reset();

    // While the world plays, with a manager: steps when cycling is due, rebuilds the texture when its key changed,
    // then draws it with the renderer's bounds.
    void Update(EnlightenRuntimeManager* manager, double realtime);
    // Moves the selection by `step` candidates of the scene's GI mapping, wrapping; nothing without candidates.
    void Select(EnlightenRuntimeManager* manager, int32_t step);

    int32_t renderer = 0;
    int32_t textureType = 3;
    Geo::GeoGuid system{0, 0};
    int32_t filterMode = 0;
    uint8_t cycle = 0;
    uint8_t cyclePaused = 0;
    int32_t currentIndex = 0;
    float interval = 2.0f;
    double nextStepTime = 0.0;

    Texture2D* GetTexture() const { return m_Texture; }
    const Hash128& GetTextureKey() const { return m_TextureKey; }

private:
    // The data hash of the selected system's view, as the manager knows it.
    void RefreshTexture(EnlightenRuntimeManager& manager);

    Hash128 m_TextureKey;
    Texture2D* m_Texture = nullptr;
};

// Made on first use; the camera updates it only once it exists.
GISystemTexturePreview& GetGISystemTexturePreview();
bool GISystemTexturePreviewExists();
// A camera's render ends here: updates the preview, once made, with the registered GI manager.
void UpdateGISystemTexturePreviewAfterRender();
