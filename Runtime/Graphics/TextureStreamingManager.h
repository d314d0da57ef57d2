#pragma once
// Texture mip streaming as far as textures reach it: the manager knows every 2D texture (streamed ones by a
// record of their level sizes, requested and resident levels; the others by the memory they take), answers
// how many top levels a streamed texture's first upload skips and how many it holds, and keeps the settings
// of the quality level in force. Made by the 2D texture class at start-up, destroyed at its clean-up.
//
// Mip level numbers: 0 is the full-resolution level; level m means levels m and smaller are on the device.
// Level sizes are tracked for levels 0 to 8.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Texture2D;

class TextureStreamingManager
{
public:
    static constexpr int kTrackedLevels = 9;

    struct TextureRecord
    {
        // Width x height of level 0; -1 marks a free record.
        float texelCount = -1.0f;
        int8_t priority = 0;
        uint8_t reserved = 255;
        uint8_t requestedLevel = 0;
        uint8_t residentLevel = 0;
        // Entry m: bytes of levels m to 8 together.
        int32_t levelSizes[kTrackedLevels] = {};
        // The next free record while this one is free.
        int32_t nextFree = -1;
    };

    TextureStreamingManager();
    ~TextureStreamingManager();
    TextureStreamingManager(const TextureStreamingManager&) = delete;
    TextureStreamingManager& operator=(const TextureStreamingManager&) = delete;

    // Only once the manager is initialised (its first activation); a texture with an index is not added twice.
    void AddTexture(Texture2D& texture);
    // Nothing for a texture without a streaming index.
    void RemoveTexture(Texture2D& texture);
    // The larger of the quality level's largest level reduction and the master texture limit.
    int32_t GetInitialMipLevel() const;
    // The streamed texture's resident level; 0 for a texture that is not streamed.
    int32_t GetResidentMipLevel(const Texture2D& texture) const;
    // The device streams textures, streaming is active and the budget is not 0.
    bool IsStreamingInForce() const;

    // Activating on a device that streams initialises the manager the first time: every live 2D texture
    // is added then.
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }
    bool IsInitialized() const { return m_Initialized; }
    // Megabytes, kept in bytes.
    void SetMemoryBudget(float megabytes);
    uint64_t GetMemoryBudget() const { return m_BudgetBytes; }
    void SetRenderersPerFrame(int32_t count);
    int32_t GetRenderersPerFrame() const { return m_RenderersPerFrame; }

    const TextureRecord* GetRecord(int32_t index) const;
    int32_t GetStreamedTextureCount() const { return m_UsedRecords; }
    size_t GetNonStreamedTextureCount() const { return m_NonStreamed.size(); }
    uint64_t GetNonStreamedMemory() const { return m_NonStreamedMemory; }

private:
    dynamic_array<TextureRecord> m_Records;
    // By record index; null for a free record.
    dynamic_array<Texture2D*> m_Streamed;
    dynamic_array<Texture2D*> m_NonStreamed;
    int32_t m_FreeHead = -1;
    int32_t m_UsedRecords = 0;
    int32_t m_FreeRecords = 0;
    uint64_t m_NonStreamedMemory = 0;
    uint64_t m_BudgetBytes = 0;
    int32_t m_RenderersPerFrame = 512;
    bool m_Active = false;
    bool m_Initialized = false;
    bool m_StatisticsStale = true;
};

TextureStreamingManager* GetTextureStreamingManagerPtr();
void CreateTextureStreamingManager();
void DestroyTextureStreamingManager();
