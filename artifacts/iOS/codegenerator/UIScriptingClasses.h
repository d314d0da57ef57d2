#pragma once
// The table of the native canvas module ("ZorvaEngine.UIModule.dll"). The canvas manager calls
// `Canvas.SendWillRenderCanvases` before it updates its canvases for rendering.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

#define ZORVA_UI_SCRIPTING_CLASSES(CLASS, METHOD)                                                                      \
    METHOD(canvas_SendWillRenderCanvases, true, "ZorvaEngine", "Canvas", "SendWillRenderCanvases")

struct UIScriptingClasses : ModuleScriptingClasses<UIScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_UI_SCRIPTING_CLASSES, "ZorvaEngine.UIModule.dll",
                                 "artifacts/iOS/codegenerator/UIScriptingClasses")
};

// Raises the canvas class's will-render event; an exception is logged unless the caller takes it.
void Invoke_Canvas_SendWillRenderCanvases(ScriptingExceptionPtr* exception = nullptr);
