#pragma once
// Seed objects for the targets that load scenes: halos of odd sizes, flare assets whose layouts and element
// image indices lie past what the layouts hold, lens flares with and without an asset, GUI textures with
// negative borders and extreme insets, and a camera with a flare layer and a GUI layer. Each is on an active
// game object of its own with its transform; the flare assets come first.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <limits>
#include <vector>

namespace fuzzlegacyeffects
{
// The caller destroys the game objects and the returned flare assets (the first `flareCount` objects).
inline std::vector<Object*> MakeHalosFlaresAndGUITextures(std::vector<GameObject*>& gameObjects, Texture* texture,
                                                          size_t& flareCount)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Object*> objects;
    const int32_t layouts[] = {0, 1, 2, 5, -3, 1000};
    for (int32_t layout : layouts)
    {
        Flare* flare = CreateObjectFromCode<Flare>();
        flare->SetTextureLayout(layout);
        flare->SetTexture(layout % 2 == 0 ? texture : nullptr);
        flare->GetElements().clear();
        for (uint32_t image : {0u, 4u, 10u, 1000000u, 0xFFFFFFFFu})
        {
            FlareElement element;
            element.m_ImageIndex = image;
            element.m_Position = image == 10u ? nan : float(image % 7) * 0.5f;
            element.m_Size = image == 4u ? -1e30f : 2.0f;
            element.m_Rotate = (image & 1u) != 0;
            flare->GetElements().push_back(element);
        }
        objects.push_back(flare);
    }
    flareCount = objects.size();
    auto place = [&](const char* name, const Vector3f& position) -> GameObject&
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        gameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        objects.push_back(&go);
        objects.push_back(go.GetTransformPtr());
        return go;
    };
    for (float size : {5.0f, 0.0f, -3.0f, nan, 1e30f})
    {
        GameObject& go = place("Halo", Vector3f(0, 0, 0));
        if (Halo* halo = static_cast<Halo*>(AddComponent(go, TypeOf<Halo>(), nullptr, nullptr)))
        {
            halo->SetSize(size);
            objects.push_back(halo);
        }
    }
    for (size_t i = 0; i <= flareCount; ++i)
    {
        GameObject& go = place("LensFlare", Vector3f(0.25f * float(i % 3), 0, float(i)));
        if (LensFlare* lens = static_cast<LensFlare*>(AddComponent(go, TypeOf<LensFlare>(), nullptr, nullptr)))
        {
            // The last has no asset.
            lens->SetFlare(i < flareCount ? static_cast<Flare*>(objects[i]) : nullptr);
            lens->SetDirectional(i % 2 == 1);
            lens->SetBrightness(i == 2 ? nan : 1.0f);
            lens->SetFadeSpeed(i == 3 ? -1.0f : 3.0f);
            objects.push_back(lens);
        }
    }
    const int32_t borders[] = {0, -5, -100000, 40};
    for (int32_t border : borders)
    {
        GameObject& go = place("GUITexture", Vector3f(0.5f, 0.5f, float(border)));
        if (GUITexture* element = static_cast<GUITexture*>(AddComponent(go, TypeOf<GUITexture>(), nullptr, nullptr)))
        {
            element->SetTexture(texture);
            element->SetBorders(border, -border, border, border == 40 ? 1000 : border);
            element->SetPixelInset(Rectf(float(border), nan, -1e30f, float(border)));
            objects.push_back(element);
        }
    }
    GameObject& viewer = place("LayeredCamera", Vector3f(0, 0, -5));
    for (const RuntimeType* type : {TypeOf<Camera>(), TypeOf<FlareLayer>(), TypeOf<GUILayer>()})
        if (Component* component = AddComponent(viewer, type, nullptr, nullptr))
            objects.push_back(component);
    return objects;
}
} // namespace fuzzlegacyeffects
