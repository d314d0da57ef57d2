#include "Runtime/Graphics/TextureStreamingManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <climits>

namespace
{
namespace texture_streaming
{
TextureStreamingManager* s_Manager = nullptr;

int32_t LevelDimension(int32_t size, int32_t level)
{
    const int32_t scaled = size >> level;
    return scaled > 1 ? scaled : 1;
}

// Bytes the texture takes on the device: its images with their chains.
uint64_t TextureMemory(const Texture2D& texture)
{
    const TextureFormat format = GetUncrunchedFormat(texture.GetTextureFormat());
    return GetMipChainOffset(texture.GetDataWidth(), texture.GetDataHeight(), format, texture.CountMipmaps()) *
           uint64_t(std::max(texture.GetImageCount(), 1));
}
} // namespace texture_streaming
} // namespace

TextureStreamingManager::TextureStreamingManager()
    : m_Records(kMemTextureStreaming), m_Streamed(kMemTextureStreaming), m_NonStreamed(kMemTextureStreaming)
{
}

TextureStreamingManager::~TextureStreamingManager()
{
    for (Texture2D* texture : m_Streamed)
        if (texture != nullptr)
            texture->SetStreamingIndex(-1);
    for (Texture2D* texture : m_NonStreamed)
        texture->SetStreamingIndex(-1);
}

void TextureStreamingManager::AddTexture(Texture2D& texture)
{
    using namespace texture_streaming;
    if (!m_Initialized || texture.GetStreamingIndex() >= 0)
        return;
    if (!texture.GetStreamingMipmaps())
    {
        texture.SetStreamingIndex(int32_t(m_NonStreamed.size()));
        m_NonStreamed.push_back(&texture);
        m_NonStreamedMemory += TextureMemory(texture);
        m_StatisticsStale = true;
        return;
    }
    int32_t index = m_FreeHead;
    if (index >= 0)
    {
        m_FreeHead = m_Records[size_t(index)].nextFree;
        --m_FreeRecords;
    }
    else
    {
        index = int32_t(m_Records.size());
        m_Records.push_back(TextureRecord());
        m_Streamed.push_back(nullptr);
    }
    TextureRecord& record = m_Records[size_t(index)];
    record = TextureRecord();
    record.texelCount = float(texture.GetDataWidth()) * float(texture.GetDataHeight());
    record.priority = int8_t(std::clamp(texture.GetStreamingMipmapsPriority(), -128, 127));
    const uint8_t initial = uint8_t(IsStreamingInForce() ? std::clamp(GetInitialMipLevel(), 0, 127) : 0);
    record.requestedLevel = record.residentLevel = initial;
    const TextureFormat format = GetUncrunchedFormat(texture.GetTextureFormat());
    uint64_t sum = 0;
    for (int level = kTrackedLevels - 1; level >= 0; --level)
    {
        sum += GetTextureLevelSize(LevelDimension(texture.GetDataWidth(), level),
                                   LevelDimension(texture.GetDataHeight(), level), format);
        record.levelSizes[level] = int32_t(std::min<uint64_t>(sum, INT32_MAX));
    }
    m_Streamed[size_t(index)] = &texture;
    ++m_UsedRecords;
    texture.SetStreamingIndex(index);
    m_StatisticsStale = true;
}

void TextureStreamingManager::RemoveTexture(Texture2D& texture)
{
    using namespace texture_streaming;
    const int32_t index = texture.GetStreamingIndex();
    if (index < 0)
        return;
    if (size_t(index) < m_Streamed.size() && m_Streamed[size_t(index)] == &texture)
    {
        TextureRecord& record = m_Records[size_t(index)];
        record.texelCount = -1.0f;
        record.nextFree = m_FreeHead;
        m_FreeHead = index;
        m_Streamed[size_t(index)] = nullptr;
        --m_UsedRecords;
        ++m_FreeRecords;
    }
    else if (size_t(index) < m_NonStreamed.size() && m_NonStreamed[size_t(index)] == &texture)
    {
        m_NonStreamedMemory -= std::min(m_NonStreamedMemory, TextureMemory(texture));
        Texture2D* last = m_NonStreamed.back();
        m_NonStreamed[size_t(index)] = last;
        last->SetStreamingIndex(index);
        m_NonStreamed.pop_back();
    }
    texture.SetStreamingIndex(-1);
    m_StatisticsStale = true;
}

int32_t TextureStreamingManager::GetInitialMipLevel() const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t reduction = quality != nullptr ? quality->GetCurrent().streamingMipmapsMaxLevelReduction : 2;
    return std::max(reduction, Texture::GetMasterTextureLimit());
}

int32_t TextureStreamingManager::GetResidentMipLevel(const Texture2D& texture) const
{
    const int32_t index = texture.GetStreamingIndex();
    if (index < 0 || size_t(index) >= m_Streamed.size() || m_Streamed[size_t(index)] != &texture)
        return 0;
    return m_Records[size_t(index)].residentLevel;
}

bool TextureStreamingManager::IsStreamingInForce() const
{
    return GetGraphicsCaps().hasMipStreaming && m_Active && m_BudgetBytes != 0;
}

void TextureStreamingManager::SetActive(bool active)
{
    if (m_Active == active)
        return;
    m_Active = active;
    m_StatisticsStale = true;
    if (!active || !GetGraphicsCaps().hasMipStreaming || m_Initialized)
        return;
    m_Initialized = true;
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Texture2D>(), textures, false);
    for (Object* texture : textures)
        AddTexture(*static_cast<Texture2D*>(texture));
}

void TextureStreamingManager::SetMemoryBudget(float megabytes)
{
    const uint64_t bytes = megabytes > 0.0f ? uint64_t(double(megabytes) * 1024.0 * 1024.0) : 0;
    if (bytes != m_BudgetBytes)
        m_StatisticsStale = true;
    m_BudgetBytes = bytes;
}

void TextureStreamingManager::SetRenderersPerFrame(int32_t count)
{
    m_RenderersPerFrame = std::max(count, 1);
}

const TextureStreamingManager::TextureRecord* TextureStreamingManager::GetRecord(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_Records.size() || m_Streamed[size_t(index)] == nullptr)
        return nullptr;
    return &m_Records[size_t(index)];
}

TextureStreamingManager* GetTextureStreamingManagerPtr()
{
    return texture_streaming::s_Manager;
}

void CreateTextureStreamingManager()
{
    if (texture_streaming::s_Manager == nullptr)
        texture_streaming::s_Manager = ZORVA_NEW(TextureStreamingManager, kMemTextureStreaming)();
}

void DestroyTextureStreamingManager()
{
    ZORVA_DELETE(texture_streaming::s_Manager, kMemTextureStreaming);
    texture_streaming::s_Manager = nullptr;
}
