/*
 * Finds what lies under the mouse in three separate hit slots and turns changes between calls into
 * messages to the objects hit. DoSendMouseEvents empties frameHits, lets the cameras fill it in
 * buffer order so that a later camera can replace an earlier one's hit, then passes each slot to
 * SendEvents. SendEvents compares the slot with pressHits and previousHits, which carry the state
 * from one call to the next. The arrays come from InitializeClass, so both static entries ensure
 * class initialization before touching shared state.
 */
#include "ScriptAPI/Core/SendMouseEvents.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Display.h"
#include "ScriptAPI/Core/GUILayer.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Screen.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <limits>

namespace ZorvaEngine
{
namespace
{
// Length of all three hit arrays; the slot constants below index each of them, so a new slot needs
// a larger count.
constexpr int32_t kHitSlots = 3; // GUI layer, 3D rays, 2D rays
constexpr int32_t kGuiLayerSlot = 0;
constexpr int32_t kRaySlot = 1;
constexpr int32_t kRay2DSlot = 2;

// The values index kMessageNames and messageNames, so their order must match the names below.
// kMessageCount stays last because it sizes both arrays.
enum Message : int32_t
{
    kOnMousePress,
    kOnMouseDragging,
    kOnMouseClick,
    kOnMouseRelease,
    kOnMouseArrive,
    kOnMouseHover,
    kOnMouseLeave,
    kMessageCount,
};
const char* const kMessageNames[kMessageCount] = {"OnMousePress",  "OnMouseDragging", "OnMouseClick", "OnMouseRelease",
                                                  "OnMouseArrive", "OnMouseHover",    "OnMouseLeave"};

Tarvik::String* MessageName(Message message)
{
    return (*SendMouseEvents::messageNames)[message];
}

// A camera that clears its background without hitting anything erases what earlier cameras hit there.
void TakeRayHit(SendMouseEvents::HitInfo& slot, GameObject* hit, Camera* camera, int32_t clearFlags)
{
    // With clearFlags 1 or 2 a miss empties the slot; with another value it keeps the earlier hit.
    // If camera A hits a cube and camera B then misses, the cube survives B's clearFlags 3 but not
    // 2.
    if (hit != nullptr)
        slot = SendMouseEvents::HitInfo{hit, camera};
    else if (clearFlags == 1 || clearFlags == 2)
        slot = SendMouseEvents::HitInfo{};
}
} // namespace

// Uses the engine's object conversion, not a pointer test, because a destroyed object may still
// have a non-null pointer here.
bool SendMouseEvents::HitInfo::IsSet() const
{
    return ZorvaEngine::Object::op_Implicit(target) && ZorvaEngine::Object::op_Implicit(camera);
}

// The camera counts too: the same object seen through another camera is a different hit, so
// SendEvents sends it a leave and an arrival. Two empty hits are equal.
bool SendMouseEvents::HitInfo::operator==(const HitInfo& other) const
{
    return ZorvaEngine::Object::op_Equality(target, other.target) &&
           ZorvaEngine::Object::op_Equality(camera, other.camera);
}

// Dereferences target unchecked, so SendEvents tests IsSet before it starts sending to a hit. An
// object without a handler for the message is acceptable.
void SendMouseEvents::HitInfo::SendMessage(Tarvik::String* name) const
{
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

bool SendMouseEvents::guiTookMouse = false;
Tarvik::Array<SendMouseEvents::HitInfo>* SendMouseEvents::previousHits = nullptr;
Tarvik::Array<SendMouseEvents::HitInfo>* SendMouseEvents::pressHits = nullptr;
Tarvik::Array<SendMouseEvents::HitInfo>* SendMouseEvents::frameHits = nullptr;
Tarvik::Array<Camera*>* SendMouseEvents::cameraBuffer = nullptr;
Tarvik::Array<Tarvik::String*>* SendMouseEvents::messageNames = nullptr;

void SendMouseEvents::InitializeClass()
{
    guiTookMouse = false;
    previousHits = Tarvik::Array<HitInfo>::New(kHitSlots);
    pressHits = Tarvik::Array<HitInfo>::New(kHitSlots);
    frameHits = Tarvik::Array<HitInfo>::New(kHitSlots);
    // The camera count is not known yet; DoSendMouseEvents allocates the buffer on its first call.
    cameraBuffer = nullptr;
    messageNames = Tarvik::Array<Tarvik::String*>::New(kMessageCount);
    for (int32_t i = 0; i < kMessageCount; ++i)
        (*messageNames)[i] = Tarvik::String::New(kMessageNames[i]);
}

void SendMouseEvents::SetMouseMoved()
{
    Tarvik::EnsureClassInitialized<SendMouseEvents>();
    guiTookMouse = true;
}

// A camera without a live GUI layer leaves the slot as earlier cameras left it; one with a layer that hits
// nothing empties it.
void SendMouseEvents::HitTestGuiLayer(Camera* camera, Vector3 position, HitInfo& hit)
{
    if (camera == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    GUILayer* layer = camera->GetComponent<GUILayer>();
    if (!ZorvaEngine::Object::op_Implicit(layer))
        return;
    GUIElement* element = layer->HitTest(position);
    if (!ZorvaEngine::Object::op_Implicit(element))
        hit = HitInfo{};
    else
        hit = HitInfo{element->get_gameObject(), camera};
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipTextureCameras)
{
    Tarvik::EnsureClassInitialized<SendMouseEvents>();
    const Vector3 mousePosition = Input::get_mousePosition();
    const int32_t count = Camera::get_allCamerasCount();
    // Reused while the camera count stays the same. The exact length leaves no tail of old entries
    // for the loop below.
    if (cameraBuffer == nullptr || cameraBuffer->Length() != count)
        cameraBuffer = Tarvik::Array<Camera*>::New(count);
    Camera::GetAllCameras(cameraBuffer);

    for (HitInfo& hit : *frameHits)
        hit = HitInfo{};

    // When the GUI took the mouse, frameHits stays empty. SendEvents still runs, so a hovered
    // object gets OnMouseLeave, and a button let go now gives OnMouseRelease without OnMouseClick.
    if (!guiTookMouse)
    {
        for (Camera* camera : *cameraBuffer)
        {
            if (!ZorvaEngine::Object::op_Implicit(camera) ||
                (skipTextureCameras != 0 && ZorvaEngine::Object::op_Implicit(camera->get_targetTexture())))
                continue;
            const int32_t targetDisplay = camera->get_targetDisplay();
            const Vector3 relative = Display::RelativeMouseAt(mousePosition);
            Vector3 position = mousePosition;
            // A zero result means no per-display position is available: the raw mouse position is
            // kept and the display check is skipped. Otherwise z holds the display index, so (100,
            // 50, 1) only concerns cameras whose target display is 1.
            if (relative != Vector3::get_zero())
            {
                const int32_t display = static_cast<int32_t>(relative.z);
                if (display != targetDisplay)
                    continue;
                float width = static_cast<float>(Screen::get_width());
                float height = static_cast<float>(Screen::get_height());
                Tarvik::Array<Display*>* displays = Display::get_displays();
                // Display 0, or an index outside the list, keeps the screen size; the other
                // displays use their own system size.
                if (display >= 1 && displays != nullptr && display < displays->Length())
                {
                    width = static_cast<float>((*displays)[display]->get_systemWidth());
                    height = static_cast<float>((*displays)[display]->get_systemHeight());
                }
                const float x = relative.x / width;
                const float y = relative.y / height;
                // Written as a negated range so that a NaN, as from 0 / 0, is rejected too. With a
                // width of 1920, x = 960 gives 0.5 and passes, while 2400 gives 1.25 and skips the
                // camera.
                if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f))
                    continue;
                position = relative;
            }
            if (!camera->get_pixelRect().Contains(position))
                continue;

            // Comes before the event mask test, so a camera with an event mask of 0 still updates
            // the GUI slot but leaves both ray slots alone.
            HitTestGuiLayer(camera, position, (*frameHits)[kGuiLayerSlot]);
            const int32_t eventMask = camera->get_eventMask();
            if (eventMask == 0)
                continue;

            const Ray ray = camera->ScreenPointToRay(position);
            const float directionZ = ray.get_direction().z;
            // The clip range is divided by the direction's z: near 1, far 101 and z = -0.5 give
            // 200, with fabs removing the sign. A z near zero would make the division blow up, so
            // the ray is unlimited instead.
            const float distance =
                Mathf::Approximately(0.0f, directionZ)
                    ? std::numeric_limits<float>::infinity()
                    : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / directionZ);
            // A layer must be in both masks to be hit: 6 & 3 leaves 2.
            const int32_t mask = camera->get_cullingMask() & eventMask;
            const int32_t clearFlags = camera->get_clearFlags();
            TakeRayHit((*frameHits)[kRaySlot], camera->RaycastTry(ray, distance, mask), camera, clearFlags);
            TakeRayHit((*frameHits)[kRay2DSlot], camera->RaycastTry2D(ray, distance, mask), camera, clearFlags);
        }
    }

