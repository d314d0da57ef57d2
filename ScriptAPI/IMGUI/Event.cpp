/*
 * The getters and setters defined here hand the managed Event object to engine functions that hold
 * the event's data; the constructor creates the record behind m_Ptr and Finalize destroys it.
 * IsKeyType and IsPointerType sort events by type, and Equals, GetHashCode and ToString use that
 * to decide which fields count. Internal_MakeMasterEventCurrent puts one reused master event into
 * s_Current and then gives its address to the engine. ParseKeyDescription builds a separate
 * key-down event by way of the key-name table.
 */
#include "ScriptAPI/IMGUI/Event.h"

#include "Runtime/Export/IMGUI/IMGUIBindings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cctype>
#include <string>
#include <unordered_map>

namespace ZorvaEngine
{
Event* Event::s_Current = nullptr;
Event* Event::s_MasterEvent = nullptr;

namespace
{
// The template argument fixes the C++ signature and the string names the engine function. The
// compiler doesn't compare the two, so a change to one must be carried over to the other by hand.
// Create, Destroy and SetNativeEvent deal in the raw event address, the others take the scripting
// object.
Tarvik::InternalCall<Event_Internal_Create_Function> s_Create("ZorvaEngine.Event::Internal_Create(System.Int32)");
Tarvik::InternalCall<Event_Internal_Destroy_Function> s_Destroy("ZorvaEngine.Event::Internal_Destroy(System.IntPtr)");
Tarvik::InternalCall<Event_get_rawType_Function> s_GetRawType("ZorvaEngine.Event::get_rawType()");
Tarvik::InternalCall<Event_get_type_Function> s_GetType("ZorvaEngine.Event::get_type()");
Tarvik::InternalCall<Event_set_type_Function> s_SetType("ZorvaEngine.Event::set_type(ZorvaEngine.EventType)");
Tarvik::InternalCall<Event_Internal_Use_Function> s_Use("ZorvaEngine.Event::Internal_Use()");
Tarvik::InternalCall<Event_GetTypeForControl_Function>
    s_GetTypeForControl("ZorvaEngine.Event::GetTypeForControl(System.Int32)");
Tarvik::InternalCall<Event_get_mousePosition_Injected_Function>
    s_GetMousePosition("ZorvaEngine.Event::get_mousePosition_Injected(ZorvaEngine.Vector2&)");
Tarvik::InternalCall<Event_get_delta_Injected_Function>
    s_GetDelta("ZorvaEngine.Event::get_delta_Injected(ZorvaEngine.Vector2&)");
Tarvik::InternalCall<Event_get_modifiers_Function> s_GetModifiers("ZorvaEngine.Event::get_modifiers()");
Tarvik::InternalCall<Event_set_modifiers_Function>
    s_SetModifiers("ZorvaEngine.Event::set_modifiers(ZorvaEngine.EventModifiers)");
Tarvik::InternalCall<Event_get_clickCount_Function> s_GetClickCount("ZorvaEngine.Event::get_clickCount()");
Tarvik::InternalCall<Event_get_character_Function> s_GetCharacter("ZorvaEngine.Event::get_character()");
Tarvik::InternalCall<Event_set_character_Function> s_SetCharacter("ZorvaEngine.Event::set_character(System.Char)");
Tarvik::InternalCall<Event_get_keyCode_Function> s_GetKeyCode("ZorvaEngine.Event::get_keyCode()");
Tarvik::InternalCall<Event_set_keyCode_Function> s_SetKeyCode("ZorvaEngine.Event::set_keyCode(ZorvaEngine.KeyCode)");
Tarvik::InternalCall<Event_set_displayIndex_Function>
    s_SetDisplayIndex("ZorvaEngine.Event::set_displayIndex(System.Int32)");
Tarvik::InternalCall<Event_get_commandName_Function> s_GetCommandName("ZorvaEngine.Event::get_commandName()");
Tarvik::InternalCall<Event_PopEvent_Function> s_PopEvent("ZorvaEngine.Event::PopEvent(ZorvaEngine.Event)");
Tarvik::InternalCall<Event_Internal_SetNativeEvent_Function>
    s_SetNativeEvent("ZorvaEngine.Event::Internal_SetNativeEvent(System.IntPtr)");

// What one entry of the key-name table does to the event.
struct KeyEntry
{
    char16_t character; // 0: left as it is
    int32_t keyCode;
    // Says what the entry does to the FunctionKey modifier bit; modifiers read from the prefixes
    // are kept in each case.
    enum FunctionBit : uint8_t
    {
        kUnchanged,
        kSet,
        kCleared
    } functionBit;
};

// The names in entry order; entries sharing a result are alternative names of one key.
const char* const kKeyNames[49] = {
    "[0]",    "[1]",   "[2]",    "[3]",    "[4]",      "[5]",      "[6]",    "[7]",     "[8]",       "[9]",
    "[.]",    "[/]",   "[-]",    "[+]",    "[=]",      "[equals]", "[enter]", "up",     "down",      "left",
    "right",  "insert", "home",  "end",    "pgdown",   "page up",  "pgup",   "page down", "backspace", "delete",
    "tab",    "f1",    "f2",     "f3",     "f4",       "f5",       "f6",     "f7",      "f8",        "f9",
    "f10",    "f11",   "f12",    "f13",    "f14",      "f15",      "escape", "return",  "space"};

// Turns a position in kKeyNames into its result, so the order of the names and the case numbers
// must change together. Alternative spellings share a case: positions 24 and 27 are both page
// down, 25 and 26 both page up.
KeyEntry EntryResult(int entry)
{
    // Position 7, "[7]", gives the character '7' and code 263.
    if (entry <= 9)
        return {char16_t(u'0' + entry), 256 + entry, KeyEntry::kUnchanged};
    switch (entry)
    {
    case 10: return {u'.', 266, KeyEntry::kUnchanged};
    case 11: return {u'/', 267, KeyEntry::kUnchanged};
    case 12: return {u'-', 269, KeyEntry::kUnchanged};
    case 13: return {u'+', 270, KeyEntry::kUnchanged};
    case 14:
    case 15: return {u'=', 272, KeyEntry::kUnchanged};
    case 16: return {u'\n', 271, KeyEntry::kUnchanged};
    case 17: return {0, 273, KeyEntry::kSet};
    case 18: return {0, 274, KeyEntry::kSet};
    // "left" comes before "right" in the names but has the higher code, so the arrow codes can't
    // be computed from the position.
    case 19: return {0, 276, KeyEntry::kSet};
    case 20: return {0, 275, KeyEntry::kSet};
    case 21: return {0, 277, KeyEntry::kSet};
    case 22: return {0, 278, KeyEntry::kSet};
    case 23: return {0, 279, KeyEntry::kSet};
    case 24:
    case 27: return {0, 281, KeyEntry::kSet};
    case 25:
    case 26: return {0, 280, KeyEntry::kSet};
    case 28: return {0, 8, KeyEntry::kSet};
    case 29: return {0, 127, KeyEntry::kSet};
    case 30: return {0, 9, KeyEntry::kUnchanged};
    case 46: return {0, 27, KeyEntry::kUnchanged};
    case 47: return {u'\n', 13, KeyEntry::kCleared};
    case 48: return {u' ', 32, KeyEntry::kCleared};
    // f1 is position 31 and gives 282, f15 is position 45 and gives 296. A position without a case
    // of its own also ends up here, so a name added to the table needs its own case.
    default: return {0, 282 + (entry - 31), KeyEntry::kSet}; // f1 to f15
    }
}

// Built on first use and kept for the life of the process.
const std::unordered_map<std::string, int>& KeyNameTable()
{
    static const std::unordered_map<std::string, int> table = []
    {
        std::unordered_map<std::string, int> names(49);
        // The stored value is the position that EntryResult switches on. The literal 49 must stay
        // equal to the size of kKeyNames.
        for (int i = 0; i < 49; ++i)
            names.emplace(kKeyNames[i], i);
        return names;
    }();
    return table;
}

bool IsKeyType(EventType type)
{
    return type == EventType::KeyDown || type == EventType::KeyUp;
}

// Covers the four mouse events 0 to 3, ContextClick and the two window crossing events.
// ScrollWheel and the drag-and-drop types don't count, so Equals and GetHashCode ignore the
// position for them.
bool IsPointerType(EventType type)
{
    const int32_t t = int32_t(type);
    return (t >= 0 && t <= 3) || t == 16 || t == 20 || t == 21;
}

// The array is indexed by the enum value and works only while values 0 to 16 have no gap. 20 and
// 21 lie beyond it and are tested by hand; 17 to 19 give "Unknown".
const char* TypeName(EventType type)
{
    static const char* const kNames[] = {"MouseDown",   "MouseUp",     "MouseMove", "MouseDrag", "KeyDown",
                                         "KeyUp",       "ScrollWheel", "Repaint",   "Layout",    "DragUpdated",
                                         "DragPerform", "Ignore",      "Used",      "ValidateCommand",
                                         "ExecuteCommand", "DragExited", "ContextClick"};
    const int32_t t = int32_t(type);
    if (t >= 0 && t < int32_t(std::size(kNames)))
        return kNames[t];
    if (t == 20)
        return "MouseEnterWindow";
    if (t == 21)
        return "MouseLeaveWindow";
    return "Unknown";
}

// Takes the log function as a pointer to an Object* overload, which is why the callers cast
// Debug::LogWarning and Debug::LogError to pick that one.
void LogText(void (*log)(Tarvik::Object*), const std::string& text)
{
    log(Tarvik::String::New(text.c_str()));
}
} // namespace

Event::Event(int32_t displayIndex)
{
    m_Ptr = s_Create(displayIndex);
}

// Clearing m_Ptr after the destroy call makes a second run do nothing instead of destroying the
// same record twice.
void Event::Finalize()
{
    if (m_Ptr != nullptr)
    {
        s_Destroy(static_cast<GUIEvent*>(m_Ptr));
        m_Ptr = nullptr;
    }
}

EventType Event::get_rawType()
{
    return EventType(s_GetRawType(ToScriptingObject(this)));
}

EventType Event::get_type()
{
    return EventType(s_GetType(ToScriptingObject(this)));
}

void Event::set_type(EventType type)
{
    s_SetType(ToScriptingObject(this), int32_t(type));
}

Vector2 Event::get_mousePosition()
{
    // The engine writes through the pointer into a Vector2f, which is then copied into the
    // script-side Vector2.
    Vector2f position(0, 0);
    s_GetMousePosition(ToScriptingObject(this), &position);
    return Vector2(position.x, position.y);
}

Vector2 Event::get_delta()
{
    Vector2f delta(0, 0);
    s_GetDelta(ToScriptingObject(this), &delta);
    return Vector2(delta.x, delta.y);
}

EventModifiers Event::get_modifiers()
{
    return EventModifiers(s_GetModifiers(ToScriptingObject(this)));
}

void Event::set_modifiers(EventModifiers modifiers)
{
    s_SetModifiers(ToScriptingObject(this), int32_t(modifiers));
}

int32_t Event::get_clickCount()
{
    return s_GetClickCount(ToScriptingObject(this));
}

char16_t Event::get_character()
{
    return char16_t(s_GetCharacter(ToScriptingObject(this)));
}

void Event::set_character(char16_t character)
{
    s_SetCharacter(ToScriptingObject(this), uint16_t(character));
}

KeyCode Event::get_keyCode()
{
    return KeyCode(s_GetKeyCode(ToScriptingObject(this)));
}

void Event::set_keyCode(KeyCode keyCode)
{
    s_SetKeyCode(ToScriptingObject(this), int32_t(keyCode));
}

void Event::set_displayIndex(int32_t displayIndex)
{
    s_SetDisplayIndex(ToScriptingObject(this), displayIndex);
}

Tarvik::String* Event::get_commandName()
{
    return FromScriptingObject<Tarvik::String>(reinterpret_cast<ScriptingObjectPtr>(s_GetCommandName(ToScriptingObject(this))));
}

bool Event::get_isKey()
{
    return IsKeyType(get_type());
}

bool Event::get_isMouse()
{
    return IsPointerType(get_type());
}

void Event::Use()
{
    // Read before s_Use, because the event is marked used by that call and the warning could no
    // longer name the type it had.
    const EventType type = get_type();
    if (type == EventType::Repaint || type == EventType::Layout)
        LogText(static_cast<void (*)(Tarvik::Object*)>(&Debug::LogWarning), std::string("Event.Use() should not be called for events of type ") + TypeName(type));
    s_Use(ToScriptingObject(this));
}

EventType Event::GetTypeForControl(int32_t controlID)
{
    return EventType(s_GetTypeForControl(ToScriptingObject(this), controlID));
}

bool Event::PopEvent(Event* outEvent)
{
    return s_PopEvent(ToScriptingObject(outEvent));
}

// The master event is created on the first call only; later calls reuse it, so its display index
// has to be set again each time. Whatever set_current had stored is replaced.
void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    if (s_MasterEvent == nullptr)
        s_MasterEvent = Tarvik::New<Event>(displayIndex);
    s_MasterEvent->set_displayIndex(displayIndex);
    s_Current = s_MasterEvent;
    s_SetNativeEvent(static_cast<GUIEvent*>(s_MasterEvent->m_Ptr));
}

