#pragma once
// Keeps every registered custom render texture in lists by initialisation and update mode and, once per frame
// in "PostLateUpdate/UpdateCustomRenderTextures", ticks them, initialises and updates them in dependency order
// (a texture after the custom render textures it reads) and empties its one-shot lists. An update draws the
// update material once per zone group, six vertices per zone, with the zones handed over as shader arrays.
// Main thread only.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CustomRenderTexture;
class Material;
struct DeviceDepthState;

class CustomRenderTextureManager
{
public:
    CustomRenderTextureManager();
    ~CustomRenderTextureManager();
    CustomRenderTextureManager(const CustomRenderTextureManager&) = delete;
    CustomRenderTextureManager& operator=(const CustomRenderTextureManager&) = delete;

    // Refused (with its message) for a material that uses a grab pass.
    void Add(CustomRenderTexture& texture);
    void Remove(CustomRenderTexture& texture);
    void OnModesChanged(CustomRenderTexture& texture);
    // Ignored for real-time modes; updates accumulate, an initialisation is pending at most once.
    void RequestUpdate(CustomRenderTexture& texture, int32_t count);
    void RequestInitialize(CustomRenderTexture& texture);
    // Once per frame unless forced.
    void Update(bool force);
    // After a device reset: the manager's resources anew, and every texture initialised and updated again.
    void ReloadResources();

    bool IsRegistered(const CustomRenderTexture& texture) const;
    int32_t GetLastUpdatedFrame() const { return m_LastUpdatedFrame; }
    Material* GetCopyMaterial() const { return m_CopyMaterial; }
    // Whether a's update goes before b's.
    static bool UpdatesFirst(const CustomRenderTexture& a, const CustomRenderTexture& b);

private:
    typedef dynamic_array<CustomRenderTexture*> TextureList;

    void CreateResources();
    void DestroyResources();
    void FlushAddedLists();
    void InitializeTextures(const TextureList& textures);
    void UpdateTextures(const TextureList& textures);
    // False when nothing was drawn.
    bool InitializeTexture(CustomRenderTexture& texture);
    bool UpdateTexture(CustomRenderTexture& texture);
    void DrawInitialization(CustomRenderTexture& texture, int32_t target);
    void DrawUpdate(CustomRenderTexture& texture, Material& material, int32_t target);
    static void SortByDependencies(TextureList& textures);
    void ResetZoneArrays(Material& material) const;

    // Every list under "DynamicArray".
    TextureList m_Textures;
    TextureList m_InitializeOnce;
    TextureList m_InitializeAlways;
    TextureList m_UpdateAlways;
    // One entry per requested update.
    TextureList m_UpdateOnce;
    // Add fills m_Added[m_AddedIndex]; a flush empties the other one first.
    int32_t m_AddedIndex = 0;
    TextureList m_Added[2];
    Material* m_CopyMaterial = nullptr;
    DeviceDepthState* m_ZoneDepthState = nullptr;
    bool m_MaterialsReady = false;
    bool m_UpdateAlwaysChanged = false;
    int32_t m_CentersID = -1;
    int32_t m_SizesAndRotationsID = -1;
    int32_t m_PrimitiveIDsID = -1;
    int32_t m_ParametersID = -1;
    int32_t m_InfoID = -1;
    int32_t m_SelfTexture2DID = -1;
    int32_t m_SelfTexture3DID = -1;
    int32_t m_SelfTextureCubeID = -1;
    int32_t m_LastUpdatedFrame = -1;
};

// Null before the render-settings class started it and after it stopped.
CustomRenderTextureManager* GetCustomRenderTextureManagerPtr();
CustomRenderTextureManager& GetCustomRenderTextureManager();
// The manager's life with the render-settings class: it fills its player-loop slot and joins the device's
// reload callbacks.
void CreateCustomRenderTextureManager();
void DestroyCustomRenderTextureManager();
