/*
 * Carries the script side of a GUI pass: most calls go straight to the engine through internal
 * calls, while a few statics hold what the pass needs in between. BeginGUI must run first, because
 * it records the skin mode that GetDefaultSkin reads and the instance ID that EndGUI selects
 * again. EndGUI runs the pending layout and then leaves the pass natively; EndGUIFromException
 * leaves it for a pass cut short by an exception and tells a deliberate exit from a real error.
 * Capture, event and change notices go to optional delegates. The clip functions convert script
 * structs to the engine's own.
 */
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include "Runtime/Export/IMGUI/GUIBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TargetInvocationException.h"

namespace ZorvaEngine
{
// Overwritten by each BeginGUI; GetDefaultSkin passes the latest value to the engine, so the
// default skin follows the pass that began last.
int32_t GUIUtility::s_SkinMode = 0;
int32_t GUIUtility::s_OriginalID = 0;
// Each of these hooks may be null. The methods that invoke them test for that first: the ones
// returning bool then answer false, the others do nothing.
Tarvik::Action<>* GUIUtility::takeCapture = nullptr;
Tarvik::Action<>* GUIUtility::releaseCapture = nullptr;
Tarvik::Func<bool, int32_t, void*>* GUIUtility::processEvent = nullptr;
Tarvik::Func<bool, Tarvik::Exception*>* GUIUtility::endContainerGUIFromException = nullptr;
Tarvik::Action<>* GUIUtility::guiChanged = nullptr;
// One state object per control ID, created on the first request. BeginGUI and EndGUI leave it
// alone, so a control finds its state again in later passes.
Tarvik::Dictionary<int32_t, Tarvik::Object*>* GUIUtility::s_StateCache = nullptr;

namespace
{
// Each string names the engine function with its full parameter list, and the function type beside
// it must agree. The _Injected forms take structs by address, which is why their callers below
// pass pointers.
Tarvik::InternalCall<GUIUtility_get_pixelsPerPoint_Function>
    s_PixelsPerPoint("ZorvaEngine.GUIUtility::get_pixelsPerPoint()");
Tarvik::InternalCall<GUIUtility_get_guiDepth_Function> s_GuiDepth("ZorvaEngine.GUIUtility::get_guiDepth()");
Tarvik::InternalCall<GUIUtility_set_mouseUsed_Function>
    s_SetMouseUsed("ZorvaEngine.GUIUtility::set_mouseUsed(System.Boolean)");
Tarvik::InternalCall<GUIUtility_set_textFieldInput_Function>
    s_SetTextFieldInput("ZorvaEngine.GUIUtility::set_textFieldInput(System.Boolean)");
Tarvik::InternalCall<GUIUtility_get_systemCopyBuffer_Function>
    s_GetCopyBuffer("ZorvaEngine.GUIUtility::get_systemCopyBuffer()");
Tarvik::InternalCall<GUIUtility_set_systemCopyBuffer_Function>
    s_SetCopyBuffer("ZorvaEngine.GUIUtility::set_systemCopyBuffer(System.String)");
Tarvik::InternalCall<GUIUtility_GetControlID_Injected_Function> s_GetControlID(
    "ZorvaEngine.GUIUtility::GetControlID_Injected(System.Int32,ZorvaEngine.FocusType,ZorvaEngine.Rect&)");
Tarvik::InternalCall<GUIUtility_Internal_GetHotControl_Function>
    s_GetHotControl("ZorvaEngine.GUIUtility::Internal_GetHotControl()");
Tarvik::InternalCall<GUIUtility_Internal_SetHotControl_Function>
    s_SetHotControl("ZorvaEngine.GUIUtility::Internal_SetHotControl(System.Int32)");
Tarvik::InternalCall<GUIUtility_Internal_GetKeyboardControl_Function>
    s_GetKeyboardControl("ZorvaEngine.GUIUtility::Internal_GetKeyboardControl()");
Tarvik::InternalCall<GUIUtility_Internal_SetKeyboardControl_Function>
    s_SetKeyboardControl("ZorvaEngine.GUIUtility::Internal_SetKeyboardControl(System.Int32)");
Tarvik::InternalCall<GUIUtility_Internal_GetDefaultSkin_Function>
    s_GetDefaultSkin("ZorvaEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)");
Tarvik::InternalCall<GUIUtility_Internal_ExitGUI_Function> s_ExitGUI("ZorvaEngine.GUIUtility::Internal_ExitGUI()");
Tarvik::InternalCall<GUIClip_get_visibleRect_Injected_Function>
    s_VisibleRect("ZorvaEngine.GUIClip::get_visibleRect_Injected(ZorvaEngine.Rect&)");
Tarvik::InternalCall<GUIClip_Internal_Push_Injected_Function> s_Push(
    "ZorvaEngine.GUIClip::Internal_Push_Injected(ZorvaEngine.Rect&,ZorvaEngine.Vector2&,ZorvaEngine.Vector2&,"
    "System.Boolean)");
Tarvik::InternalCall<GUIClip_Internal_Pop_Function> s_Pop("ZorvaEngine.GUIClip::Internal_Pop()");

// Reinterprets the script rect in place without copying, so the result is valid only while the
// argument lives. The assertion compares sizes alone; the order and types of the fields must match
// as well.
const Rectf& UtilityNativeRect(const Rect& rect)
{
    static_assert(sizeof(Rect) == sizeof(Rectf), "the script rect is the engine's");
    return reinterpret_cast<const Rectf&>(rect);
}
} // namespace

float GUIUtility::get_pixelsPerPoint()
{
    return s_PixelsPerPoint();
}
int32_t GUIUtility::get_guiDepth()
{
    return s_GuiDepth();
}
void GUIUtility::set_mouseUsed(bool value)
{
    s_SetMouseUsed(value);
}
void GUIUtility::set_textFieldInput(bool value)
{
    s_SetTextFieldInput(value);
}
Tarvik::String* GUIUtility::get_systemCopyBuffer()
{
    return FromScriptingObject<Tarvik::String>(reinterpret_cast<ScriptingObjectPtr>(s_GetCopyBuffer()));
}
void GUIUtility::set_systemCopyBuffer(Tarvik::String* value)
{
    s_SetCopyBuffer(reinterpret_cast<ScriptingStringPtr>(value));
}
// The rect is a by-value parameter, so the address handed to the engine stays valid for the length
// of the call.
int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect position)
{
    return s_GetControlID(hint, int32_t(focus), &UtilityNativeRect(position));
}
int32_t GUIUtility::get_hotControl()
{
    return s_GetHotControl();
}
void GUIUtility::set_hotControl(int32_t value)
{
    s_SetHotControl(value);
}
int32_t GUIUtility::get_keyboardControl()
{
    return s_GetKeyboardControl();
}
void GUIUtility::set_keyboardControl(int32_t value)
{
    s_SetKeyboardControl(value);
}

