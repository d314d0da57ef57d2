/*
 * Passes Canvas and CanvasGroup properties through to the native components and raises the
 * class-wide event that lets handlers run before canvases are updated. An instance accessor turns
 * `this` into a scripting handle, makes one internal call and converts the result where the types
 * differ. The wrappers add no instance fields, so values are neither cached nor validated on this
 * side. Apart from the call handles, the only state is the static handler list, which the event
 * accessors in the header change and SendWillRenderCanvases reads.
 */
#include "ScriptAPI/UI/Canvas.h"

#include "Runtime/Export/UI/UIBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// Each handle pairs a native function type with the script signature that names the engine call.
// The string uses script type names, so a float parameter is System.Single and a bool is
// System.Boolean; a changed signature needs both halves changed together.
InternalCall<Canvas_get_renderMode_Function> s_get_renderMode("ZorvaEngine.Canvas::get_renderMode()");
InternalCall<Canvas_set_renderMode_Function>
    s_set_renderMode("ZorvaEngine.Canvas::set_renderMode(ZorvaEngine.RenderMode)");
InternalCall<Canvas_get_scaleFactor_Function> s_get_scaleFactor("ZorvaEngine.Canvas::get_scaleFactor()");
InternalCall<Canvas_set_scaleFactor_Function> s_set_scaleFactor("ZorvaEngine.Canvas::set_scaleFactor(System.Single)");
InternalCall<Canvas_get_referencePixelsPerUnit_Function>
    s_get_referencePixelsPerUnit("ZorvaEngine.Canvas::get_referencePixelsPerUnit()");
InternalCall<Canvas_set_referencePixelsPerUnit_Function>
    s_set_referencePixelsPerUnit("ZorvaEngine.Canvas::set_referencePixelsPerUnit(System.Single)");
InternalCall<Canvas_get_pixelPerfect_Function> s_get_pixelPerfect("ZorvaEngine.Canvas::get_pixelPerfect()");
InternalCall<Canvas_set_pixelPerfect_Function>
    s_set_pixelPerfect("ZorvaEngine.Canvas::set_pixelPerfect(System.Boolean)");
InternalCall<Canvas_get_overrideSorting_Function> s_get_overrideSorting("ZorvaEngine.Canvas::get_overrideSorting()");
InternalCall<Canvas_set_overrideSorting_Function>
    s_set_overrideSorting("ZorvaEngine.Canvas::set_overrideSorting(System.Boolean)");
InternalCall<Canvas_get_sortingOrder_Function> s_get_sortingOrder("ZorvaEngine.Canvas::get_sortingOrder()");
InternalCall<Canvas_set_sortingOrder_Function> s_set_sortingOrder("ZorvaEngine.Canvas::set_sortingOrder(System.Int32)");
InternalCall<Canvas_get_sortingLayerID_Function> s_get_sortingLayerID("ZorvaEngine.Canvas::get_sortingLayerID()");
InternalCall<Canvas_set_sortingLayerID_Function>
    s_set_sortingLayerID("ZorvaEngine.Canvas::set_sortingLayerID(System.Int32)");
InternalCall<Canvas_get_additionalShaderChannels_Function>
    s_get_additionalShaderChannels("ZorvaEngine.Canvas::get_additionalShaderChannels()");
InternalCall<Canvas_set_additionalShaderChannels_Function> s_set_additionalShaderChannels(
    "ZorvaEngine.Canvas::set_additionalShaderChannels(ZorvaEngine.AdditionalCanvasShaderChannels)");
InternalCall<Canvas_get_isRootCanvas_Function> s_get_isRootCanvas("ZorvaEngine.Canvas::get_isRootCanvas()");
InternalCall<Canvas_get_renderOrder_Function> s_get_renderOrder("ZorvaEngine.Canvas::get_renderOrder()");
InternalCall<Canvas_get_targetDisplay_Function> s_get_targetDisplay("ZorvaEngine.Canvas::get_targetDisplay()");
InternalCall<Canvas_set_sortingLayerName_Function>
    s_set_sortingLayerName("ZorvaEngine.Canvas::set_sortingLayerName(System.String)");
