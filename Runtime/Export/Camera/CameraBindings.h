#pragma once
// Native ends of the internal calls of ZorvaEngine.Camera: its properties, the conversions between world,
// viewport and screen space, the picking rays, the main camera and the camera list. Each function type is
// declared once: the native end is registered under it and the script side calls through it. Structures
// cross by address in the engine's own layouts; every instance call raises System.NullReferenceException
// for a missing or destroyed camera before it does anything else. The eye argument is 0 or 1 for a stereo
// eye; any larger value is mono.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class Camera;
class ColorRGBAf;
class GameObject;
struct Ray;
class Vector2f;
class Vector3f;
template <class T> struct RectT;
typedef RectT<float> Rectf;

typedef float Camera_GetFloat_Function(ScriptingObjectPtr self);
typedef void Camera_SetFloat_Function(ScriptingObjectPtr self, float value);
typedef int32_t Camera_GetInt_Function(ScriptingObjectPtr self);
typedef void Camera_GetColor_Function(ScriptingObjectPtr self, ColorRGBAf* ret);
typedef void Camera_SetColor_Function(ScriptingObjectPtr self, const ColorRGBAf* value);
typedef void Camera_GetRect_Function(ScriptingObjectPtr self, Rectf* ret);
typedef void Camera_SetRect_Function(ScriptingObjectPtr self, const Rectf* value);
typedef ScriptingObjectPtr Camera_GetObject_Function(ScriptingObjectPtr self);
typedef void Camera_MapPointEye_Function(ScriptingObjectPtr self, const Vector3f* point, int32_t eye, Vector3f* ret);
typedef void Camera_MapPoint_Function(ScriptingObjectPtr self, const Vector3f* point, Vector3f* ret);
typedef void Camera_ScreenPointToRay_Function(ScriptingObjectPtr self, const Vector2f* point, int32_t eye, Ray* ret);
typedef ScriptingObjectPtr Camera_RaycastTry_Function(ScriptingObjectPtr self, const Ray* ray, float distance,
                                                      int32_t layerMask);
typedef ScriptingObjectPtr Camera_get_main_Function();
typedef int32_t Camera_GetAllCamerasCount_Function();
typedef int32_t Camera_GetAllCamerasImpl_Function(ScriptingArrayPtr cameras);

// Every call by member name and function kind; Register_ZorvaEngine_Camera_<member> registers one of them.
#define ZORVA_CAMERA_CALLS(X)                                                                                          \
    X(get_nearClipPlane, GetFloat)                                                                                     \
    X(set_nearClipPlane, SetFloat)                                                                                     \
    X(get_farClipPlane, GetFloat)                                                                                      \
    X(set_farClipPlane, SetFloat)                                                                                      \
    X(get_fieldOfView, GetFloat)                                                                                       \
    X(set_fieldOfView, SetFloat)                                                                                       \
    X(get_orthographicSize, GetFloat)                                                                                  \
    X(set_orthographicSize, SetFloat)                                                                                  \
    X(get_depth, GetFloat)                                                                                             \
    X(get_aspect, GetFloat)                                                                                            \
    X(set_aspect, SetFloat)                                                                                            \
    X(get_cullingMask, GetInt)                                                                                         \
    X(get_eventMask, GetInt)                                                                                           \
    X(get_backgroundColor_Injected, GetColor)                                                                          \
    X(set_backgroundColor_Injected, SetColor)                                                                          \
    X(get_clearFlags, GetInt)                                                                                          \
    X(get_rect_Injected, GetRect)                                                                                      \
    X(set_rect_Injected, SetRect)                                                                                      \
    X(get_pixelRect_Injected, GetRect)                                                                                 \
    X(set_pixelRect_Injected, SetRect)                                                                                 \
    X(get_targetTexture, GetObject)                                                                                    \
    X(get_targetDisplay, GetInt)                                                                                       \
    X(WorldToScreenPoint_Injected, MapPointEye)                                                                        \
    X(ViewportToWorldPoint_Injected, MapPointEye)                                                                      \
    X(ScreenToWorldPoint_Injected, MapPointEye)                                                                        \
    X(ScreenToViewportPoint_Injected, MapPoint)                                                                        \
    X(ScreenPointToRay_Injected, ScreenPointToRay)                                                                     \
    X(RaycastTry_Injected, RaycastTry)                                                                                 \
    X(RaycastTry2D_Injected, RaycastTry)                                                                               \
    X(get_main, get_main)                                                                                              \
    X(GetAllCamerasCount, GetAllCamerasCount)                                                                          \
    X(GetAllCamerasImpl, GetAllCamerasImpl)

// The first enabled camera on the active game objects tagged "MainCamera", in the order they entered the
// tagged list; null for none. Searched on every call.
Camera* FindMainCamera();

namespace CameraScripting
{
int32_t GetAllCamerasCount();
// The game object the camera's 3D or 2D physics ray query hits: the hit collider's rigid body's object, or the
// collider's own without a body; null when the distance or the direction is too small or no physics module
// is there. The layer mask is the camera's culling mask and event mask without layer 2 ("Ignore Raycast").
GameObject* RaycastTry(Camera& camera, const Ray& ray, float distance);
GameObject* RaycastTry2D(Camera& camera, const Ray& ray, float distance);
} // namespace CameraScripting

#define ZORVA_CAMERA_CALL_DECLARATION(Member, Kind) void Register_ZorvaEngine_Camera_##Member();
ZORVA_CAMERA_CALLS(ZORVA_CAMERA_CALL_DECLARATION)
#undef ZORVA_CAMERA_CALL_DECLARATION
// Registers every call of the list.
void Register_ZorvaEngine_Camera_Calls();
