/*
 * Connects camera calls from scripts to the native Camera, the render manager and the physics
 * modules. Calls on one camera go through WithCamera, which resolves the script object and runs a
 * small body on the native camera; calls without a camera, such as the main camera lookup, do not.
 * Structures travel through pointers, and objects go back as their script wrappers. The ray
 * queries share one preparation step before they part for 3D or 2D physics. A single macro list at
 * the end drives both the definition and the running of the registrations.
 */
#include "Runtime/Export/Camera/CameraBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <cmath>

namespace
{
namespace camera_bindings
{
// The built-in tag "MainCamera" and layer "Ignore Raycast".
constexpr uint16_t kMainCameraTag = 5;
// Layer 2 as a mask bit, so the value is 4.
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

// The result type is taken from what the body returns, void included, so getters and setters share
// this helper. The exception slot is not handed on: a body that has to raise something itself
// needs the runner directly.
template <class Body> auto WithCamera(ScriptingObjectPtr self, Body&& body)
{
    typedef decltype(body(std::declval<Camera&>())) Result;
    return RunCheckedInternalCall<Camera, Result>(self,
                                                  [&](Camera& camera, ScriptingExceptionPtr&) { return body(camera); });
}

// Lets eyes 0 and 1 through and turns any other number, such as 2 or -1, into the mono eye, so
// scripts cannot pass an unknown eye on to the camera.
int32_t EyeOf(int32_t eye)
{
    return eye == 0 || eye == 1 ? eye : Camera::kEyeMono;
}

// The game object a ray query's hit stands for: its rigid body's, else its collider's.
GameObject* HitObject(const RaycastHitObjects& hit)
{
    Component* owner = hit.body != nullptr ? hit.body : hit.collider;
    return owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
}

// The checks both ray queries share: a usable distance and direction, and the camera's query mask.
bool PrepareRay(const Camera& camera, const Ray& ray, float distance, Ray& normalised, uint32_t& mask)
{
    // The limit is the float epsilon, so zero and negative distances find nothing, while an
    // infinite distance passes.
    if (distance < 1.1920929e-7f)
        return false;
    const float length = Magnitude(ray.direction);
    // Written as a negated comparison so that a NaN length is refused too. It also keeps the
    // division below away from zero.
    if (!(length > 0.00001f))
        return false;
    // With a unit direction the distance is in world units: (0, 0, 5) becomes (0, 0, 1), and a
    // distance of 10 still means 10.
    normalised = Ray(ray.origin, ray.direction / length);
    // A layer must be both drawn by the camera and open to its events. Culling mask 0xFF with
    // event mask 0x0F gives 0x0F, and dropping the ignored layer's bit leaves 0x0B.
    mask = camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit;
    return true;
}
} // namespace camera_bindings
} // namespace

using namespace camera_bindings;