InternalCall<Canvas_get_rootCanvas_Function> s_get_rootCanvas("ZorvaEngine.Canvas::get_rootCanvas()");
InternalCall<Canvas_get_worldCamera_Function> s_get_worldCamera("ZorvaEngine.Canvas::get_worldCamera()");
InternalCall<Canvas_GetDefaultCanvasMaterial_Function>
    s_GetDefaultCanvasMaterial("ZorvaEngine.Canvas::GetDefaultCanvasMaterial()");
InternalCall<Canvas_GetETC1SupportedCanvasMaterial_Function>
    s_GetETC1SupportedCanvasMaterial("ZorvaEngine.Canvas::GetETC1SupportedCanvasMaterial()");
InternalCall<CanvasGroup_get_alpha_Function> s_group_get_alpha("ZorvaEngine.CanvasGroup::get_alpha()");
InternalCall<CanvasGroup_set_alpha_Function> s_group_set_alpha("ZorvaEngine.CanvasGroup::set_alpha(System.Single)");
// No setter goes with this one: CanvasGroup exposes interactable for reading only, as it does
// ignoreParentGroups.
InternalCall<CanvasGroup_get_interactable_Function>
    s_group_get_interactable("ZorvaEngine.CanvasGroup::get_interactable()");
InternalCall<CanvasGroup_get_blocksRaycasts_Function>
    s_group_get_blocksRaycasts("ZorvaEngine.CanvasGroup::get_blocksRaycasts()");
InternalCall<CanvasGroup_set_blocksRaycasts_Function>
    s_group_set_blocksRaycasts("ZorvaEngine.CanvasGroup::set_blocksRaycasts(System.Boolean)");
InternalCall<CanvasGroup_get_ignoreParentGroups_Function>
    s_group_get_ignoreParentGroups("ZorvaEngine.CanvasGroup::get_ignoreParentGroups()");
} // namespace

// Starts null, which SendWillRenderCanvases takes to mean that there are no handlers to run.
Canvas::WillRenderCanvasesHandler* Canvas::willRenderCanvases = nullptr;

RenderMode Canvas::get_renderMode()
{
    // The engine's value becomes the enum without a range check; 2 reads as WorldSpace.
    return RenderMode(s_get_renderMode(ToScriptingObject(this)));
}

void Canvas::set_renderMode(RenderMode value)
{
    s_set_renderMode(ToScriptingObject(this), int32_t(value));
}

float Canvas::get_scaleFactor()
{
    return s_get_scaleFactor(ToScriptingObject(this));
}

void Canvas::set_scaleFactor(float value)
{
    // The factor goes over as given; zero or negative values are not filtered here.
    s_set_scaleFactor(ToScriptingObject(this), value);
}

float Canvas::get_referencePixelsPerUnit()
{
    return s_get_referencePixelsPerUnit(ToScriptingObject(this));
}

void Canvas::set_referencePixelsPerUnit(float value)
{
    s_set_referencePixelsPerUnit(ToScriptingObject(this), value);
}

bool Canvas::get_pixelPerfect()
{
    // Comparing with 0 makes any nonzero answer from the engine true. The other bool getters
    // convert the same way.
    return s_get_pixelPerfect(ToScriptingObject(this)) != 0;
}

void Canvas::set_pixelPerfect(bool value)
{
    // The flag crosses to the engine as one byte, 1 for true and 0 for false.
    s_set_pixelPerfect(ToScriptingObject(this), uint8_t(value));
}

bool Canvas::get_overrideSorting()
{
    return s_get_overrideSorting(ToScriptingObject(this)) != 0;
}

void Canvas::set_overrideSorting(bool value)
{
    s_set_overrideSorting(ToScriptingObject(this), uint8_t(value));
}

int32_t Canvas::get_sortingOrder()
{
    return s_get_sortingOrder(ToScriptingObject(this));
}

void Canvas::set_sortingOrder(int32_t value)
{
    // The full signed range is passed on, so negative orders reach the engine unchanged.
    s_set_sortingOrder(ToScriptingObject(this), value);
}

int32_t Canvas::get_sortingLayerID()
{
    return s_get_sortingLayerID(ToScriptingObject(this));
}

void Canvas::set_sortingLayerID(int32_t value)
{
    // The id is not checked here. set_sortingLayerName is the other way to choose the layer, by
    // name.
    s_set_sortingLayerID(ToScriptingObject(this), value);
}

