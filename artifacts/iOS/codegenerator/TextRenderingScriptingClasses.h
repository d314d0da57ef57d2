#pragma once
// The table of the text-rendering module ("ZorvaEngine.TextRenderingModule.dll"). A font tells scripts when its
// texture was rebuilt; the text generator fills script lists of vertices, character and line infos.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

#define ZORVA_TEXT_RENDERING_SCRIPTING_CLASSES(CLASS, METHOD)                                                          \
    CLASS(characterInfo, false, "ZorvaEngine", "CharacterInfo")                                                        \
    METHOD(font_InvokeTextureRebuilt_Internal, true, "ZorvaEngine", "Font", "InvokeTextureRebuilt_Internal")           \
    CLASS(textGenerator, false, "ZorvaEngine", "TextGenerator")                                                        \
    CLASS(uiCharInfo, false, "ZorvaEngine", "UICharInfo")                                                              \
    CLASS(uiLineInfo, false, "ZorvaEngine", "UILineInfo")                                                              \
    CLASS(uiVertex, false, "ZorvaEngine", "UIVertex")

struct TextRenderingScriptingClasses : ModuleScriptingClasses<TextRenderingScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_TEXT_RENDERING_SCRIPTING_CLASSES, "ZorvaEngine.TextRenderingModule.dll",
                                 "artifacts/iOS/codegenerator/TextRenderingScriptingClasses")
};

// Raises the font class's atlasRebuilt event for the font's wrapper.
void Invoke_Font_InvokeTextureRebuilt_Internal(ScriptingObjectPtr font, ScriptingExceptionPtr* exception = nullptr);
