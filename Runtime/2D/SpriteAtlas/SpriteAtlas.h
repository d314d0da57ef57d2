#pragma once
// An asset that packs sprites into shared textures: for every packed sprite where it lies in the atlas (keyed
// by the sprite's render-data key), the packed sprites with their names, and one tag. Sprites name the atlases
// they may be drawn from by tag; the manager binds them once scripts have registered the atlas, asking the
// scripts through "RequestAtlas" (once per tag) for an atlas nobody registered yet.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class Texture2D;

// Where one packed sprite lies in the atlas; the fields mean what the sprite render data's fields of the same
// names mean.
struct SpriteAtlasData
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect = Rectf(0, 0, 0, 0);
    Vector2f textureRectOffset = Vector2f(0, 0);
    Vector2f atlasRectOffset = Vector2f(0, 0);
    Vector4f uvTransform = Vector4f(0, 0, 0, 0);
    float downscaleMultiplier = 1.0f;
    uint32_t settingsRaw = 0;

    static const char* GetTypeString() { return "SpriteAtlasData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SpriteRenderDataKeyLess
{
    bool operator()(const SpriteRenderDataKey& a, const SpriteRenderDataKey& b) const;
};

class SpriteAtlas : public NamedObject
{
    ZORVA_DECLARE_OBJECT(SpriteAtlas, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    typedef std::map<SpriteRenderDataKey, SpriteAtlasData, SpriteRenderDataKeyLess> RenderDataMap;

    SpriteAtlas(MemLabelId label, ObjectCreationMode mode);
    ~SpriteAtlas() override;
    // The atlas manager goes with the class.
    static void CleanupClass();

    // A new clone of the first packed sprite of that name, bound to this atlas; null for an unpacked name.
    Sprite* GetSprite(const core::string& name);
    // The atlas holds a placement under the sprite's render-data key; false for null.
    bool CanBindTo(const Sprite* sprite) const;
    const SpriteAtlasData* GetRenderDataForSprite(const Sprite& sprite) const;
    // Appends the packed sprites of that exact name, only the first with `firstOnly`.
    void FindSpritesByName(dynamic_array<InstanceID>& out, const core::string& name, bool firstOnly) const;

    const core::string& GetTag() const { return m_Tag; }
    void SetTag(const core::string& tag) { m_Tag = tag; }
    bool IsVariant() const { return m_IsVariant; }
    // Packs a sprite under its name and render-data key (the sample data and tests build atlases so).
    void AddPackedSprite(const Sprite& sprite, const SpriteAtlasData& placement);
    size_t GetPackedSpriteCount() const { return m_PackedSprites.size(); }
    const RenderDataMap& GetRenderDataMap() const { return m_RenderDataMap; }

private:
    dynamic_array<PPtr<Sprite>> m_PackedSprites;
    dynamic_array<core::string> m_PackedSpriteNamesToIndex;
    RenderDataMap m_RenderDataMap;
    core::string m_Tag;
    bool m_IsVariant = false;
};
