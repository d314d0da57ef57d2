/*
 * Forwards the script camera's members to the engine's internal calls. A table of typed call slots
 * comes first; each instance member converts this to the engine's object pointer, passes it to its
 * slot and converts the result back where it is an object. Structs travel by pointer to a local
 * variable, viewed as the engine's type of the same layout. In the other direction the engine
 * enters through the FireOn methods, which invoke the handlers held in the static event fields.
 * The registrations at the end make members, events and nested types known by name.
 */
#include "ScriptAPI/Core/Camera.h"

#include "Runtime/Export/Camera/CameraBindings.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/RenderTexture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;

// Script and engine vectors, colours, rectangles and rays share their layouts; the calls take the engine's.
template <class Engine, class Script> Engine* EngineOf(Script* value)
{
    // Compares sizes only; the order and types of the members must be kept equal by hand on both
    // sides.
    static_assert(sizeof(Engine) == sizeof(Script), "script and engine layouts differ");
    // No copy is made: the result points at the caller's own variable, so what the engine writes
    // through it lands there directly.
    return reinterpret_cast<Engine*>(value);
}

// Kind is pasted into the function type's name and the prefix literal joins the given one. The
// first use below thus becomes InternalCall<Camera_GetFloat_Function>
// s_GetNear("ZorvaEngine.Camera::get_nearClipPlane()").
#define ZORVA_CAMERA_SCRIPT_CALL(Kind, slot, name)                                                                     \
    InternalCall<Camera_##Kind##_Function> slot("ZorvaEngine.Camera::" name)
// The parameter list is part of the string that names a call, so it must be spelled exactly as the
// engine knows it, and Kind must match the real signature, because the compiler cannot compare the
// text with the function type.
ZORVA_CAMERA_SCRIPT_CALL(GetFloat, s_GetNear, "get_nearClipPlane()");
ZORVA_CAMERA_SCRIPT_CALL(SetFloat, s_SetNear, "set_nearClipPlane(System.Single)");
ZORVA_CAMERA_SCRIPT_CALL(GetFloat, s_GetFar, "get_farClipPlane()");
ZORVA_CAMERA_SCRIPT_CALL(SetFloat, s_SetFar, "set_farClipPlane(System.Single)");
ZORVA_CAMERA_SCRIPT_CALL(GetFloat, s_GetFieldOfView, "get_fieldOfView()");
ZORVA_CAMERA_SCRIPT_CALL(SetFloat, s_SetFieldOfView, "set_fieldOfView(System.Single)");
ZORVA_CAMERA_SCRIPT_CALL(GetFloat, s_GetOrthographicSize, "get_orthographicSize()");
ZORVA_CAMERA_SCRIPT_CALL(SetFloat, s_SetOrthographicSize, "set_orthographicSize(System.Single)");
ZORVA_CAMERA_SCRIPT_CALL(GetFloat, s_GetDepth, "get_depth()");
ZORVA_CAMERA_SCRIPT_CALL(GetFloat, s_GetAspect, "get_aspect()");
ZORVA_CAMERA_SCRIPT_CALL(SetFloat, s_SetAspect, "set_aspect(System.Single)");
ZORVA_CAMERA_SCRIPT_CALL(GetInt, s_GetCullingMask, "get_cullingMask()");
ZORVA_CAMERA_SCRIPT_CALL(GetInt, s_GetEventMask, "get_eventMask()");
// The _Injected calls carry structs by reference. A getter of this form fills the variable it is
// given instead of returning a value.
ZORVA_CAMERA_SCRIPT_CALL(GetColor, s_GetBackgroundColor, "get_backgroundColor_Injected(ZorvaEngine.Color&)");
ZORVA_CAMERA_SCRIPT_CALL(SetColor, s_SetBackgroundColor, "set_backgroundColor_Injected(ZorvaEngine.Color&)");
ZORVA_CAMERA_SCRIPT_CALL(GetInt, s_GetClearFlags, "get_clearFlags()");
ZORVA_CAMERA_SCRIPT_CALL(GetRect, s_GetRect, "get_rect_Injected(ZorvaEngine.Rect&)");
ZORVA_CAMERA_SCRIPT_CALL(SetRect, s_SetRect, "set_rect_Injected(ZorvaEngine.Rect&)");
ZORVA_CAMERA_SCRIPT_CALL(GetRect, s_GetPixelRect, "get_pixelRect_Injected(ZorvaEngine.Rect&)");
ZORVA_CAMERA_SCRIPT_CALL(SetRect, s_SetPixelRect, "set_pixelRect_Injected(ZorvaEngine.Rect&)");
ZORVA_CAMERA_SCRIPT_CALL(GetObject, s_GetTargetTexture, "get_targetTexture()");
ZORVA_CAMERA_SCRIPT_CALL(GetInt, s_GetTargetDisplay, "get_targetDisplay()");
// The adjacent literals join into one name without spaces; the slash separates the nested enum
// from its outer class.
ZORVA_CAMERA_SCRIPT_CALL(MapPointEye, s_WorldToScreenPoint,
                         "WorldToScreenPoint_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Camera/"
                         "MonoOrStereoscopicEye,ZorvaEngine.Vector3&)");
