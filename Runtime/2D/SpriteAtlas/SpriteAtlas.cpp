/*
 * Answers two questions about packed sprites: which sprite has a given name, and where a sprite
 * lies in the atlas. Names are searched in a list that runs parallel to the sprite list, while
 * placements sit in a map ordered by render-data key, so the two lookups are independent.
 * GetSprite joins both worlds by cloning the named sprite and binding the clone to this atlas,
 * with the manager's requests switched off meanwhile.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"

#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <tuple>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(SpriteAtlas, 687078895, kTypeNoFlags, nullptr, nullptr, &SpriteAtlas::CleanupClass)

void SpriteAtlas::CleanupClass()
{
    ReleaseSpriteAtlasManager();
}

template <class TransferFunction> void SpriteAtlasData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", MetaInlineStyle);
    transfer.Transfer(atlasRectOffset, "atlasRectOffset", MetaInlineStyle);
    transfer.Transfer(uvTransform, "uvTransform", MetaInlineStyle);
    transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
    transfer.Transfer(settingsRaw, "settingsRaw");
}

// Compares the four data words in turn, then the second part of the key, so two keys are equal
// only when all five values match. The map needs such a strict order to find its entries.
bool SpriteRenderDataKeyLess::operator()(const SpriteRenderDataKey& a, const SpriteRenderDataKey& b) const
{
    return std::tie(a.first.data[0], a.first.data[1], a.first.data[2], a.first.data[3], a.second) <
           std::tie(b.first.data[0], b.first.data[1], b.first.data[2], b.first.data[3], b.second);
}

SpriteAtlas::SpriteAtlas(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_PackedSprites(kMemDynamicArray), m_PackedSpriteNamesToIndex(kMemDynamicArray)
{
}

SpriteAtlas::~SpriteAtlas() = default;

template <class TransferFunction> void SpriteAtlas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackedSprites, "m_PackedSprites");
    transfer.Transfer(m_PackedSpriteNamesToIndex, "m_PackedSpriteNamesToIndex");
    transfer.Transfer(m_RenderDataMap, "m_RenderDataMap");
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsVariant, "m_IsVariant");
    // Restores the stream's alignment after the one-byte flag.
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SpriteAtlas)

void SpriteAtlas::FindSpritesByName(dynamic_array<InstanceID>& out, const core::string& name, bool firstOnly) const
{
    for (size_t i = 0; i < m_PackedSpriteNamesToIndex.size(); ++i)
    {
        // The lists are transferred separately and may differ in length: with three names and two
        // sprites, the third name is skipped.
        if (m_PackedSpriteNamesToIndex[i] != name || i >= m_PackedSprites.size())
            continue;
        out.push_back(m_PackedSprites[i].GetInstanceID());
        if (firstOnly)
            return;
    }
}

Sprite* SpriteAtlas::GetSprite(const core::string& name)
{
    dynamic_array<InstanceID> found(kMemTempAlloc);
    FindSpritesByName(found, name, true);
    if (found.empty())
        return nullptr;
    PPtr<Sprite> source;
    source.SetInstanceID(found[0]);
    // A packed name can still give null when its sprite no longer resolves.
    Sprite* sprite = source.Dereference();
    if (sprite == nullptr)
        return nullptr;
    // The clone binds to this atlas itself: it must not queue a request of its own.
    SpriteAtlasManager& manager = GetSpriteAtlasManager();
    manager.SetRequestsEnabled(false);
    Sprite* clone = static_cast<Sprite*>(CloneObject(*sprite));
    if (clone != nullptr)
    {
        SpriteAtlasReference atlas;
        atlas.instanceID = GetInstanceID();
        clone->SetSpriteAtlas(atlas);
    }
    // Reached when cloning failed too, so requests do not stay switched off.
    manager.SetRequestsEnabled(true);
    return clone;
}

bool SpriteAtlas::CanBindTo(const Sprite* sprite) const
{
    return sprite != nullptr && m_RenderDataMap.find(sprite->GetRenderDataKey()) != m_RenderDataMap.end();
}

// The pointer leads into the map: it survives further insertions but not the atlas or the removal
// of its entry.
const SpriteAtlasData* SpriteAtlas::GetRenderDataForSprite(const Sprite& sprite) const
{
    const RenderDataMap::const_iterator found = m_RenderDataMap.find(sprite.GetRenderDataKey());
    return found != m_RenderDataMap.end() ? &found->second : nullptr;
}

void SpriteAtlas::AddPackedSprite(const Sprite& sprite, const SpriteAtlasData& placement)
{
    // Sprite and name are appended together, since FindSpritesByName pairs them by position.
    m_PackedSprites.push_back(PPtr<Sprite>(const_cast<Sprite*>(&sprite)));
    m_PackedSpriteNamesToIndex.push_back(core::string(sprite.GetName()));
    // Inserting under a key that is already present keeps the earlier placement.
    m_RenderDataMap.insert(std::make_pair(sprite.GetRenderDataKey(), placement));
}
