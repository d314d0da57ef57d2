#pragma once
// Native ends of the internal calls of ZorvaEngine.GUIStyle and ZorvaEngine.GUIStyleState. A script style
// keeps the address of its native style, a script state that of a state record (its own or one inside a
// style); instance calls on a null object or a zero address raise System.ArgumentNullException
// ("_zorva_self"). A state index outside 0 to 7, or an offset index outside 0 to 3, raises
// System.ArgumentException and changes nothing.

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef GUIStyleState* GUIStyleState_Init_Function();
typedef void GUIStyleState_Cleanup_Function(ScriptingObjectPtr self);
typedef void GUIStyleState_set_background_Function(ScriptingObjectPtr self, ScriptingObjectPtr texture);
typedef void GUIStyleState_set_textColor_Injected_Function(ScriptingObjectPtr self, const ColorRGBAf* color);

typedef GUIStyle* GUIStyle_Internal_Create_Function(ScriptingObjectPtr self);
typedef void GUIStyle_Internal_Destroy_Function(GUIStyle* style);
typedef GUIStyleState* GUIStyle_GetStyleStatePtr_Function(ScriptingObjectPtr self, int32_t index);
typedef RectOffset* GUIStyle_GetRectOffsetPtr_Function(ScriptingObjectPtr self, int32_t index);
typedef void GUIStyle_AssignRectOffset_Function(ScriptingObjectPtr self, int32_t index, const RectOffset* offset);
typedef ScriptingStringPtr GUIStyle_get_name_Function(ScriptingObjectPtr self);
typedef void GUIStyle_set_name_Function(ScriptingObjectPtr self, ScriptingStringPtr name);
typedef float GUIStyle_get_fixedWidth_Function(ScriptingObjectPtr self);
typedef void GUIStyle_set_fixedWidth_Function(ScriptingObjectPtr self, float value);
typedef float GUIStyle_get_fixedHeight_Function(ScriptingObjectPtr self);
typedef void GUIStyle_set_fixedHeight_Function(ScriptingObjectPtr self, float value);
typedef bool GUIStyle_get_wordWrap_Function(ScriptingObjectPtr self);
typedef void GUIStyle_set_wordWrap_Function(ScriptingObjectPtr self, bool value);
typedef int32_t GUIStyle_get_imagePosition_Function(ScriptingObjectPtr self);
typedef void GUIStyle_set_imagePosition_Function(ScriptingObjectPtr self, int32_t value);
typedef bool GUIStyle_get_stretchWidth_Function(ScriptingObjectPtr self);
typedef void GUIStyle_set_stretchWidth_Function(ScriptingObjectPtr self, bool value);
typedef bool GUIStyle_get_stretchHeight_Function(ScriptingObjectPtr self);
typedef void GUIStyle_set_stretchHeight_Function(ScriptingObjectPtr self, bool value);
typedef void GUIStyle_Internal_Draw_Injected_Function(ScriptingObjectPtr self, const Rectf* rect,
                                                      ScriptingObjectPtr content, bool isHover, bool isActive, bool on,
                                                      bool hasKeyboardFocus);
typedef void GUIStyle_Internal_Draw2_Injected_Function(ScriptingObjectPtr self, const Rectf* rect,
                                                       ScriptingObjectPtr content, int32_t controlID, bool on);
typedef float GUIStyle_Internal_GetLineHeight_Function(GUIStyle* style);
typedef ScriptingObjectPtr GUIStyle_get_font_Function(ScriptingObjectPtr self);
typedef void GUIStyle_set_alignment_Function(ScriptingObjectPtr self, int32_t value);
typedef void GUIStyle_set_clipping_Function(ScriptingObjectPtr self, int32_t value);
typedef void GUIStyle_set_fontSize_Function(ScriptingObjectPtr self, int32_t value);
typedef void GUIStyle_set_fontStyle_Function(ScriptingObjectPtr self, int32_t value);
typedef void GUIStyle_get_contentOffset_Injected_Function(ScriptingObjectPtr self, Vector2f* result);
typedef void GUIStyle_set_contentOffset_Injected_Function(ScriptingObjectPtr self, const Vector2f* value);
typedef void GUIStyle_set_Internal_clipOffset_Injected_Function(ScriptingObjectPtr self, const Vector2f* value);
typedef void GUIStyle_SetDefaultFont_Function(ScriptingObjectPtr font);
typedef void GUIStyle_Internal_DrawCursor_Injected_Function(ScriptingObjectPtr self, const Rectf* rect,
                                                            ScriptingObjectPtr content, int32_t position,
                                                            const ColorRGBAf* cursorColor);