ZORVA_CAMERA_SCRIPT_CALL(MapPointEye, s_ViewportToWorldPoint,
                         "ViewportToWorldPoint_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Camera/"
                         "MonoOrStereoscopicEye,ZorvaEngine.Vector3&)");
ZORVA_CAMERA_SCRIPT_CALL(MapPointEye, s_ScreenToWorldPoint,
                         "ScreenToWorldPoint_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Camera/"
                         "MonoOrStereoscopicEye,ZorvaEngine.Vector3&)");
// This mapping has no eye parameter, hence the MapPoint type instead of MapPointEye.
ZORVA_CAMERA_SCRIPT_CALL(MapPoint, s_ScreenToViewportPoint,
                         "ScreenToViewportPoint_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Vector3&)");
ZORVA_CAMERA_SCRIPT_CALL(ScreenPointToRay, s_ScreenPointToRay,
                         "ScreenPointToRay_Injected(ZorvaEngine.Vector2&,ZorvaEngine.Camera/"
                         "MonoOrStereoscopicEye,ZorvaEngine.Ray&)");
// The 3D and 2D queries share one function type and differ only in the name they are bound to.
ZORVA_CAMERA_SCRIPT_CALL(RaycastTry, s_RaycastTry, "RaycastTry_Injected(ZorvaEngine.Ray&,System.Single,System.Int32)");
ZORVA_CAMERA_SCRIPT_CALL(RaycastTry, s_RaycastTry2D,
                         "RaycastTry2D_Injected(ZorvaEngine.Ray&,System.Single,System.Int32)");
// The last three calls belong to static members and take no camera object.
ZORVA_CAMERA_SCRIPT_CALL(get_main, s_GetMain, "get_main()");
ZORVA_CAMERA_SCRIPT_CALL(GetAllCamerasCount, s_GetAllCamerasCount, "GetAllCamerasCount()");
ZORVA_CAMERA_SCRIPT_CALL(GetAllCamerasImpl, s_GetAllCamerasImpl, "GetAllCamerasImpl(ZorvaEngine.Camera[])");
#undef ZORVA_CAMERA_SCRIPT_CALL

void Fire(Camera::CameraCallback* const& field, Camera* camera)
{
    // The field is read once into a local, so the delegate tested is the one invoked, even if a
    // handler clears or replaces the field meanwhile. An empty field means nobody listens and the
    // event is skipped.
    if (Camera::CameraCallback* handler = field)
        handler->Invoke(camera);
}
} // namespace

// Plain static fields without a class constructor: a handler a script stores before any camera ran is kept (a
// constructor clearing them would drop it at the first event).
Camera::CameraCallback* Camera::onPreCull = nullptr;
Camera::CameraCallback* Camera::onPreRender = nullptr;
Camera::CameraCallback* Camera::onPostRender = nullptr;

