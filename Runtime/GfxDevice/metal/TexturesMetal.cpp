#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include "Metal/MTLResource.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
void Replace(MTLTexture*& slot, MTLTexture* texture)
{
    Retain(texture);
    Release(slot);
    slot = texture;
}
} // namespace

TexturesMetal::~TexturesMetal()
{
    Clear();
}

MetalTextureEntry* TexturesMetal::GetOrCreateEntry(TextureID id)
{
    MetalTextureEntry* entry = static_cast<MetalTextureEntry*>(m_Entries.GetResource(id));
    if (entry != nullptr || id > GfxResourceIDMap::kMaxID)
        return entry;
    entry = ZORVA_NEW(MetalTextureEntry, kMemGfxDevice)();
    m_Entries.SetResource(id, entry);
    ++m_Count;
    return entry;
}

void TexturesMetal::RegisterNativeTexture(TextureID id, MTLTexture* texture)
{
    if (MetalTextureEntry* entry = GetOrCreateEntry(id))
        Replace(entry->texture, texture);
}

void TexturesMetal::SetResolvedTexture(TextureID id, MTLTexture* texture)
{
    if (MetalTextureEntry* entry = GetOrCreateEntry(id))
        Replace(entry->resolved, texture);
}

const MetalTextureEntry* TexturesMetal::GetEntry(TextureID id) const
{
    return static_cast<const MetalTextureEntry*>(m_Entries.GetResource(id));
}

MTLTexture* TexturesMetal::GetTexture(TextureID id) const
{
    const MetalTextureEntry* entry = GetEntry(id);
    return entry != nullptr ? entry->texture : nullptr;
}

void TexturesMetal::DeleteTexture(TextureID id)
{
    MetalTextureEntry* entry = static_cast<MetalTextureEntry*>(m_Entries.GetResource(id));
    if (entry == nullptr)
        return;
    Release(entry->texture);
    Release(entry->resolved);
    ZORVA_DELETE(entry, kMemGfxDevice);
    m_Entries.SetResource(id, nullptr);
    --m_Count;
}

void TexturesMetal::Clear()
{
    for (uint32_t page = 0; page < GfxResourceIDMap::kPageCount && m_Count > 0; ++page)
    {
        if (!m_Entries.HasPage(page))
            continue;
        for (uint32_t i = 0; i < GfxResourceIDMap::kPageSize; ++i)
            DeleteTexture((page << GfxResourceIDMap::kPageBits) | i);
    }
    m_Entries.Clear();
}
