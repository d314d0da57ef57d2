#pragma once
// Seed objects for the targets that load scenes and settings: cameras at the edges of what their stored values
// allow (planes tiny, huge, crossed or not numbers, viewports off the target or empty, physical lenses without a
// sensor or focal length, degenerate orthographic sizes) on every rendering path, each on its own game object
// with its transform, and graphics settings with every tier and a few platform defines filled in, and shadowed
// lights of every type with odd map resolutions, biases and near planes. The game objects are active, as a scene stores them, so that a
// loaded seed renders its cameras and their lights' shadows.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace fuzzcameras
{
struct ExtremeCamera
{
    float nearPlane, farPlane, fieldOfView, orthographicSize;
    bool orthographic;
    Rectf viewport;
    int32_t projectionMode;
    Vector2f sensor;
    float focalLength;
    int32_t gateFit;
    Vector2f lensShift;
};

// Game object, transform and camera of each case, in that order; the caller destroys the game objects.
inline std::vector<Object*> MakeExtremeCameras(std::vector<GameObject*>& gameObjects)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = 3.0e38f;
    const ExtremeCamera cases[] = {
        {1e-30f, 1e30f, 60.0f, 5.0f, false, Rectf(0, 0, 1, 1), 1, Vector2f(36, 24), 50.0f, 2, Vector2f(0, 0)},
        {5.0f, 1.0f, 0.0f, 5.0f, false, Rectf(-1e9f, 2.0f, 1e9f, 0.5f), 1, Vector2f(36, 24), 50.0f, 2, Vector2f(0, 0)},
        {nan, inf, nan, nan, false, Rectf(nan, 0, 1, 1), 1, Vector2f(36, 24), 50.0f, 2, Vector2f(0, 0)},
        {0.3f, 1000.0f, 200.0f, 0.0f, true, Rectf(0.5f, 0.5f, 0, 0), 1, Vector2f(36, 24), 50.0f, 2, Vector2f(0, 0)},
        {0.3f, 1000.0f, 60.0f, -big, true, Rectf(0.99f, 0.99f, 1e-7f, big), 1, Vector2f(36, 24), 50.0f, 2,
         Vector2f(0, 0)},
        {0.01f, 0.02f, 60.0f, 5.0f, false, Rectf(0, 0, 1, 1), 2, Vector2f(0, 0), 0.0f, 3, Vector2f(1e6f, -1e6f)},
        {0.3f, 1000.0f, 60.0f, 5.0f, false, Rectf(0.25f, 0, 0.5f, 1), 2, Vector2f(-36, 1e-20f), -50.0f, 4,
         Vector2f(nan, 0.5f)},
        {0.3f, 1000.0f, 60.0f, 5.0f, false, Rectf(0, 0, 1, 1), 2, Vector2f(big, big), 1e-30f, 0, Vector2f(0, 0)},
    };
    std::vector<Object*> objects;
    for (const ExtremeCamera& c : cases)
    {
        GameObject& go = CreateGameObject("ExtremeCamera", "Transform", nullptr);
        gameObjects.push_back(&go);
        Camera* camera = static_cast<Camera*>(AddComponent(go, TypeOf<Camera>(), nullptr, nullptr));
        if (camera == nullptr)
            continue;
        camera->SetNear(c.nearPlane);
        camera->SetFar(c.farPlane);
        camera->SetOrthographic(c.orthographic);
        camera->SetOrthographicSize(c.orthographicSize);
        camera->SetFieldOfView(c.fieldOfView);
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetProjectionMatrixMode(c.projectionMode);
        camera->SetSensorSize(c.sensor);
        camera->SetFocalLength(c.focalLength);
        camera->SetGateFitMode(c.gateFit);
        camera->SetLensShift(c.lensShift);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetAllowMSAA(true);
        camera->SetForceIntoRT(objects.size() % 2 == 0);
        // Every rendering path in turn (what a camera asks of the depth pass is not stored).
        camera->SetRenderingPath(int32_t(objects.size() / 3) % 4);
        objects.push_back(&go);
        objects.push_back(go.QueryComponent<Transform>());
        objects.push_back(camera);
    }
    return objects;
}

struct ShadowedLight
{
    int32_t type, shadowType, resolution, customResolution;
    float bias, normalBias, nearPlane, range, spotAngle;
};

// Game object, transform and light of each case, in that order; the caller destroys the game objects. The values
// go into the light's record as stored, past the clamps of the setters.
inline std::vector<Object*> MakeShadowedLights(std::vector<GameObject*>& gameObjects)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ShadowedLight cases[] = {
        {kLightDirectional, 2, -1, 300, 0.05f, 0.4f, 0.2f, 10, 30},
        {kLightDirectional, 1, 3, 1 << 20, -5.0f, -1.0f, -1.0f, 10, 30},
        {kLightDirectional, 2, 7, 1, nan, inf, nan, 10, 30},
        {kLightSpot, 1, -1, 3, 1e9f, 0.0f, 0.0f, 1e-6f, 179.9f},
        {kLightSpot, 2, 0, -7, 0.0f, 1e9f, 1e9f, 1e30f, 0.0f},
        {kLightPoint, 1, 2, 17, 0.001f, 0.4f, 1e-30f, 0.0f, 30},
        {kLightPoint, 2, -5, 65535, -0.0f, nan, 1e6f, inf, 30},
        {kLightRectangle, 1, 1, 513, 0.05f, 0.4f, 0.2f, 5, 30},
        {kLightDisc, 2, 3, 0, 0.05f, 0.4f, -0.2f, 5, 30},
    };
    std::vector<Object*> objects;
    float height = 1.0f;
    for (const ShadowedLight& c : cases)
    {
        GameObject& go = CreateGameObject("ShadowedLight", "Transform", nullptr);
        gameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(Vector3f(0.5f, height, -2.0f));
        height *= -3.0f;
        Light* light = static_cast<Light*>(AddComponent(go, TypeOf<Light>(), nullptr, nullptr));
        if (light == nullptr)
            continue;
        SharedLightData& data = *light->GetSharedLightData();
        data.type = c.type;
        data.range = c.range;
        data.spotAngle = c.spotAngle;
        data.shadows.m_Type = c.shadowType;
        data.shadows.m_Resolution = c.resolution;
        data.shadows.m_CustomResolution = c.customResolution;
        data.shadows.m_Bias = c.bias;
        data.shadows.m_NormalBias = c.normalBias;
        data.shadows.m_NearPlane = c.nearPlane;
        objects.push_back(&go);
        objects.push_back(go.QueryComponent<Transform>());
        objects.push_back(light);
    }
    return objects;
}

inline GraphicsSettings* MakeGraphicsSettings()
{
    GraphicsSettings* settings = CreateObjectFromCode<GraphicsSettings>();
    for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        TierGraphicsSettings& block = settings->GetTierSettings(tier);
        block.renderingPath = tier + 1;
        block.hdrMode = tier;
        block.useHDR = tier != 1;
        block.useCascadedShadowMaps = true;
    }
    for (int32_t platform : {9, 14, 255})
    {
        PlatformShaderDefines defines;
        defines.shaderPlatform = platform;
        defines.defines[0].bits = 0x5u;
        defines.defines[2].bits = 0xFFFFFFFFu;
        settings->GetShaderDefinesPerShaderCompiler().push_back(defines);
    }
    settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Mode = 0;
    settings->SetLightsUseLinearIntensity(true);
    return settings;
}
} // namespace fuzzcameras