// Reads the prefixes, then tries the rest as a key name and last as a single character. "^f5"
// gives code 286 with Control and FunctionKey, 0x42. A null or empty description gives a key-down
// event with nothing else set, and an unknown name logs an error and still returns an event, so
// the result is never null.
Event* Event::ParseKeyDescription(Tarvik::String* key)
{
    Event* event = Tarvik::New<Event>(0);
    event->set_type(EventType::KeyDown);
    if (key == nullptr || key->Length() == 0)
        return event;

    const std::u16string_view text = key->View();
    int32_t modifiers = 0;
    size_t start = 0;
    // Prefixes may come in any order, and a repeated one sets the same bit again. The loop stops
    // at the first other character, so a description of "#" alone leaves nothing for the key and
    // ends in the error below.
    for (; start < text.size(); ++start)
    {
        const char16_t c = text[start];
        const int32_t bit = c == u'#' ? 0x01 : c == u'^' ? 0x02 : c == u'&' ? 0x04 : c == u'%' ? 0x08 : 0;
        if (bit == 0)
            break;
        modifiers |= bit;
    }
    event->set_modifiers(EventModifiers(modifiers));

    const std::u16string_view rest = text.substr(start);
    std::string lowered = Tarvik::String::NewUtf16(rest.data(), int32_t(rest.size()))->ToUtf8();
    // Names match whatever their case, "F5" as "f5". The cast to unsigned char is needed because
    // tolower is undefined for negative values other than EOF, which bytes above 127 would be
    // where char is signed.
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));

    const auto& table = KeyNameTable();
    const auto found = table.find(lowered);
    if (found != table.end())
    {
        const KeyEntry entry = EntryResult(found->second);
        // Arrow and function keys have character 0 here and leave the event's character alone.
        // Named keys keep their character even with a modifier, so "#[5]" still carries '5'.
        if (entry.character != 0)
            event->set_character(entry.character);
        event->set_keyCode(KeyCode(entry.keyCode));
        if (entry.functionBit == KeyEntry::kSet)
            modifiers |= int32_t(EventModifiers::FunctionKey);
        else if (entry.functionBit == KeyEntry::kCleared)
            modifiers &= ~int32_t(EventModifiers::FunctionKey);
        // The modifiers were already stored once after the prefix loop; this second store adds the
        // effect of the FunctionKey bit.
        event->set_modifiers(EventModifiers(modifiers));
        return event;
    }
    // The size counts UTF-16 units, so a character that needs a surrogate pair also takes the
    // error path. The returned event keeps the prefix modifiers.
    if (rest.size() != 1)
    {
        LogText(static_cast<void (*)(Tarvik::Object*)>(&Debug::LogError), "Unable to find key name that matches '" + lowered + "'");
        return event;
    }
    char16_t character = rest[0];
    // Only ASCII letters are lowered; other characters go through as written. "A" and "a" both
    // give code 97.
    if (character < 128)
        character = char16_t(std::tolower(int(character)));
    event->set_character(character);
    event->set_keyCode(KeyCode(int32_t(character)));
    // With a modifier only the key code identifies the key: "a" carries the character 'a', while
    // "#a" carries Shift, code 97 and character 0.
    if (modifiers != 0)
        event->set_character(0);
    return event;
}