// A depth of 0 or less means no pass is running and raises ArgumentException; a depth of 1 or
// more, nested passes included, goes through.
void GUIUtility::EnsureInGuiPass()
{
    if (get_guiDepth() <= 0)
        Tarvik::Throw<Tarvik::ArgumentException>(
            Tarvik::String::New("You can only call GUI functions from inside OnGUI."));
}

// Resolves the script type to its runtime class and leaves the lookup to the overload below. A
// type that yields no class raises ArgumentNullException, even if the argument itself was not
// null.
Tarvik::Object* GUIUtility::StateObjectFor(Tarvik::SystemType* type, int32_t controlID)
{
    Tarvik::Class* klass = Tarvik::ClassFromSystemType(type);
    if (klass == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(Tarvik::String::New("t"));
    return StateObjectFor(klass, controlID);
}

// Reuses the stored object only if its class is exactly the one asked for. If ID 12 holds an A and
// a B is requested, a new B replaces the A; asking for A again then builds a fresh one, and the
// first A's state is gone from the cache.
Tarvik::Object* GUIUtility::StateObjectFor(Tarvik::Class* klass, int32_t controlID)
{
    if (s_StateCache == nullptr)
        s_StateCache = Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::Object*>>();
    Tarvik::Object* stored = nullptr;
    if (s_StateCache->TryGetValue(controlID, stored) && stored != nullptr && stored->GetClass() == klass)
        return stored;
    // A constructor's exception is rethrown before the cache is touched, so a failed construction
    // leaves the earlier entry for this ID in place.
    Tarvik::Exception* raised = nullptr;
    Tarvik::Object* made = Tarvik::NewObjectAndConstruct(klass, &raised);
    if (raised != nullptr)
        throw Tarvik::ThrownException(raised);
    s_StateCache->Set(controlID, made);
    return made;
}

GUISkin* GUIUtility::GetDefaultSkin()
{
    return Tarvik::As<GUISkin>(FromScriptingObject<Tarvik::Object>(s_GetDefaultSkin(s_SkinMode)));
}

void GUIUtility::Internal_ExitGUI()
{
    s_ExitGUI();
}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    s_SkinMode = skinMode;
    s_OriginalID = instanceID;
    // Clear the skin and the changed flag, so that neither carries over from the previous pass.
    GUI::set_activeSkin(nullptr);
    GUI::set_changed(false);
    // Any non-zero value turns automatic layout on. With 0 no layout owner is begun here, though
    // EndGUI still selects the state for the instance ID.
    if (useGUILayout != 0)
        GUILayoutUtility::BeginOwner(instanceID);
}