AdditionalCanvasShaderChannels Canvas::get_additionalShaderChannels()
{
    // The value is a set of bits and need not equal a single named member: 24 means Normal and
    // Tangent together, 8 + 16.
    return AdditionalCanvasShaderChannels(s_get_additionalShaderChannels(ToScriptingObject(this)));
}

void Canvas::set_additionalShaderChannels(AdditionalCanvasShaderChannels value)
{
    // The value passed is the whole set, so to add a channel, combine it with the current value
    // first. With TexCoord1 (1) already set, adding Normal (8) means passing 9; passing 8 asks for
    // Normal alone.
    s_set_additionalShaderChannels(ToScriptingObject(this), int32_t(value));
}

bool Canvas::get_isRootCanvas()
{
    return s_get_isRootCanvas(ToScriptingObject(this)) != 0;
}

// Canvas has no setter for this or for targetDisplay; sortingOrder is the order a script can set.
int32_t Canvas::get_renderOrder()
{
    return s_get_renderOrder(ToScriptingObject(this));
}

int32_t Canvas::get_targetDisplay()
{
    return s_get_targetDisplay(ToScriptingObject(this));
}

void Canvas::set_sortingLayerName(Tarvik::String* value)
{
    // The pointer is only retyped for the engine, and a null string is passed on as it is.
    s_set_sortingLayerName(ToScriptingObject(this), reinterpret_cast<ScriptingStringPtr>(value));
}

Canvas* Canvas::get_rootCanvas()
{
    // The engine returns an object handle, which FromScriptingObject turns into the typed wrapper;
    // get_worldCamera and the material getters do the same.
    return FromScriptingObject<Canvas>(s_get_rootCanvas(ToScriptingObject(this)));
}

Camera* Canvas::get_worldCamera()
{
    return FromScriptingObject<Camera>(s_get_worldCamera(ToScriptingObject(this)));
}

Material* Canvas::GetDefaultCanvasMaterial()
{
    // The method is static, so no canvas handle is passed and the request is not tied to a
    // particular canvas.
    return FromScriptingObject<Material>(s_GetDefaultCanvasMaterial());
}

Material* Canvas::GetETC1SupportedCanvasMaterial()
{
    return FromScriptingObject<Material>(s_GetETC1SupportedCanvasMaterial());
}

// RefreshCanvasesNow also comes here, so handlers can run more than once between two canvas
// updates and must allow for that. With no handlers the call does nothing.
void Canvas::SendWillRenderCanvases()
{
    // Read once: a handler added during the call first runs on the next one.
    if (WillRenderCanvasesHandler* handlers = willRenderCanvases)
        handlers->Invoke();
}

float CanvasGroup::get_alpha()
{
    return s_group_get_alpha(ToScriptingObject(this));
}

void CanvasGroup::set_alpha(float value)
{
    // Alpha is not clamped to the range 0 to 1 on this side.
    s_group_set_alpha(ToScriptingObject(this), value);
}

bool CanvasGroup::get_interactable()
{
    return s_group_get_interactable(ToScriptingObject(this)) != 0;
}

bool CanvasGroup::get_blocksRaycasts()
{
    return s_group_get_blocksRaycasts(ToScriptingObject(this)) != 0;
}

void CanvasGroup::set_blocksRaycasts(bool value)
{
    // AcceptsRaycast reads this same flag, so once the engine holds false, that filter refuses
    // every point.
    s_group_set_blocksRaycasts(ToScriptingObject(this), uint8_t(value));
}

bool CanvasGroup::get_ignoreParentGroups()
{
    return s_group_get_ignoreParentGroups(ToScriptingObject(this)) != 0;
}

bool CanvasGroup::AcceptsRaycast(Vector2, Camera*)
{
    // Alpha and interactable are not consulted either: a group with alpha 0 that still blocks
    // raycasts answers true. The flag is read from the engine on each call, not remembered from an
    // earlier test.
    return get_blocksRaycasts();
}
} // namespace ZorvaEngine