    for (int32_t i = 0; i < kHitSlots; ++i)
        SendEvents(i, (*frameHits)[i]);
    // Cleared only after the dispatch, so one SetMouseMoved suppresses hit testing for one call.
    guiTookMouse = false;
}

// Example: pressing over A stores A and sends OnMousePress. Moving to B with the button held sends
// OnMouseDragging to A, OnMouseLeave to A, then OnMouseArrive and OnMouseHover to B. Letting go
// over B sends OnMouseRelease to A and no click.
void SendMouseEvents::SendEvents(int32_t slot, HitInfo hit)
{
    const bool pressed = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    HitInfo& press = (*pressHits)[slot];
    HitInfo& previous = (*previousHits)[slot];
    if (pressed)
    {
        if (hit.IsSet())
        {
            press = hit;
            press.SendMessage(MessageName(kOnMousePress));
        }
    }
    else if (!held)
    {
        if (press.IsSet())
        {
            // A click needs the release to be over the pressed object through the same camera; it
            // is sent before OnMouseRelease.
            if (hit == press)
                press.SendMessage(MessageName(kOnMouseClick));
            press.SendMessage(MessageName(kOnMouseRelease));
            // Emptied so that later calls with the button up do not send the release again.
            press = HitInfo{};
        }
    }
    else if (press.IsSet())
        press.SendMessage(MessageName(kOnMouseDragging));

    if (hit == previous)
    {
        if (hit.IsSet())
            hit.SendMessage(MessageName(kOnMouseHover));
    }
    else
    {
        // An object destroyed since the last call fails IsSet and gets no leave message.
        if (previous.IsSet())
            previous.SendMessage(MessageName(kOnMouseLeave));
        if (hit.IsSet())
        {
            hit.SendMessage(MessageName(kOnMouseArrive));
            hit.SendMessage(MessageName(kOnMouseHover));
        }
    }
    // Stored even when empty, so that coming back to the same object counts as a new arrival.
    previous = hit;
}
} // namespace ZorvaEngine

TARVIK_REGISTER_NESTED(ZorvaEngine::SendMouseEvents::HitInfo, ZorvaEngine::SendMouseEvents,
                       ZorvaEngine::kCoreModuleImage, "HitInfo")
{
    using HitInfo = ZorvaEngine::SendMouseEvents::HitInfo;
    r.Field("target", &HitInfo::target);
    r.Field("camera", &HitInfo::camera);
}

TARVIK_REGISTER(ZorvaEngine::SendMouseEvents, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "SendMouseEvents")
{
    using ZorvaEngine::SendMouseEvents;
    r.StaticField("guiTookMouse", &SendMouseEvents::guiTookMouse)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("previousHits", &SendMouseEvents::previousHits)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("pressHits", &SendMouseEvents::pressHits)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("frameHits", &SendMouseEvents::frameHits)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("cameraBuffer", &SendMouseEvents::cameraBuffer)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    // The initializer that EnsureClassInitialized relies on to have the arrays ready.
    r.StaticConstructor(&SendMouseEvents::InitializeClass);
    r.Method("SetMouseMoved", &SendMouseEvents::SetMouseMoved);
    r.Method("DoSendMouseEvents", &SendMouseEvents::DoSendMouseEvents);
}