// Ends the pass BeginGUI opened. The layout is computed only in a Layout event: type 1 runs the
// ordinary layout, type 2 the full-screen one, and any other value neither.
void GUIUtility::EndGUI(int32_t layoutType)
{
    try
    {
        Event* current = Event::get_current();
        if (current != nullptr && current->get_type() == EventType::Layout)
        {
            if (layoutType == 1)
                GUILayoutUtility::RunLayout();
            else if (layoutType == 2)
                GUILayoutUtility::RunFullScreenLayout();
        }
        // Reached for every kind of event, not just Layout, but skipped if the layout above
        // throws.
        GUILayoutUtility::SelectState(s_OriginalID, false);
        GUIContent::ClearTemporaries();
    }
    catch (...)
    {
        // The engine must leave the pass even on failure; the bare throw then passes the original
        // exception on unchanged.
        Internal_ExitGUI();
        throw;
    }
    // Kept outside the try block, so an exception from this call cannot reach the handler and exit
    // the pass a second time.
    Internal_ExitGUI();
}

// Calls made through reflection wrap what they throw, so the wrappers are peeled off first. Two
// nested TargetInvocationExceptions around a GuiExitException give true; one around an
// ArgumentException gives false. A wrapper with no inner exception ends the loop and gives false,
// as does null. Classes are compared exactly, so a subclass of GuiExitException would not count.
bool GUIUtility::IsExitGUIException(Tarvik::Exception* exception)
{
    while (exception != nullptr && exception->GetClass() == Tarvik::TargetInvocationException::StaticClass() &&
           exception->GetInnerException() != nullptr)
        exception = exception->GetInnerException();
    return exception != nullptr && exception->GetClass() == GuiExitException::StaticClass();
}

// Leaves the native pass whatever the exception is, and only then classifies it; true means the
// script merely asked to exit the GUI.
bool GUIUtility::EndGUIFromException(Tarvik::Exception* exception)
{
    Internal_ExitGUI();
    return IsExitGUIException(exception);
}

bool GUIUtility::EndContainerGUIFromException(Tarvik::Exception* exception)
{
    return endContainerGUIFromException != nullptr && endContainerGUIFromException->Invoke(exception);
}

// The null test comes first and short-circuits, so without a hook the event is reported as not
// processed.
bool GUIUtility::ProcessEvent(int32_t instanceID, void* nativeEventPtr)
{
    return processEvent != nullptr && processEvent->Invoke(instanceID, nativeEventPtr);
}

void GUIUtility::TakeCapture()
{
    if (takeCapture != nullptr)
        takeCapture->Invoke();
}

void GUIUtility::RemoveCapture()
{
    if (releaseCapture != nullptr)
        releaseCapture->Invoke();
}

void GUIUtility::MarkGUIChanged()
{
    if (guiChanged != nullptr)
        guiChanged->Invoke();
}

Rect GUIClip::get_visibleRect()
{
    // The engine fills this local through its address, and the fields are then copied into the
    // script type.
    Rectf result;
    s_VisibleRect(&result);
    return Rect(result.x, result.y, result.width, result.height);
}

void GUIClip::Internal_Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    // Unlike the rect, the two offsets are copied into engine vectors. These locals last only
    // until the function returns, which covers the call.
    const Vector2f scroll(scrollOffset.x, scrollOffset.y), render(renderOffset.x, renderOffset.y);
    s_Push(&UtilityNativeRect(screenRect), &scroll, &render, resetOffset);
}