bool Event::Equals(Tarvik::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    // The class check makes the static_cast below valid.
    if (other->GetClass() != GetClass())
        return false;
    Event* event = static_cast<Event*>(other);
    const EventType type = get_type();
    if (type != event->get_type())
        return false;
    // Caps Lock is masked out on both sides, so a key event with modifiers 0x21 equals one with
    // 0x01 if the key codes match.
    const int32_t capsLock = int32_t(EventModifiers::CapsLock);
    if ((int32_t(get_modifiers()) & ~capsLock) != (int32_t(event->get_modifiers()) & ~capsLock))
        return false;
    if (IsKeyType(type))
        return get_keyCode() == event->get_keyCode();
    if (IsPointerType(type))
        return get_mousePosition().Equals(event->get_mousePosition());
    // Events that are neither key nor pointer events equal only themselves: two separate Repaint
    // events with the same modifiers still compare as different.
    return false;
}

int32_t Event::GetHashCode()
{
    int32_t hash = 1;
    const EventType type = get_type();
    if (IsKeyType(type))
        hash = int32_t(get_keyCode()) & 0xffff;
    else if (IsPointerType(type))
        hash = get_mousePosition().GetHashCode();
    // The multiplication is unsigned so that overflow wraps instead of being undefined. Key code
    // 97 gives 3589, and Control, 0x02, turns that into 3591. Types without a key or position
    // start from 1 and give 37 before the modifiers.
    return int32_t(uint32_t(hash) * 37u) | int32_t(get_modifiers());
}

