#pragma once
// The Metal device's textures by ID: each entry holds the texture sampled under the ID and, for a multisampled
// render surface, the resolved texture. Entries live in a resource-ID map, so out-of-range IDs are reported
// and read as none. Device thread only.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"

class MTLTexture;

struct MetalTextureEntry
{
    MTLTexture* texture = nullptr;  // retained
    MTLTexture* resolved = nullptr; // retained
};

class TexturesMetal
{
public:
    TexturesMetal() = default;
    // Every entry's textures go.
    ~TexturesMetal();
    TexturesMetal(const TexturesMetal&) = delete;
    TexturesMetal& operator=(const TexturesMetal&) = delete;

    // The texture of the ID becomes this one (null: none); the entry is made on first use.
    void RegisterNativeTexture(TextureID id, MTLTexture* texture);
    void SetResolvedTexture(TextureID id, MTLTexture* texture);
    // Null for an ID without an entry (and, reported, for one out of range).
    const MetalTextureEntry* GetEntry(TextureID id) const;
    MTLTexture* GetTexture(TextureID id) const;
    // The entry and its textures go.
    void DeleteTexture(TextureID id);
    void Clear();
    size_t GetEntryCount() const { return m_Count; }

private:
    MetalTextureEntry* GetOrCreateEntry(TextureID id);

    GfxResourceIDMap m_Entries;
    size_t m_Count = 0;
};