float Camera::get_nearClipPlane()
{
    // The scalar getters follow this pattern: nothing is cached in the script object, so each read
    // asks the engine for its current value.
    return s_GetNear(ToScriptingObject(this));
}
void Camera::set_nearClipPlane(float value)
{
    // The scalar setters pass the value on unchanged, with no range check on this side.
    s_SetNear(ToScriptingObject(this), value);
}
float Camera::get_farClipPlane()
{
    return s_GetFar(ToScriptingObject(this));
}
void Camera::set_farClipPlane(float value)
{
    s_SetFar(ToScriptingObject(this), value);
}
float Camera::get_fieldOfView()
{
    return s_GetFieldOfView(ToScriptingObject(this));
}
void Camera::set_fieldOfView(float value)
{
    s_SetFieldOfView(ToScriptingObject(this), value);
}
float Camera::get_orthographicSize()
{
    return s_GetOrthographicSize(ToScriptingObject(this));
}
void Camera::set_orthographicSize(float value)
{
    s_SetOrthographicSize(ToScriptingObject(this), value);
}
float Camera::get_depth()
{
    return s_GetDepth(ToScriptingObject(this));
}
float Camera::get_aspect()
{
    return s_GetAspect(ToScriptingObject(this));
}
void Camera::set_aspect(float value)
{
    s_SetAspect(ToScriptingObject(this), value);
}
int32_t Camera::get_cullingMask()
{
    return s_GetCullingMask(ToScriptingObject(this));
}
int32_t Camera::get_eventMask()
{
    return s_GetEventMask(ToScriptingObject(this));
}
Color Camera::get_backgroundColor()
{
    // The engine fills this local through the pointer; it starts zeroed, so it never holds
    // indeterminate values. The rectangle getters work the same way.
    Color value{};
    s_GetBackgroundColor(ToScriptingObject(this), EngineOf<ColorRGBAf>(&value));
    return value;
}
void Camera::set_backgroundColor(Color value)
{
    // The parameter is this method's own copy, so handing out a writable pointer to it cannot
    // touch the caller's colour.
    s_SetBackgroundColor(ToScriptingObject(this), EngineOf<ColorRGBAf>(&value));
}
int32_t Camera::get_clearFlags()
{
    return s_GetClearFlags(ToScriptingObject(this));
}
Rect Camera::get_rect()
{
    Rect value{};
    s_GetRect(ToScriptingObject(this), EngineOf<Rectf>(&value));
    return value;
}
void Camera::set_rect(Rect value)
{
    s_SetRect(ToScriptingObject(this), EngineOf<Rectf>(&value));
}
Rect Camera::get_pixelRect()
{
    Rect value{};
    s_GetPixelRect(ToScriptingObject(this), EngineOf<Rectf>(&value));
    return value;
}
void Camera::set_pixelRect(Rect value)
{
    s_SetPixelRect(ToScriptingObject(this), EngineOf<Rectf>(&value));
}
RenderTexture* Camera::get_targetTexture()
{
    // The engine's untyped object pointer comes back as the script class; null here stands for a
    // camera that draws to the screen.
    return FromScriptingObject<RenderTexture>(s_GetTargetTexture(ToScriptingObject(this)));
}
int32_t Camera::get_targetDisplay()
{
    return s_GetTargetDisplay(ToScriptingObject(this));
}

Camera* Camera::get_main()
{
    return FromScriptingObject<Camera>(s_GetMain());
}
int32_t Camera::get_allCamerasCount()
{
    return s_GetAllCamerasCount();
}
int32_t Camera::GetAllCameras(Tarvik::Array<Camera*>* cameras)
{
    // Must come before the size check, which reads the array's length.
    if (cameras == nullptr)
        Tarvik::detail::ThrowNullReference();
    // An array of exactly the camera count passes. With three cameras, an array of two throws
    // before the engine is asked to fill it, while one of five goes through, and the returned
    // number tells how many entries count.
    if (s_GetAllCamerasCount() > cameras->Length())
        Tarvik::Throw<Tarvik::ArgumentException>("Passed in array to fill with cameras is to small to fit the "
                                                 "number of cameras");
    // The script array itself goes to the engine under its own pointer type, so the cameras are
    // written straight into the caller's array.
    return s_GetAllCamerasImpl(reinterpret_cast<ScriptingArrayPtr>(cameras));
}