// The form depends on the kind of event. A key-down of "a" reads "Event:KeyDown Character:\97
// Modifiers:0 KeyCode:97", command events quote the command name, and types outside these groups
// give just their name.
Tarvik::String* Event::ToString()
{
    const EventType type = get_type();
    const std::string name = TypeName(type);
    const std::string modifiers = std::to_string(int32_t(get_modifiers()));
    std::string text;
    if (IsKeyType(type))
    {
        // The character is printed as a number, so control characters can't break the text, and it
        // is left out when it is 0.
        const int32_t character = int32_t(get_character());
        text = "Event:" + name + (character != 0 ? " Character:\\" + std::to_string(character) : std::string()) +
               " Modifiers:" + modifiers + " KeyCode:" + std::to_string(int32_t(get_keyCode()));
    }
    else if (IsPointerType(type))
    {
        const Vector2 position = get_mousePosition();
        text = "Event:" + name + " Position:" + position.ToString()->ToUtf8() + " Modifiers:" + modifiers;
    }
    else if (type == EventType::ValidateCommand || type == EventType::ExecuteCommand)
        text = "Event:" + name + " \"" + get_commandName()->ToUtf8() + "\"";
    else
        text = name;
    return Tarvik::String::New(text.c_str());
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::EventType, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "EventType");
TARVIK_REGISTER_ENUM(ZorvaEngine::EventModifiers, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "EventModifiers");

