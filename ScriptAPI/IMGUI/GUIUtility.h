#pragma once
// ZorvaEngine.GUIUtility: the frame and focus bookkeeping of GUI code. The engine brackets every GUI pass of a
// behaviour with BeginGUI and EndGUI (EndGUIFromException when the pass threw); controls take control IDs,
// read and set the hot and keyboard controls, and keep per-control state objects between passes.
// ZorvaEngine.FocusType: whether a control can take keyboard focus. ZorvaEngine.GUIClip: the clip stack.

#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
enum class FocusType : int32_t
{
    Native = 0, // behaves as Passive
    Keyboard = 1,
    Passive = 2,
};

// The exception that leaves a GUI pass on purpose; nothing in this program raises it.
class GuiExitException : public Tarvik::Exception
{
    TARVIK_CLASS(GuiExitException, Tarvik::Exception)

public:
    GuiExitException() = default;
};

class GUIUtility final : public Tarvik::Object
{
    TARVIK_CLASS(GUIUtility, Tarvik::Object)

public:
    static float get_pixelsPerPoint();
    static int32_t get_guiDepth();
    static void set_mouseUsed(bool value);
    static void set_textFieldInput(bool value);
    static Tarvik::String* get_systemCopyBuffer();
    static void set_systemCopyBuffer(Tarvik::String* value);

    static int32_t GetControlID(FocusType focus) { return GetControlID(0, focus, Rect()); }
    static int32_t GetControlID(FocusType focus, Rect position) { return GetControlID(0, focus, position); }
    static int32_t GetControlID(int32_t hint, FocusType focus) { return GetControlID(hint, focus, Rect()); }
    static int32_t GetControlID(int32_t hint, FocusType focus, Rect position);
    static int32_t get_hotControl();
    // A non-zero ID takes the capture, 0 releases it.
    static void set_hotControl(int32_t value);
    static int32_t get_keyboardControl();
    static void set_keyboardControl(int32_t value);

    // ArgumentException outside a GUI pass.
    static void EnsureInGuiPass();
    // The state object of the control: the stored one when it is exactly of the class, else a new one.
    static Tarvik::Object* StateObjectFor(Tarvik::SystemType* type, int32_t controlID);
    template <class T> static T* StateObjectFor(int32_t controlID)
    {
        return static_cast<T*>(StateObjectFor(T::StaticClass(), controlID));
    }
    // The built-in skin for the skin mode, or null.
    static GUISkin* GetDefaultSkin();
    static void Internal_ExitGUI();

    // Engine entry points.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(Tarvik::Exception* exception);
    static bool EndContainerGUIFromException(Tarvik::Exception* exception);
    static bool ProcessEvent(int32_t instanceID, void* nativeEventPtr);
    static void TakeCapture();
    static void RemoveCapture();
    static void MarkGUIChanged();
    // Whether the exception, seen through invocation wrappers, is the GUI-exit exception itself.
    static bool IsExitGUIException(Tarvik::Exception* exception);

    static int32_t s_SkinMode;
    static int32_t s_OriginalID;
    // Hooks other script code may install (the sample GUI script watches guiChanged).
    static Tarvik::Action<>* takeCapture;
    static Tarvik::Action<>* releaseCapture;
    static Tarvik::Func<bool, int32_t, void*>* processEvent;
    static Tarvik::Func<bool, Tarvik::Exception*>* endContainerGUIFromException;
    static Tarvik::Action<>* guiChanged;

private:
    static Tarvik::Object* StateObjectFor(Tarvik::Class* klass, int32_t controlID);
    static Tarvik::Dictionary<int32_t, Tarvik::Object*>* s_StateCache;
};

class GUIClip final : public Tarvik::Object
{
    TARVIK_CLASS(GUIClip, Tarvik::Object)

public:
    // The visible part of the innermost clip, in its own coordinates.
    static Rect get_visibleRect();
    static void Internal_Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void PushClip(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
    {
        Internal_Push(screenRect, scrollOffset, renderOffset, resetOffset);
    }
    static void Internal_Pop();
    static void PopClip() { Internal_Pop(); }
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::FocusType)
