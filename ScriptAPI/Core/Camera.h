#pragma once
// ZorvaEngine.Camera: the script class of the camera component. Its members call the camera's internal calls;
// besides them it keeps the mono-eye overloads, the copying camera list with its size check, and the three
// camera events the engine's camera loop raises before culling, before rendering and after rendering.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
class RenderTexture;

class Camera final : public Behaviour
{
    TARVIK_CLASS(Camera, Behaviour)

public:
    // 0 and 1 are the two stereo eyes, 2 is mono.
    enum class MonoOrStereoscopicEye : int32_t
    {
        Left = 0,
        Right = 1,
        Mono = 2,
    };

    using CameraCallbackBase = Tarvik::Delegate<void(Camera*)>;
    class CameraCallback final : public CameraCallbackBase
    {
        TARVIK_CLASS(CameraCallback, CameraCallbackBase)
    };

    Camera() = default;

    float get_nearClipPlane();
    void set_nearClipPlane(float value);
    float get_farClipPlane();
    void set_farClipPlane(float value);
    float get_fieldOfView();
    void set_fieldOfView(float value);
    float get_orthographicSize();
    void set_orthographicSize(float value);
    float get_depth();
    float get_aspect();
    void set_aspect(float value);
    int32_t get_cullingMask();
    int32_t get_eventMask();
    Color get_backgroundColor();
    void set_backgroundColor(Color value);
    // 1 skybox, 2 solid colour, 3 depth only, 4 nothing.
    int32_t get_clearFlags();
    Rect get_rect();
    void set_rect(Rect value);
    Rect get_pixelRect();
    void set_pixelRect(Rect value);
    // Null for a camera that renders to the screen.
    RenderTexture* get_targetTexture();
    int32_t get_targetDisplay();

    static Camera* get_main();
    static int32_t get_allCamerasCount();
    // Fills the array with the cameras (on-screen ones first, then those rendering into textures, each by
    // depth) and returns their number. System.NullReferenceException for null, System.ArgumentException
    // when the array is shorter than the camera count.
    static int32_t GetAllCameras(Tarvik::Array<Camera*>* cameras);

    Vector3 WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 WorldToScreenPoint(Vector3 position) { return WorldToScreenPoint(position, MonoOrStereoscopicEye::Mono); }
    Vector3 ViewportToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 ViewportToWorldPoint(Vector3 position)
    {
        return ViewportToWorldPoint(position, MonoOrStereoscopicEye::Mono);
    }
    Vector3 ScreenToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 ScreenToWorldPoint(Vector3 position) { return ScreenToWorldPoint(position, MonoOrStereoscopicEye::Mono); }
    Vector3 ScreenToViewportPoint(Vector3 position);
    Ray ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye);
    // The z of the point is dropped.
    Ray ScreenPointToRay(Vector3 position, MonoOrStereoscopicEye eye)
    {
        return ScreenPointToRay(Vector2(position.x, position.y), eye);
    }
    Ray ScreenPointToRay(Vector3 position) { return ScreenPointToRay(position, MonoOrStereoscopicEye::Mono); }

    // The objects the camera's 3D and 2D physics ray queries hit, or null.
    GameObject* RaycastTry(Ray ray, float distance, int32_t layerMask);
    GameObject* RaycastTry2D(Ray ray, float distance, int32_t layerMask);

    // Called by the engine's camera loop for each camera it culls, before it renders it and after.
    static void FireOnPreCull(Camera* camera);
    static void FireOnPreRender(Camera* camera);
    static void FireOnPostRender(Camera* camera);

    static CameraCallback* onPreCull;
    static CameraCallback* onPreRender;
    static CameraCallback* onPostRender;
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::Camera::MonoOrStereoscopicEye)
