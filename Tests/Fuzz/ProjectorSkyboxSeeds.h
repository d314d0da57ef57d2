#pragma once
// Seed objects for the targets that load scenes: projectors at the edges of what their stored values allow
// (planes crossed, tiny or not numbers, a zero field of view, degenerate orthographic sizes, every layer
// ignored), with and without a material, and a camera that clears with its skybox whose Skybox component has
// a material or none. Each is on an active game object of its own with its transform.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <limits>
#include <vector>

namespace fuzzprojectors
{
struct ExtremeProjector
{
    float nearPlane, farPlane, fieldOfView, aspect, orthographicSize;
    bool orthographic;
    uint32_t ignoreLayers;
};

// Game object, transform and component of each case, in that order; the caller destroys the game objects.
// Projectors and the skybox take the material (which may be null) on every second case.
inline std::vector<Object*> MakeExtremeProjectorsAndSkyboxes(std::vector<GameObject*>& gameObjects, Material* material)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ExtremeProjector cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0},
        {5.0f, 1.0f, 60.0f, 1.0f, 10.0f, false, 0},
        {nan, inf, nan, nan, nan, false, 0},
        {-3.0f, -3.0f, 60.0f, -1.0f, 0.0f, true, 0},
        {0.1f, 1e30f, 179.9f, 1e-20f, 10.0f, false, ~0u},
        {0.1f, 100.0f, 60.0f, 1.0f, -1e30f, true, 1u << 3},
    };
    std::vector<Object*> objects;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const ExtremeProjector& c = cases[i];
        GameObject& go = CreateGameObject("ExtremeProjector", "Transform", nullptr);
        gameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(Vector3f(0, 0, -5));
        Projector* projector = static_cast<Projector*>(AddComponent(go, TypeOf<Projector>(), nullptr, nullptr));
        if (projector == nullptr)
            continue;
        projector->SetNearClipPlane(c.nearPlane);
        projector->SetFarClipPlane(c.farPlane);
        projector->SetFieldOfView(c.fieldOfView);
        projector->SetAspectRatio(c.aspect);
        projector->SetOrthographicSize(c.orthographicSize);
        projector->SetOrthographic(c.orthographic);
        projector->SetIgnoreLayers(c.ignoreLayers);
        projector->SetMaterial(i % 2 == 0 ? material : nullptr);
        objects.push_back(&go);
        objects.push_back(go.GetTransformPtr());
        objects.push_back(projector);
    }
    for (Material* sky : {material, static_cast<Material*>(nullptr)})
    {
        GameObject& go = CreateGameObject("SkyCamera", "Transform", "Camera", "Skybox", nullptr);
        gameObjects.push_back(&go);
        Camera* camera = go.QueryComponent<Camera>();
        Skybox* skybox = go.QueryComponent<Skybox>();
        if (camera == nullptr || skybox == nullptr)
            continue;
        camera->SetClearFlags(Camera::kSkybox);
        camera->SetNear(sky != nullptr ? 0.3f : 1e-30f);
        skybox->SetMaterial(sky);
        objects.push_back(&go);
        objects.push_back(go.GetTransformPtr());
        objects.push_back(camera);
        objects.push_back(skybox);
    }
    return objects;
}

} // namespace fuzzprojectors