// Both constructors and the methods callable by name are listed here. Finalize, Equals,
// GetHashCode and ToString aren't; they override virtual methods of the base class.
TARVIK_REGISTER(ZorvaEngine::Event, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "Event")
{
    using ZorvaEngine::Event;
    r.Field("m_Ptr", &Event::m_Ptr);
    r.Constructor<>();
    r.Constructor<int32_t>();
    r.Method("get_rawType", &Event::get_rawType);
    r.Method("get_type", &Event::get_type);
    r.Method("set_type", &Event::set_type);
    r.Method("get_mousePosition", &Event::get_mousePosition);
    r.Method("get_delta", &Event::get_delta);
    r.Method("get_modifiers", &Event::get_modifiers);
    r.Method("set_modifiers", &Event::set_modifiers);
    r.Method("get_clickCount", &Event::get_clickCount);
    r.Method("get_character", &Event::get_character);
    r.Method("set_character", &Event::set_character);
    r.Method("get_keyCode", &Event::get_keyCode);
    r.Method("set_keyCode", &Event::set_keyCode);
    r.Method("set_displayIndex", &Event::set_displayIndex);
    r.Method("get_commandName", &Event::get_commandName);
    r.Method("get_shift", &Event::get_shift);
    r.Method("get_alt", &Event::get_alt);
    r.Method("get_isKey", &Event::get_isKey);
    r.Method("get_isMouse", &Event::get_isMouse);
    r.Method("Use", &Event::Use);
    r.Method("GetTypeForControl", &Event::GetTypeForControl);
    r.Method("get_current", &Event::get_current);
    r.Method("set_current", &Event::set_current);
    r.Method("PopEvent", &Event::PopEvent);
    r.Method("Internal_MakeMasterEventCurrent", &Event::Internal_MakeMasterEventCurrent);
    r.Method("ParseKeyDescription", &Event::ParseKeyDescription);
}