typedef void GUIStyle_Internal_DrawWithTextSelection_Injected_Function(
    ScriptingObjectPtr self, const Rectf* rect, ScriptingObjectPtr content, bool isHover, bool isActive, bool on,
    bool hasKeyboardFocus, bool drawSelectionAsComposition, int32_t first, int32_t last, const ColorRGBAf* cursorColor,
    const ColorRGBAf* selectionColor);
typedef void GUIStyle_Internal_GetCursorPixelPosition_Injected_Function(ScriptingObjectPtr self, const Rectf* rect,
                                                                        ScriptingObjectPtr content, int32_t index,
                                                                        Vector2f* result);
typedef int32_t GUIStyle_Internal_GetCursorStringIndex_Injected_Function(ScriptingObjectPtr self, const Rectf* rect,
                                                                         ScriptingObjectPtr content,
                                                                         const Vector2f* point);
typedef ScriptingStringPtr GUIStyle_Internal_GetSelectedRenderedText_Injected_Function(ScriptingObjectPtr self,
                                                                                       const Rectf* rect,
                                                                                       ScriptingObjectPtr content,
                                                                                       int32_t first, int32_t last);
typedef void GUIStyle_Internal_CalcSize_Injected_Function(ScriptingObjectPtr self, ScriptingObjectPtr content,
                                                          Vector2f* result);
typedef void GUIStyle_Internal_CalcSizeWithConstraints_Injected_Function(ScriptingObjectPtr self,
                                                                         ScriptingObjectPtr content,
                                                                         const Vector2f* constraints, Vector2f* result);
typedef float GUIStyle_Internal_CalcHeight_Function(ScriptingObjectPtr self, ScriptingObjectPtr content, float width);
typedef void GUIStyle_Internal_CalcMinMaxWidth_Injected_Function(ScriptingObjectPtr self, ScriptingObjectPtr content,
                                                                 Vector2f* result);
typedef float GUIStyle_Internal_GetCursorFlashOffset_Function();
// The rectangle is not used.
typedef void GUIStyle_SetMouseTooltip_Injected_Function(ScriptingStringPtr tooltip, const Rectf* rect);

