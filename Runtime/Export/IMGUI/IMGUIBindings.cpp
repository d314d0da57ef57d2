#include "Runtime/Export/IMGUI/IMGUIBindings.h"

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/IMGUI/GUIBindings.h"
#include "Runtime/Export/IMGUI/GUIStyleBindings.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
template <class Result = void, class Body> Result WithEvent(ScriptingObjectPtr self_, Body&& body)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            ScriptingReferenceSlot self(self_);
            GUIEvent* record = CheckedNativeRecord<GUIEvent>(self, exception);
            if (record == nullptr)
                return Result();
            return body(*record);
        });
}

// The state that filters a record's type: its own display's (display 0 for an index out of range).
GUIState& StateOf(const GUIEvent& record)
{
    const int32_t display = record.displayIndex;
    return GetGUIStateForDisplay(display >= 0 && display < GUIState::kDisplayCount ? display : 0);
}
} // namespace

GUIEvent* Event_CUSTOM_Internal_Create(int32_t displayIndex)
{
    return ZORVA_NEW(GUIEvent, kMemEditorGui)(displayIndex);
}

void Event_CUSTOM_Internal_Destroy(GUIEvent* record)
{
    if (record != nullptr)
        ZORVA_DELETE(record, kMemEditorGui);
}

int32_t Event_CUSTOM_get_rawType(ScriptingObjectPtr self)
{
    return WithEvent<int32_t>(self, [](GUIEvent& record) { return record.type; });
}

int32_t Event_CUSTOM_get_type(ScriptingObjectPtr self)
{
    return WithEvent<int32_t>(self, [](GUIEvent& record)
                              { return HasGUIStates() ? StateOf(record).FilterEventType(record.type) : record.type; });
}

void Event_CUSTOM_set_type(ScriptingObjectPtr self, int32_t type)
{
    WithEvent(self, [&](GUIEvent& record) { record.type = type; });
}

void Event_CUSTOM_Internal_Use(ScriptingObjectPtr self)
{
    WithEvent(self, [](GUIEvent& record) { record.type = GUIEvent::kUsed; });
}

int32_t Event_CUSTOM_GetTypeForControl(ScriptingObjectPtr self, int32_t controlID)
{
    return WithEvent<int32_t>(self,
                              [&](GUIEvent& record)
                              {
                                  return HasGUIStates() ? StateOf(record).FilterTypeForControl(record.type, controlID)
                                                        : record.type;
                              });
}

void Event_CUSTOM_get_mousePosition_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    WithEvent(self, [&](GUIEvent& record) { *result = record.mousePosition; });
}

void Event_CUSTOM_get_delta_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    WithEvent(self, [&](GUIEvent& record) { *result = record.delta; });
}

int32_t Event_CUSTOM_get_modifiers(ScriptingObjectPtr self)
{
    return WithEvent<int32_t>(self, [](GUIEvent& record) { return record.modifiers; });
}

void Event_CUSTOM_set_modifiers(ScriptingObjectPtr self, int32_t modifiers)
{
    WithEvent(self, [&](GUIEvent& record) { record.modifiers = modifiers; });
}

int32_t Event_CUSTOM_get_clickCount(ScriptingObjectPtr self)
{
    return WithEvent<int32_t>(self, [](GUIEvent& record) { return record.clickCount; });
}

int32_t Event_CUSTOM_get_character(ScriptingObjectPtr self)
{
    return WithEvent<int32_t>(self, [](GUIEvent& record) { return int32_t(int16_t(record.character)); });
}

void Event_CUSTOM_set_character(ScriptingObjectPtr self, uint16_t character)
{
    WithEvent(self, [&](GUIEvent& record) { record.character = character; });
}

int32_t Event_CUSTOM_get_keyCode(ScriptingObjectPtr self)
{
    return WithEvent<int32_t>(self, [](GUIEvent& record) { return int32_t(record.keyCode); });
}

void Event_CUSTOM_set_keyCode(ScriptingObjectPtr self, int32_t keyCode)
{
    WithEvent(self, [&](GUIEvent& record) { record.keyCode = uint16_t(keyCode); });
}

void Event_CUSTOM_set_displayIndex(ScriptingObjectPtr self, int32_t displayIndex)
{
    WithEvent(self, [&](GUIEvent& record) { record.displayIndex = displayIndex; });
}

ScriptingStringPtr Event_CUSTOM_get_commandName(ScriptingObjectPtr self)
{
    return WithEvent<ScriptingStringPtr>(
        self, [](GUIEvent& record)
        { return ScriptingStringResult(core::string(record.commandName != nullptr ? record.commandName : "")); });
}

bool Event_CUSTOM_PopEvent(ScriptingObjectPtr event_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            // A null event or one without record would be written through a bad address: refused.
            ScriptingReferenceSlot event(event_);
            GUIEvent* record = static_cast<GUIEvent*>(event.GetCachedPtr());
            if (record == nullptr)
            {
                exception = CreateArgumentException("PopEvent needs an event with a native record");
                return false;
            }
            return GetEventQueue().PopEvent(*record);
        });
}

void Event_CUSTOM_Internal_SetNativeEvent(GUIEvent* record)
{
    if (record == nullptr || !HasGUIStates())
        return;
    StateOf(*record).SetEvent(record);
}

float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    return 2.0f;
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUISettings, Internal_GetCursorFlashSpeed)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, Internal_Create)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, Internal_Destroy)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, get_rawType)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, get_type)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, set_type)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, Internal_Use)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, GetTypeForControl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, get_mousePosition_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, get_delta_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, get_modifiers)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, set_modifiers)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, get_clickCount)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, get_character)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, set_character)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, get_keyCode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, set_keyCode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, set_displayIndex)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, get_commandName)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, PopEvent)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Event, Internal_SetNativeEvent)

void RegisterIMGUIInternalCalls()
{
    Register_ZorvaEngine_Event_Internal_Create();
    Register_ZorvaEngine_Event_Internal_Destroy();
    Register_ZorvaEngine_Event_get_rawType();
    Register_ZorvaEngine_Event_get_type();
    Register_ZorvaEngine_Event_set_type();
    Register_ZorvaEngine_Event_Internal_Use();
    Register_ZorvaEngine_Event_GetTypeForControl();
    Register_ZorvaEngine_Event_get_mousePosition_Injected();
    Register_ZorvaEngine_Event_get_delta_Injected();
    Register_ZorvaEngine_Event_get_modifiers();
    Register_ZorvaEngine_Event_set_modifiers();
    Register_ZorvaEngine_Event_get_clickCount();
    Register_ZorvaEngine_Event_get_character();
    Register_ZorvaEngine_Event_set_character();
    Register_ZorvaEngine_Event_get_keyCode();
    Register_ZorvaEngine_Event_set_keyCode();
    Register_ZorvaEngine_Event_set_displayIndex();
    Register_ZorvaEngine_Event_get_commandName();
    Register_ZorvaEngine_Event_PopEvent();
    Register_ZorvaEngine_Event_Internal_SetNativeEvent();
    Register_ZorvaEngine_GUISettings_Internal_GetCursorFlashSpeed();
    RegisterGUIStyleInternalCalls();
    RegisterGUIInternalCalls();
}