// Returns the first enabled camera, in list order, on an active object tagged as main camera, or
// null when there is none.
Camera* FindMainCamera()
{
    // Copied first: enabling or disabling a camera's object cannot move the walk.
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    GameObjectList& list = GameObject::GetActiveTaggedGameObjects();
    // The walk ends at the list's end node, which holds no object, or at null.
    for (GameObjectList::Node* node = list.front(); node != nullptr && node != list.end(); node = node->GetNext())
    {
        GameObject* gameObject = node->GetData();
        if (gameObject->GetTag() == kMainCameraTag)
            tagged.push_back(gameObject);
    }
    for (GameObject* gameObject : tagged)
    {
        Camera* camera = gameObject->QueryComponent<Camera>();
        // A tagged object with no camera, or with a disabled one, is passed over and the search
        // goes on.
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

namespace CameraScripting
{
int32_t GetAllCamerasCount()
{
    return int32_t(GetRenderManager().GetCameraCount());
}

// Returns the object hit by the ray in 3D physics, or null for a miss, an unusable ray, a camera
// without a game object or an absent physics module.
GameObject* RaycastTry(Camera& camera, const Ray& ray, float distance)
{
    IRaycast* physics = GetIRaycast();
    Ray normalised;
    uint32_t mask = 0;
    // The pointer tests come first: the query below takes the game object by reference, so the
    // camera must have one by then.
    if (physics == nullptr || camera.GetGameObjectPtr() == nullptr ||
        !PrepareRay(camera, ray, distance, normalised, mask))
        return nullptr;
    RaycastHitObjects hit;
    return physics->Raycast(camera.GetGameObject(), normalised, distance, mask, 0, hit) ? HitObject(hit) : nullptr;
}

// Does the same for 2D physics, except that the query runs in the physics scene of the camera's
// game object and the physics module itself names the object that was hit.
GameObject* RaycastTry2D(Camera& camera, const Ray& ray, float distance)
{
    IPhysics2D* physics = GetIPhysics2D();
    Ray normalised;
    uint32_t mask = 0;
    if (physics == nullptr || camera.GetGameObjectPtr() == nullptr ||
        !PrepareRay(camera, ray, distance, normalised, mask))
        return nullptr;
    RaycastHit2D hit{};
    return physics->GetRayIntersection(physics->GetPhysicsSceneHandle(camera.GetGameObject()), normalised, mask, hit,
                                       distance)
               ? physics->GetColliderBodyGameObject(hit)
               : nullptr;
}
} // namespace CameraScripting

float Camera_CUSTOM_get_nearClipPlane(ScriptingObjectPtr self)
{
    return WithCamera(self, [](Camera& c) { return c.GetNear(); });
}
void Camera_CUSTOM_set_nearClipPlane(ScriptingObjectPtr self, float value)
{
    WithCamera(self, [&](Camera& c) { c.SetNear(value); });
}
float Camera_CUSTOM_get_farClipPlane(ScriptingObjectPtr self)
{
    return WithCamera(self, [](Camera& c) { return c.GetFar(); });
}
void Camera_CUSTOM_set_farClipPlane(ScriptingObjectPtr self, float value)
{
    WithCamera(self, [&](Camera& c) { c.SetFar(value); });
}
float Camera_CUSTOM_get_fieldOfView(ScriptingObjectPtr self)
{
    return WithCamera(self, [](Camera& c) { return c.GetFieldOfView(); });
}
void Camera_CUSTOM_set_fieldOfView(ScriptingObjectPtr self, float value)
{
    WithCamera(self, [&](Camera& c) { c.SetFieldOfView(value); });
}
float Camera_CUSTOM_get_orthographicSize(ScriptingObjectPtr self)
{
    return WithCamera(self, [](Camera& c) { return c.GetOrthographicSize(); });
}
void Camera_CUSTOM_set_orthographicSize(ScriptingObjectPtr self, float value)
{
    WithCamera(self, [&](Camera& c) { c.SetOrthographicSize(value); });
}
float Camera_CUSTOM_get_depth(ScriptingObjectPtr self)
{
    return WithCamera(self, [](Camera& c) { return c.GetDepth(); });
}
float Camera_CUSTOM_get_aspect(ScriptingObjectPtr self)
{
    return WithCamera(self, [](Camera& c) { return c.GetAspect(); });
}
void Camera_CUSTOM_set_aspect(ScriptingObjectPtr self, float value)
{
    WithCamera(self, [&](Camera& c) { c.SetAspect(value); });
}
int32_t Camera_CUSTOM_get_cullingMask(ScriptingObjectPtr self)
{
    // The mask keeps its bits but turns signed for the script: with all 32 layers set it reads as
    // -1.
    return WithCamera(self, [](Camera& c) { return int32_t(c.GetCullingMask()); });
}
int32_t Camera_CUSTOM_get_eventMask(ScriptingObjectPtr self)
{
    return WithCamera(self, [](Camera& c) { return int32_t(c.GetEventMask()); });
}
// The colour is written through ret, and only inside the body, so ret stays untouched if the body
// does not run.
void Camera_CUSTOM_get_backgroundColor_Injected(ScriptingObjectPtr self, ColorRGBAf* ret)
{
    WithCamera(self, [&](Camera& c) { *ret = c.GetBackgroundColor(); });
}
void Camera_CUSTOM_set_backgroundColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    WithCamera(self, [&](Camera& c) { c.SetBackgroundColor(*value); });
}
int32_t Camera_CUSTOM_get_clearFlags(ScriptingObjectPtr self)
{
    return WithCamera(self, [](Camera& c) { return int32_t(c.GetClearFlags()); });
}
// This pair works with the normalised viewport rectangle, while the pixelRect pair below works
// with the same viewport in screen units.
void Camera_CUSTOM_get_rect_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    WithCamera(self, [&](Camera& c) { *ret = c.GetNormalizedViewportRect(); });
}
void Camera_CUSTOM_set_rect_Injected(ScriptingObjectPtr self, const Rectf* value)
{
    WithCamera(self, [&](Camera& c) { c.SetNormalizedViewportRect(*value); });
}
void Camera_CUSTOM_get_pixelRect_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    WithCamera(self, [&](Camera& c) { *ret = c.GetScreenViewportRect(); });
}
void Camera_CUSTOM_set_pixelRect_Injected(ScriptingObjectPtr self, const Rectf* value)
{
    WithCamera(self, [&](Camera& c) { c.SetScreenViewportRect(*value); });
}
ScriptingObjectPtr Camera_CUSTOM_get_targetTexture(ScriptingObjectPtr self)
{
    return WithCamera(self, [](Camera& c) { return ScriptingWrapperFor(c.GetTargetTexture()); });
}
// The camera goes unused, but passing through WithCamera still subjects self to the same check as
// in the other getters.
int32_t Camera_CUSTOM_get_targetDisplay(ScriptingObjectPtr self)
{
    // The stored display is not consulted: this platform shows every camera on the main display.
    return WithCamera(self, [](Camera&) { return int32_t(0); });
}

