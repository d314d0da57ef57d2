#pragma once
// Seed objects for the targets that load scenes: a sorting group holding a nested group and sprite renderers
// in every draw mode (simple, sliced, tiled) with assorted orders, the sprite they draw on its texture with a
// border and atlas tags, one of which names an atlas nobody has, and an atlas tagged "Board" that packs it;
// two sprite masks over them, one over everything, one with an inverted custom range, sorted by its pivot;
// and two sprite shape renderers (whose input geometry is never stored), one drawing outside masks with the
// sprite, a missing sprite and the texture as its shape texture, one with an interaction mode past the three.

#include "Modules/SpriteMask/Private/SpriteMask.h"
#include "Modules/SpriteShape/Private/SpriteShapeRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Sorting/SortingGroup.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace fuzzsprites
{
// Every object in file order (game objects, transforms, components, then the assets); the caller destroys
// the game objects in `gameObjects` and the assets in `assets`.
inline std::vector<Object*> MakeSpriteScene(std::vector<GameObject*>& gameObjects, std::vector<Object*>& assets)
{
    std::vector<Object*> objects;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(16, 16, 4, 0);
    Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 16, 0,
                                          Sprite::kMeshFullRect, Vector4f(4, 4, 4, 4), false);
    if (sprite == nullptr)
    {
        DestroyObjectHighLevel(texture);
        return objects;
    }
    dynamic_array<core::string> tags(kMemTempAlloc);
    tags.push_back(core::string("Missing"));
    tags.push_back(core::string("Board"));
    sprite->SetAtlasTags(tags);
    SpriteRenderDataKey key;
    key.first.data[0] = 0x5EED;
    key.second = 7;
    sprite->SetRenderDataKey(key);
    SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
    atlas->SetTag(core::string("Board"));
    SpriteAtlasData placement;
    placement.texture = PPtr<Texture2D>(texture);
    placement.textureRect = Rectf(0, 0, 16, 16);
    placement.uvTransform = Vector4f(16, 8, 16, 8);
    atlas->AddPackedSprite(*sprite, placement);

    auto add = [&](GameObject& go, Component* component) {
        gameObjects.push_back(&go);
        objects.push_back(&go);
        objects.push_back(go.GetTransformPtr());
        if (component != nullptr)
            objects.push_back(component);
    };
    GameObject& outer = CreateGameObject("Group", "Transform", "SortingGroup", static_cast<const char*>(nullptr));
    SortingGroup* outerGroup = outer.QueryComponent<SortingGroup>();
    outerGroup->SetSortingOrder(3);
    add(outer, outerGroup);
    GameObject& nested = CreateGameObject("Nested", "Transform", "SortingGroup", static_cast<const char*>(nullptr));
    nested.GetTransformPtr()->SetParent(outer.GetTransformPtr());
    SortingGroup* nestedGroup = nested.QueryComponent<SortingGroup>();
    nestedGroup->SetSortingOrder(-2);
    objects.push_back(&nested);
    objects.push_back(nested.GetTransformPtr());
    objects.push_back(nestedGroup);
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        GameObject& go = CreateGameObject("Sprite", "Transform", "SpriteRenderer", static_cast<const char*>(nullptr));
        go.GetTransformPtr()->SetParent((mode == 1 ? nested : outer).GetTransformPtr());
        SpriteRenderer* renderer = go.QueryComponent<SpriteRenderer>();
        renderer->SetSprite(sprite->GetInstanceID());
        renderer->SetDrawMode(mode);
        renderer->SetSize(Vector2f(2.5f, 1.5f));
        renderer->SetSortingOrder(int16_t(mode * 5 - 4));
        renderer->SetSpriteSortPoint(mode == 2 ? 1 : 0);
        renderer->SetMaskInteraction(mode);
        objects.push_back(&go);
        objects.push_back(go.GetTransformPtr());
        objects.push_back(renderer);
    }
    for (int32_t custom = 0; custom < 2; ++custom)
    {
        GameObject& go = CreateGameObject("Mask", "Transform", "SpriteMask", static_cast<const char*>(nullptr));
        go.GetTransformPtr()->SetParent(outer.GetTransformPtr());
        SpriteMask* mask = go.QueryComponent<SpriteMask>();
        mask->SetSprite(sprite->GetInstanceID());
        mask->SetAlphaCutoff(custom != 0 ? 0.0f : 0.75f);
        mask->SetCustomRangeActive(custom != 0);
        mask->SetSortingOrder(SpriteMask::kFrontNode, -3);
        mask->SetSortingOrder(SpriteMask::kBackNode, 9);
        mask->SetSpriteSortPoint(custom);
        objects.push_back(&go);
        objects.push_back(go.GetTransformPtr());
        objects.push_back(mask);
    }
    for (int32_t shape = 0; shape < 2; ++shape)
    {
        GameObject& go =
            CreateGameObject("Shape", "Transform", "SpriteShapeRenderer", static_cast<const char*>(nullptr));
        go.GetTransformPtr()->SetParent(nested.GetTransformPtr());
        SpriteShapeRenderer* renderer = go.QueryComponent<SpriteShapeRenderer>();
        dynamic_array<PPtr<Sprite>> sprites(kMemTempAlloc);
        sprites.push_back(PPtr<Sprite>(sprite));
        sprites.push_back(PPtr<Sprite>());
        renderer->SetSprites(sprites);
        renderer->SetShapeTexture(texture->GetInstanceID());
        renderer->SetMaskInteraction(shape == 0 ? 2 : 7);
        renderer->SetColor(ColorRGBAf(2, -1, 0.5f, 1));
        renderer->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(float(shape + 1), 1, 0)));
        renderer->SetSortingOrder(int16_t(shape * 4 - 2));
        objects.push_back(&go);
        objects.push_back(go.GetTransformPtr());
        objects.push_back(renderer);
    }
    objects.push_back(texture);
    objects.push_back(sprite);
    objects.push_back(atlas);
    assets = {atlas, sprite, texture};
    return objects;
}
} // namespace fuzzsprites