GUIStyleState_Init_Function GUIStyleState_CUSTOM_Init;
GUIStyleState_Cleanup_Function GUIStyleState_CUSTOM_Cleanup;
GUIStyleState_set_background_Function GUIStyleState_CUSTOM_set_background;
GUIStyleState_set_textColor_Injected_Function GUIStyleState_CUSTOM_set_textColor_Injected;
GUIStyle_Internal_Create_Function GUIStyle_CUSTOM_Internal_Create;
GUIStyle_Internal_Destroy_Function GUIStyle_CUSTOM_Internal_Destroy;
GUIStyle_GetStyleStatePtr_Function GUIStyle_CUSTOM_GetStyleStatePtr;
GUIStyle_GetRectOffsetPtr_Function GUIStyle_CUSTOM_GetRectOffsetPtr;
GUIStyle_AssignRectOffset_Function GUIStyle_CUSTOM_AssignRectOffset;
GUIStyle_get_name_Function GUIStyle_CUSTOM_get_name;
GUIStyle_set_name_Function GUIStyle_CUSTOM_set_name;
GUIStyle_get_fixedWidth_Function GUIStyle_CUSTOM_get_fixedWidth;
GUIStyle_set_fixedWidth_Function GUIStyle_CUSTOM_set_fixedWidth;
GUIStyle_get_fixedHeight_Function GUIStyle_CUSTOM_get_fixedHeight;
GUIStyle_set_fixedHeight_Function GUIStyle_CUSTOM_set_fixedHeight;
GUIStyle_get_wordWrap_Function GUIStyle_CUSTOM_get_wordWrap;
GUIStyle_set_wordWrap_Function GUIStyle_CUSTOM_set_wordWrap;
GUIStyle_get_imagePosition_Function GUIStyle_CUSTOM_get_imagePosition;
GUIStyle_set_imagePosition_Function GUIStyle_CUSTOM_set_imagePosition;
GUIStyle_get_stretchWidth_Function GUIStyle_CUSTOM_get_stretchWidth;
GUIStyle_set_stretchWidth_Function GUIStyle_CUSTOM_set_stretchWidth;
GUIStyle_get_stretchHeight_Function GUIStyle_CUSTOM_get_stretchHeight;
GUIStyle_set_stretchHeight_Function GUIStyle_CUSTOM_set_stretchHeight;
GUIStyle_Internal_Draw_Injected_Function GUIStyle_CUSTOM_Internal_Draw_Injected;
GUIStyle_Internal_Draw2_Injected_Function GUIStyle_CUSTOM_Internal_Draw2_Injected;
GUIStyle_Internal_GetLineHeight_Function GUIStyle_CUSTOM_Internal_GetLineHeight;
GUIStyle_get_font_Function GUIStyle_CUSTOM_get_font;
GUIStyle_set_alignment_Function GUIStyle_CUSTOM_set_alignment;
GUIStyle_set_clipping_Function GUIStyle_CUSTOM_set_clipping;
GUIStyle_set_fontSize_Function GUIStyle_CUSTOM_set_fontSize;
GUIStyle_set_fontStyle_Function GUIStyle_CUSTOM_set_fontStyle;
GUIStyle_get_contentOffset_Injected_Function GUIStyle_CUSTOM_get_contentOffset_Injected;
GUIStyle_set_contentOffset_Injected_Function GUIStyle_CUSTOM_set_contentOffset_Injected;
GUIStyle_set_Internal_clipOffset_Injected_Function GUIStyle_CUSTOM_set_Internal_clipOffset_Injected;
GUIStyle_SetDefaultFont_Function GUIStyle_CUSTOM_SetDefaultFont;
GUIStyle_Internal_DrawCursor_Injected_Function GUIStyle_CUSTOM_Internal_DrawCursor_Injected;
GUIStyle_Internal_DrawWithTextSelection_Injected_Function GUIStyle_CUSTOM_Internal_DrawWithTextSelection_Injected;
GUIStyle_Internal_GetCursorPixelPosition_Injected_Function GUIStyle_CUSTOM_Internal_GetCursorPixelPosition_Injected;
GUIStyle_Internal_GetCursorStringIndex_Injected_Function GUIStyle_CUSTOM_Internal_GetCursorStringIndex_Injected;
GUIStyle_Internal_GetSelectedRenderedText_Injected_Function GUIStyle_CUSTOM_Internal_GetSelectedRenderedText_Injected;
GUIStyle_Internal_CalcSize_Injected_Function GUIStyle_CUSTOM_Internal_CalcSize_Injected;
GUIStyle_Internal_CalcSizeWithConstraints_Injected_Function GUIStyle_CUSTOM_Internal_CalcSizeWithConstraints_Injected;
GUIStyle_Internal_CalcHeight_Function GUIStyle_CUSTOM_Internal_CalcHeight;
GUIStyle_Internal_CalcMinMaxWidth_Injected_Function GUIStyle_CUSTOM_Internal_CalcMinMaxWidth_Injected;
GUIStyle_Internal_GetCursorFlashOffset_Function GUIStyle_CUSTOM_Internal_GetCursorFlashOffset;
GUIStyle_SetMouseTooltip_Injected_Function GUIStyle_CUSTOM_SetMouseTooltip_Injected;

void RegisterGUIStyleInternalCalls();