Vector3 Camera::WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye)
{
    Vector3 result{};
    // The eye crosses as its integer value, so Mono arrives as 2; the enum's numbers must
    // therefore stay as they are. Input and output are separate locals, and the other
    // eye-dependent mappings repeat this shape.
    s_WorldToScreenPoint(ToScriptingObject(this), EngineOf<Vector3f>(&position), int32_t(eye),
                         EngineOf<Vector3f>(&result));
    return result;
}
Vector3 Camera::ViewportToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye)
{
    Vector3 result{};
    s_ViewportToWorldPoint(ToScriptingObject(this), EngineOf<Vector3f>(&position), int32_t(eye),
                           EngineOf<Vector3f>(&result));
    return result;
}
Vector3 Camera::ScreenToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye)
{
    Vector3 result{};
    s_ScreenToWorldPoint(ToScriptingObject(this), EngineOf<Vector3f>(&position), int32_t(eye),
                         EngineOf<Vector3f>(&result));
    return result;
}
Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    Vector3 result{};
    // No eye is passed, so this method has no mono overload either.
    s_ScreenToViewportPoint(ToScriptingObject(this), EngineOf<Vector3f>(&position), EngineOf<Vector3f>(&result));
    return result;
}
Ray Camera::ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye)
{
    Ray result{};
    // The leading colons select the engine's global Ray; inside this namespace the plain name
    // means the script struct. The position is a Vector2, so only x and y reach the engine.
    s_ScreenPointToRay(ToScriptingObject(this), EngineOf<Vector2f>(&position), int32_t(eye), EngineOf<::Ray>(&result));
    return result;
}

GameObject* Camera::RaycastTry(Ray ray, float distance, int32_t layerMask)
{
    // The ray is passed as a pointer to this method's copy, distance and mask go through as given,
    // and a query that hits nothing comes back as null.
    return FromScriptingObject<GameObject>(
        s_RaycastTry(ToScriptingObject(this), EngineOf<::Ray>(&ray), distance, layerMask));
}
GameObject* Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask)
{
    return FromScriptingObject<GameObject>(
        s_RaycastTry2D(ToScriptingObject(this), EngineOf<::Ray>(&ray), distance, layerMask));
}