// These strings are the names the methods are registered under, so they must stay the same when a
// C++ method is renamed. Property and event accessors appear under their get_, set_, add_ and
// remove_ names.
TARVIK_REGISTER(ZorvaEngine::Canvas, ZorvaEngine::kUIModuleImage, "ZorvaEngine", "Canvas")
{
    using ZorvaEngine::Canvas;
    // Handlers should be added and removed through the two methods below, because a direct write
    // to this field would bypass their compare-and-exchange.
    r.StaticField("willRenderCanvases", &Canvas::willRenderCanvases);
    r.Method("add_willRenderCanvases", &Canvas::add_willRenderCanvases);
    r.Method("remove_willRenderCanvases", &Canvas::remove_willRenderCanvases);
    r.Method("get_renderMode", &Canvas::get_renderMode);
    r.Method("set_renderMode", &Canvas::set_renderMode);
    r.Method("get_scaleFactor", &Canvas::get_scaleFactor);
    r.Method("set_scaleFactor", &Canvas::set_scaleFactor);
    r.Method("get_referencePixelsPerUnit", &Canvas::get_referencePixelsPerUnit);
    r.Method("set_referencePixelsPerUnit", &Canvas::set_referencePixelsPerUnit);
    r.Method("get_pixelPerfect", &Canvas::get_pixelPerfect);
    r.Method("set_pixelPerfect", &Canvas::set_pixelPerfect);
    r.Method("get_overrideSorting", &Canvas::get_overrideSorting);
    r.Method("set_overrideSorting", &Canvas::set_overrideSorting);
    r.Method("get_sortingOrder", &Canvas::get_sortingOrder);
    r.Method("set_sortingOrder", &Canvas::set_sortingOrder);
    r.Method("get_sortingLayerID", &Canvas::get_sortingLayerID);
    r.Method("set_sortingLayerID", &Canvas::set_sortingLayerID);
    r.Method("get_additionalShaderChannels", &Canvas::get_additionalShaderChannels);
    r.Method("set_additionalShaderChannels", &Canvas::set_additionalShaderChannels);
    r.Method("get_isRootCanvas", &Canvas::get_isRootCanvas);
    r.Method("get_renderOrder", &Canvas::get_renderOrder);
    r.Method("get_targetDisplay", &Canvas::get_targetDisplay);
    r.Method("set_sortingLayerName", &Canvas::set_sortingLayerName);
    r.Method("get_rootCanvas", &Canvas::get_rootCanvas);
    r.Method("get_worldCamera", &Canvas::get_worldCamera);
    r.Method("GetDefaultCanvasMaterial", &Canvas::GetDefaultCanvasMaterial);
    r.Method("GetETC1SupportedCanvasMaterial", &Canvas::GetETC1SupportedCanvasMaterial);
    // This name is bound to the inline method in the header, which forwards to
    // SendWillRenderCanvases; scripts call the first, the engine the second.
    r.Method("RefreshCanvasesNow", &Canvas::RefreshCanvasesNow);
    r.Method("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases);
}

// Only alpha and blocksRaycasts have setters to register; the other two properties are getters
// alone.
TARVIK_REGISTER(ZorvaEngine::CanvasGroup, ZorvaEngine::kUIModuleImage, "ZorvaEngine", "CanvasGroup")
{
    using ZorvaEngine::CanvasGroup;
    r.Method("get_alpha", &CanvasGroup::get_alpha);
    r.Method("set_alpha", &CanvasGroup::set_alpha);
    r.Method("get_interactable", &CanvasGroup::get_interactable);
    r.Method("get_blocksRaycasts", &CanvasGroup::get_blocksRaycasts);
    r.Method("set_blocksRaycasts", &CanvasGroup::set_blocksRaycasts);
    r.Method("get_ignoreParentGroups", &CanvasGroup::get_ignoreParentGroups);
    r.Method("AcceptsRaycast", &CanvasGroup::AcceptsRaycast);
}

// Both enums have int32_t as their underlying type, which matches the casts in the setters above.
TARVIK_REGISTER_ENUM(ZorvaEngine::RenderMode, ZorvaEngine::kUIModuleImage, "ZorvaEngine", "RenderMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::AdditionalCanvasShaderChannels, ZorvaEngine::kUIModuleImage, "ZorvaEngine",
                     "AdditionalCanvasShaderChannels");