void GUIClip::Internal_Pop()
{
    s_Pop();
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::FocusType, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "FocusType");

// Registering the parameterless constructor lets scripts throw this exception themselves;
// IsExitGUIException recognises it by this class.
TARVIK_REGISTER(ZorvaEngine::GuiExitException, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GuiExitException")
{
    r.Constructor<>();
}

TARVIK_REGISTER(ZorvaEngine::GUIUtility, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUIUtility")
{
    using ZorvaEngine::FocusType;
    using ZorvaEngine::GUIUtility;
    using ZorvaEngine::Rect;
    r.StaticField("s_SkinMode", &GUIUtility::s_SkinMode);
    r.StaticField("s_OriginalID", &GUIUtility::s_OriginalID);
    r.StaticField("takeCapture", &GUIUtility::takeCapture);
    r.StaticField("releaseCapture", &GUIUtility::releaseCapture);
    r.StaticField("processEvent", &GUIUtility::processEvent);
    r.StaticField("endContainerGUIFromException", &GUIUtility::endContainerGUIFromException);
    r.StaticField("guiChanged", &GUIUtility::guiChanged);
    r.Method("get_pixelsPerPoint", &GUIUtility::get_pixelsPerPoint);
    r.Method("get_guiDepth", &GUIUtility::get_guiDepth);
    r.Method("set_mouseUsed", &GUIUtility::set_mouseUsed);
    r.Method("set_textFieldInput", &GUIUtility::set_textFieldInput);
    r.Method("get_systemCopyBuffer", &GUIUtility::get_systemCopyBuffer);
    r.Method("set_systemCopyBuffer", &GUIUtility::set_systemCopyBuffer);
    // GetControlID is overloaded, so each cast picks out one signature; the bare name would be
    // ambiguous. All four share one script name and differ only in parameters.
    r.Method("GetControlID", static_cast<int32_t (*)(FocusType)>(&GUIUtility::GetControlID));
    r.Method("GetControlID", static_cast<int32_t (*)(FocusType, Rect)>(&GUIUtility::GetControlID));
    r.Method("GetControlID", static_cast<int32_t (*)(int32_t, FocusType)>(&GUIUtility::GetControlID));
    r.Method("GetControlID", static_cast<int32_t (*)(int32_t, FocusType, Rect)>(&GUIUtility::GetControlID));
    r.Method("get_hotControl", &GUIUtility::get_hotControl);
    r.Method("set_hotControl", &GUIUtility::set_hotControl);
    r.Method("get_keyboardControl", &GUIUtility::get_keyboardControl);
    r.Method("set_keyboardControl", &GUIUtility::set_keyboardControl);
    r.Method("EnsureInGuiPass", &GUIUtility::EnsureInGuiPass);
    // Only the overload taking a system type is registered, since the other takes a runtime class
    // pointer; the cast selects it.
    r.Method("StateObjectFor",
             static_cast<Tarvik::Object* (*)(Tarvik::SystemType*, int32_t)>(&GUIUtility::StateObjectFor));
    r.Method("GetDefaultSkin", &GUIUtility::GetDefaultSkin);
    r.Method("Internal_ExitGUI", &GUIUtility::Internal_ExitGUI);
    r.Method("BeginGUI", &GUIUtility::BeginGUI);
    r.Method("EndGUI", &GUIUtility::EndGUI);
    r.Method("EndGUIFromException", &GUIUtility::EndGUIFromException);
    r.Method("EndContainerGUIFromException", &GUIUtility::EndContainerGUIFromException);
    r.Method("ProcessEvent", &GUIUtility::ProcessEvent);
    r.Method("TakeCapture", &GUIUtility::TakeCapture);
    r.Method("RemoveCapture", &GUIUtility::RemoveCapture);
    r.Method("MarkGUIChanged", &GUIUtility::MarkGUIChanged);
}

TARVIK_REGISTER(ZorvaEngine::GUIClip, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUIClip")
{
    using ZorvaEngine::GUIClip;
    r.Method("get_visibleRect", &GUIClip::get_visibleRect);
    r.Method("Internal_Push", &GUIClip::Internal_Push);
    r.Method("PushClip", &GUIClip::PushClip);
    r.Method("Internal_Pop", &GUIClip::Internal_Pop);
    r.Method("PopClip", &GUIClip::PopClip);
}