void Camera::FireOnPreCull(Camera* camera)
{
    // The field is looked up at the moment of the event, so a handler stored or removed between
    // two cameras takes effect with the next one. An exception from a handler is not caught here
    // and reaches the caller.
    Fire(onPreCull, camera);
}
void Camera::FireOnPreRender(Camera* camera)
{
    Fire(onPreRender, camera);
}
void Camera::FireOnPostRender(Camera* camera)
{
    Fire(onPostRender, camera);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Camera, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Camera")
{
    using ZorvaEngine::Camera;
    // The tables receive the addresses of the static fields themselves, so a handler that a script
    // stores by name is the one Fire later reads.
    r.StaticField("onPreCull", &Camera::onPreCull);
    r.StaticField("onPreRender", &Camera::onPreRender);
    r.StaticField("onPostRender", &Camera::onPostRender);
    r.Method("get_nearClipPlane", &Camera::get_nearClipPlane);
    r.Method("set_nearClipPlane", &Camera::set_nearClipPlane);
    r.Method("get_farClipPlane", &Camera::get_farClipPlane);
    r.Method("set_farClipPlane", &Camera::set_farClipPlane);
    r.Method("get_fieldOfView", &Camera::get_fieldOfView);
    r.Method("set_fieldOfView", &Camera::set_fieldOfView);
    r.Method("get_orthographicSize", &Camera::get_orthographicSize);
    r.Method("set_orthographicSize", &Camera::set_orthographicSize);
    r.Method("get_depth", &Camera::get_depth);
    r.Method("get_aspect", &Camera::get_aspect);
    r.Method("set_aspect", &Camera::set_aspect);
    r.Method("get_cullingMask", &Camera::get_cullingMask);
    r.Method("get_eventMask", &Camera::get_eventMask);
    r.Method("get_backgroundColor", &Camera::get_backgroundColor);
    r.Method("set_backgroundColor", &Camera::set_backgroundColor);
    r.Method("get_clearFlags", &Camera::get_clearFlags);
    r.Method("get_rect", &Camera::get_rect);
    r.Method("set_rect", &Camera::set_rect);
    r.Method("get_pixelRect", &Camera::get_pixelRect);
    r.Method("set_pixelRect", &Camera::set_pixelRect);
    r.Method("get_targetTexture", &Camera::get_targetTexture);
    r.Method("get_targetDisplay", &Camera::get_targetDisplay);
    r.Method("get_main", &Camera::get_main);
    r.Method("get_allCamerasCount", &Camera::get_allCamerasCount);
    r.Method("GetAllCameras", &Camera::GetAllCameras);
    using Eye = Camera::MonoOrStereoscopicEye;
    // Overloads share one name in the tables and are told apart by their parameters. Taking the
    // address of an overloaded member is ambiguous, so a cast names the wanted signature.
    r.Method("WorldToScreenPoint",
             static_cast<ZorvaEngine::Vector3 (Camera::*)(ZorvaEngine::Vector3, Eye)>(&Camera::WorldToScreenPoint));
    // This is the inline overload from the header, which calls the one above with Mono.
    r.Method("WorldToScreenPoint",
             static_cast<ZorvaEngine::Vector3 (Camera::*)(ZorvaEngine::Vector3)>(&Camera::WorldToScreenPoint));
    r.Method("ViewportToWorldPoint",
             static_cast<ZorvaEngine::Vector3 (Camera::*)(ZorvaEngine::Vector3, Eye)>(&Camera::ViewportToWorldPoint));
    r.Method("ViewportToWorldPoint",
             static_cast<ZorvaEngine::Vector3 (Camera::*)(ZorvaEngine::Vector3)>(&Camera::ViewportToWorldPoint));
    r.Method("ScreenToWorldPoint",
             static_cast<ZorvaEngine::Vector3 (Camera::*)(ZorvaEngine::Vector3, Eye)>(&Camera::ScreenToWorldPoint));
    r.Method("ScreenToWorldPoint",
             static_cast<ZorvaEngine::Vector3 (Camera::*)(ZorvaEngine::Vector3)>(&Camera::ScreenToWorldPoint));
    // Has a single form, so its address needs no cast.
    r.Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint);
    r.Method("ScreenPointToRay",
             static_cast<ZorvaEngine::Ray (Camera::*)(ZorvaEngine::Vector2, Eye)>(&Camera::ScreenPointToRay));
    // The Vector3 forms chain down to the Vector2 one: the point (10, 20, 5) without an eye first
    // gains Mono, then loses its z, and the engine sees (10, 20) with eye 2.
    r.Method("ScreenPointToRay",
             static_cast<ZorvaEngine::Ray (Camera::*)(ZorvaEngine::Vector3, Eye)>(&Camera::ScreenPointToRay));
    r.Method("ScreenPointToRay",
             static_cast<ZorvaEngine::Ray (Camera::*)(ZorvaEngine::Vector3)>(&Camera::ScreenPointToRay));
    r.Method("RaycastTry", &Camera::RaycastTry);
    r.Method("RaycastTry2D", &Camera::RaycastTry2D);
    // Registered by name like the other methods, these are the static entries the camera loop uses
    // to raise the events.
    r.Method("FireOnPreCull", &Camera::FireOnPreCull);
    r.Method("FireOnPreRender", &Camera::FireOnPreRender);
    r.Method("FireOnPostRender", &Camera::FireOnPostRender);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::Camera::CameraCallback, ZorvaEngine::Camera, ZorvaEngine::kCoreModuleImage,
                       "CameraCallback")
{
    // CameraCallback declares no Invoke of its own, so the inherited one is registered under the
    // derived delegate's name.
    r.Method("Invoke", &ZorvaEngine::Camera::CameraCallbackBase::Invoke);
}

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::Camera::MonoOrStereoscopicEye, ZorvaEngine::Camera,
                            ZorvaEngine::kCoreModuleImage, "MonoOrStereoscopicEye");