// The raw eye number is mapped by EyeOf here, as in the other conversions that take one.
void Camera_CUSTOM_WorldToScreenPoint_Injected(ScriptingObjectPtr self, const Vector3f* point, int32_t eye,
                                               Vector3f* ret)
{
    WithCamera(self, [&](Camera& c) { *ret = c.WorldToScreenPoint(*point, nullptr, EyeOf(eye)); });
}
void Camera_CUSTOM_ViewportToWorldPoint_Injected(ScriptingObjectPtr self, const Vector3f* point, int32_t eye,
                                                 Vector3f* ret)
{
    WithCamera(self, [&](Camera& c) { *ret = c.ViewportToWorldPoint(*point, EyeOf(eye)); });
}
void Camera_CUSTOM_ScreenToWorldPoint_Injected(ScriptingObjectPtr self, const Vector3f* point, int32_t eye,
                                               Vector3f* ret)
{
    WithCamera(self, [&](Camera& c) { *ret = c.ScreenToWorldPoint(*point, EyeOf(eye)); });
}
void Camera_CUSTOM_ScreenToViewportPoint_Injected(ScriptingObjectPtr self, const Vector3f* point, Vector3f* ret)
{
    WithCamera(self, [&](Camera& c) { *ret = c.ScreenToViewportPoint(*point); });
}
void Camera_CUSTOM_ScreenPointToRay_Injected(ScriptingObjectPtr self, const Vector2f* point, int32_t eye, Ray* ret)
{
    WithCamera(self, [&](Camera& c) { *ret = c.ScreenPointToRay(*point, EyeOf(eye)); });
}

// The unnamed last argument is ignored: the layer mask is worked out from the camera's own culling
// and event masks.
ScriptingObjectPtr Camera_CUSTOM_RaycastTry_Injected(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
{
    return WithCamera(self,
                      [&](Camera& c) { return ScriptingWrapperFor(CameraScripting::RaycastTry(c, *ray, distance)); });
}
ScriptingObjectPtr Camera_CUSTOM_RaycastTry2D_Injected(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
{
    return WithCamera(self,
                      [&](Camera& c) { return ScriptingWrapperFor(CameraScripting::RaycastTry2D(c, *ray, distance)); });
}

// Has no self to check, so it calls the search directly. The search may come back with null.
ScriptingObjectPtr Camera_CUSTOM_get_main()
{
    return ScriptingWrapperFor(FindMainCamera());
}
int32_t Camera_CUSTOM_GetAllCamerasCount()
{
    return CameraScripting::GetAllCamerasCount();
}
// Fills the script's array with cameras and returns how many were written, which the script needs
// because the array can be longer than the number of cameras.
int32_t Camera_CUSTOM_GetAllCamerasImpl(ScriptingArrayPtr cameras_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> int32_t
        {
            // Setting the exception does not leave the function, so the return has to follow at
            // once, before the array is used.
            if (cameras_ == nullptr)
            {
                exception = CreateArgumentNullException("cam");
                return 0;
            }
            // Gives native code a plain buffer of object pointers, as long as the script array, to
            // work on.
            ScriptingObjectArrayArgument cameras(cameras_);
            dynamic_array<Object*>& natives = cameras.Natives();
            // Never past the array: a camera added since the script read the count is left out.
            const size_t written =
                GetRenderManager().GetAllCameras(reinterpret_cast<Camera**>(natives.data()), natives.size());
            // The cameras are so far only in the native buffer; without this step the script's
            // array would not receive them.
            cameras.WriteBack();
            return int32_t(written);
        });
}

// Builds everything from the member name: get_main would give
// Register_ZorvaEngine_Camera_get_main, the managed name ZorvaEngine.Camera::get_main and the
// function Camera_CUSTOM_get_main. Kind picks the function type, so members with the same
// signature can share one.
#define ZORVA_CAMERA_CALL_REGISTRATION(Member, Kind)                                                                   \
    DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Camera_##Member, Camera_##Kind##_Function,                  \
                                      "ZorvaEngine.Camera::" #Member, Camera_CUSTOM_##Member)
ZORVA_CAMERA_CALLS(ZORVA_CAMERA_CALL_REGISTRATION)

void Register_ZorvaEngine_Camera_Calls()
{
// Goes over the same list a second time to call what the first pass defined, so a new list entry
// is registered without an edit here.
#define ZORVA_CAMERA_CALL_REGISTER(Member, Kind) Register_ZorvaEngine_Camera_##Member();
    ZORVA_CAMERA_CALLS(ZORVA_CAMERA_CALL_REGISTER)
#undef ZORVA_CAMERA_CALL_REGISTER
}
