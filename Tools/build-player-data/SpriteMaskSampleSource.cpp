/*
 * Adds a mask and a bar to an existing row of the showcase and tears their assets down again.
 * PlainSprite makes the textures and sprites, Place makes the parented objects, and
 * MakeSpriteMaskSample joins the two through instance IDs once both sides exist. Assets are
 * recorded in the order they are made, and DestroySpriteMaskSampleAssets relies on that order when
 * it walks the list backwards.
 */
#include "Tools/build-player-data/SpriteMaskSampleSource.h"

#include "Modules/SpriteMask/Private/SpriteMask.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
namespace mask_sample_parts
{
constexpr float kPixelsPerUnit = 16.0f;

// A full-rect sprite of a plain texture of that many pixels, pivot at its centre.
Sprite* PlainSprite(const char* name, int32_t width, int32_t height, const ColorRGBA32& colour,
                    std::vector<Object*>& assets)
{
    // The texture is recorded before it is initialised, so the caller can still destroy it when
    // InitTexture fails and null is returned. The sprite follows its texture in `assets`, which is
    // what makes the reverse walk of the destroy function meet the sprite first.
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(name);
    assets.push_back(texture);
    if (!texture->InitTexture(width, height, 4, 0))
        return nullptr;
    const std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height), colour);
    texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
    Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, float(width), float(height)), Vector2f(0.5f, 0.5f),
                                          kPixelsPerUnit, 0, Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
    if (sprite != nullptr)
    {
        sprite->SetName(name);
        assets.push_back(sprite);
    }
    return sprite;
}

Component* Place(const char* name, const RuntimeType* type, Transform& parent, const Vector3f& position,
                 std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    // The position is set after the parent, so it is measured from the row and not from the
    // scene's origin.
    transform.SetParent(&parent);
    transform.SetLocalPosition(position);
    Component* component = AddComponent(go, type, nullptr, nullptr);
    objects.push_back(&go);
    objects.push_back(&transform);
    // Without the component the object and its transform are still listed, and the null result
    // tells the caller of the failure.
    if (component != nullptr)
        objects.push_back(component);
    return component;
}
} // namespace mask_sample_parts
} // namespace

using namespace mask_sample_parts;
using namespace sprite_mask_sample;

bool MakeSpriteMaskSample(Transform& row, Shader* spriteShader, Shader* maskShader, std::vector<Object*>& objects,
                          std::vector<Object*>& assets, std::string& error)
{
    if (spriteShader == nullptr || maskShader == nullptr)
    {
        error = "no sprite or sprite-mask shader in the built-in shaders";
        return false;
    }
    // Three units by one over the row's pieces at x 0, 1 and 2; the bar an eighth of a unit wide and two tall, over
    // the right edge of the piece at x 2 and the one above it (clear of the points the player tests read), in front
    // of both.
    Sprite* maskSprite = PlainSprite("RowMask", 48, 16, ColorRGBA32(255, 255, 255, 255), assets);
    Sprite* barSprite =
        PlainSprite("MaskedBar", 2, 32, ColorRGBA32(kBarColour[0], kBarColour[1], kBarColour[2], 255), assets);
    Material* maskMaterial = Material::CreateMaterial(maskShader, 0);
    maskMaterial->SetName("RowMask");
    assets.push_back(maskMaterial);
    Material* barMaterial = Material::CreateMaterial(spriteShader, 0);
    barMaterial->SetName("MaskedBar");
    assets.push_back(barMaterial);
    // Tested only after the materials are made, so on failure `assets` holds whatever was created
    // and no object has been added to the row yet.
    if (maskSprite == nullptr || barSprite == nullptr)
    {
        error = "cannot make the sprite-mask sample's sprites";
        return false;
    }
    // Centred at x 1 and three units wide, the mask covers x -0.5 to 2.5 and y -0.5 to 0.5. The
    // bar spans x 2.2875 to 2.4125 and y -0.5 to 1.5, so it lies within the mask's width and
    // exactly its lower half is inside.
    auto* mask = static_cast<SpriteMask*>(Place("RowMask", TypeOf<SpriteMask>(), row, Vector3f(1, 0, 0), objects));
    auto* bar = static_cast<SpriteRenderer*>(
        Place("MaskedBar", TypeOf<SpriteRenderer>(), row, Vector3f(kBarX, 0.5f, -1), objects));
    if (mask == nullptr || bar == nullptr)
    {
        error = "cannot add the sprite-mask sample's components";
        return false;
    }
    // The material slot has to exist before slot 0 is filled; the bar below follows the same
    // order.
    mask->SetMaterialCount(1);
    mask->SetMaterial(maskMaterial->GetInstanceID(), 0);
    mask->SetSprite(maskSprite->GetInstanceID());
    bar->SetMaterialCount(1);
    bar->SetMaterial(barMaterial->GetInstanceID(), 0);
    bar->SetSprite(barSprite->GetInstanceID());
    bar->SetMaskInteraction(kMaskInteractionInside);
    return true;
}

void DestroySpriteMaskSampleAssets(std::vector<Object*>& assets)
{
    // Sprites before the textures they were cut from.
    for (auto it = assets.rbegin(); it != assets.rend(); ++it)
        DestroyObjectHighLevel(*it);
    // Emptied because the pointers are dead now, so a second call finds nothing to destroy.
    assets.clear();
}
