#pragma once
// The immediate-mode GUI module's table ("ZorvaEngine.IMGUIModule.dll") and its nine invokers. The first
// invocation builds the table. Each invoker takes, after its arguments, an optional exception slot: with a
// slot a script exception lands there unlogged, without one the invocation logs it.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

#include <cstdint>

#define ZORVA_IMGUI_SCRIPTING_CLASSES(CLASS, METHOD)                                                                   \
    METHOD(event_Internal_MakeMasterEventCurrent, true, "ZorvaEngine", "Event", "Internal_MakeMasterEventCurrent")   \
    METHOD(gui_CallWindowDelegate, true, "ZorvaEngine", "GUI", "CallWindowDelegate")                                  \
    CLASS(guiContent, false, "ZorvaEngine", "GUIContent")                                                              \
    CLASS(guiSkin, true, "ZorvaEngine", "GUISkin")                                                                     \
    CLASS(guiStyle, true, "ZorvaEngine", "GUIStyle")                                                                   \
    METHOD(guiTargetAttribute_GetGUITargetAttrValue, true, "ZorvaEngine", "GUITargetAttribute",                       \
           "GetGUITargetAttrValue")                                                                                    \
    METHOD(guiUtility_EndContainerGUIFromException, true, "ZorvaEngine", "GUIUtility",                                \
           "EndContainerGUIFromException")                                                                             \
    METHOD(guiUtility_EndGUIFromException, true, "ZorvaEngine", "GUIUtility", "EndGUIFromException")                  \
    METHOD(guiUtility_ProcessEvent, true, "ZorvaEngine", "GUIUtility", "ProcessEvent")                                \
    METHOD(guiUtility_BeginGUI, true, "ZorvaEngine", "GUIUtility", "BeginGUI")                                        \
    METHOD(guiUtility_EndGUI, true, "ZorvaEngine", "GUIUtility", "EndGUI")                                            \
    METHOD(guiUtility_MarkGUIChanged, true, "ZorvaEngine", "GUIUtility", "MarkGUIChanged")                            \
    METHOD(guiUtility_RemoveCapture, true, "ZorvaEngine", "GUIUtility", "RemoveCapture")                              \
    METHOD(guiUtility_TakeCapture, true, "ZorvaEngine", "GUIUtility", "TakeCapture")

struct IMGUIScriptingClasses : ModuleScriptingClasses<IMGUIScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_IMGUI_SCRIPTING_CLASSES, "ZorvaEngine.IMGUIModule.dll",
                                 "artifacts/iOS/codegenerator/IMGUIScriptingClasses")
};

// The event's display index, which also picks the GUI state that processes the event.
void Invoke_Event_Internal_MakeMasterEventCurrent(int32_t displayIndex, ScriptingExceptionPtr* exception = nullptr);
// Draws a window: its callback, ID, second identifier, skin, flag, width, height and style, in this order.
void Invoke_GUI_CallWindowDelegate(ScriptingObjectPtr callback, int32_t windowID, int32_t secondID,
                                   ScriptingObjectPtr skin, int32_t flag, float width, float height,
                                   ScriptingObjectPtr style, ScriptingExceptionPtr* exception = nullptr);
// The GUI target value of a script class (given as its type object) for a method name; 0 after an exception.
int32_t Invoke_GUITargetAttribute_GetGUITargetAttrValue(ScriptingObjectPtr type, const char* methodName,
                                                        ScriptingExceptionPtr* exception = nullptr);
// Whether the GUI code took care of the exception it raised; false after an exception of its own.
bool Invoke_GUIUtility_EndGUIFromException(ScriptingObjectPtr raised, ScriptingExceptionPtr* exception = nullptr);
// The two values from the caller are passed through unchanged; the third goes to EndGUI later.
void Invoke_GUIUtility_BeginGUI(int32_t first, int32_t instanceID, int32_t third,
                                ScriptingExceptionPtr* exception = nullptr);
void Invoke_GUIUtility_EndGUI(int32_t third, ScriptingExceptionPtr* exception = nullptr);
void Invoke_GUIUtility_MarkGUIChanged(ScriptingExceptionPtr* exception = nullptr);
void Invoke_GUIUtility_RemoveCapture(ScriptingExceptionPtr* exception = nullptr);
void Invoke_GUIUtility_TakeCapture(ScriptingExceptionPtr* exception = nullptr);
