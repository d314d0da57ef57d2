#pragma once
// ZorvaEngine.Event: one immediate-mode GUI event as scripts see it. The record lives on the engine side (its
// address is the one field); the class keeps the current-event slot and the master event that the engine
// makes current before each GUI pass, and builds key-down events from short key descriptions.

#include "ScriptAPI/Core/KeyCode.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kIMGUIModuleImage = "ZorvaEngine.IMGUIModule.dll";

enum class EventType : int32_t
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    DragUpdated = 9,
    DragPerform = 10,
    Ignore = 11,
    Used = 12,
    ValidateCommand = 13,
    ExecuteCommand = 14,
    DragExited = 15,
    ContextClick = 16,
    MouseEnterWindow = 20,
    MouseLeaveWindow = 21,
};

enum class EventModifiers : int32_t
{
    None = 0,
    Shift = 0x01,
    Control = 0x02,
    Alt = 0x04,
    Command = 0x08,
    Numeric = 0x10,
    CapsLock = 0x20,
    FunctionKey = 0x40,
};

class Event final : public Tarvik::Object
{
    TARVIK_CLASS(Event, Tarvik::Object)

public:
    Event() : Event(0) {}
    explicit Event(int32_t displayIndex);
    void Finalize() override;

    EventType get_rawType();
    EventType get_type();
    void set_type(EventType type);
    Vector2 get_mousePosition();
    Vector2 get_delta();
    EventModifiers get_modifiers();
    void set_modifiers(EventModifiers modifiers);
    int32_t get_clickCount();
    char16_t get_character();
    void set_character(char16_t character);
    KeyCode get_keyCode();
    void set_keyCode(KeyCode keyCode);
    void set_displayIndex(int32_t displayIndex);
    Tarvik::String* get_commandName();
    bool get_shift() { return (int32_t(get_modifiers()) & int32_t(EventModifiers::Shift)) != 0; }
    bool get_alt() { return (int32_t(get_modifiers()) & int32_t(EventModifiers::Alt)) != 0; }
    bool get_isKey();
    bool get_isMouse();
    // Warns for a repaint or layout event, and marks it used in every case.
    void Use();
    EventType GetTypeForControl(int32_t controlID);

    static Event* get_current() { return s_Current; }
    static void set_current(Event* event) { s_Current = event; }
    // Fills the event from the engine's queue; false when the queue is empty.
    static bool PopEvent(Event* outEvent);
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);
    // A key-down event from a description: prefixes "#" shift, "^" control, "&" alt, "%" command, then a
    // key name or one character.
    static Event* ParseKeyDescription(Tarvik::String* key);

    bool Equals(Tarvik::Object* other) override;
    int32_t GetHashCode() override;
    Tarvik::String* ToString() override;

    void* m_Ptr = nullptr;

    static Event* s_Current;
    static Event* s_MasterEvent;
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::EventType)
TARVIK_DECLARE_ENUM(ZorvaEngine::EventModifiers)
