/*
 * Implements the script calls on GUI styles and their states: creating and freeing the native
 * records, reading and writing their fields, and drawing, measuring and hit-testing text. Most
 * calls pass through WithStyle or WithRecord, which find the native record behind the script
 * object and run a lambda on it only if the check succeeds. Drawing and measuring also fetch the
 * GUI state and convert the script content inside that lambda. Records are made by Init and
 * Internal_Create and must be freed by Cleanup and Internal_Destroy with the same memory label.
 * RegisterGUIStyleInternalCalls makes the calls reachable.
 */
#include "Runtime/Export/IMGUI/GUIStyleBindings.h"

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIUtility.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <cstring>

namespace
{
// Finds the native record of type T behind the script object and runs body on it inside
// RunInternalCall. The body receives the exception slot by reference and reports a failure by
// assigning to it and returning normally, not by a C++ throw. T is named by the caller, while Body
// is deduced from the lambda.
template <class T, class Result = void, class Body> Result WithRecord(ScriptingObjectPtr self_, Body&& body)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            // The check below works on this slot, not on the raw parameter, so the slot has to be
            // built first.
            ScriptingReferenceSlot self(self_);
            T* record = CheckedNativeRecord<T>(self, exception);
            // Without a record the body never runs. Result() then gives a null pointer, zero or
            // false, and for void it is a valid empty return, so one template serves getters and
            // setters alike.
            if (record == nullptr)
                return Result();
            return body(*record, exception);
        });
}

// Short form for bodies that cannot fail themselves: it takes the exception argument and leaves it
// out of the call to body. A body that has to report a bad argument uses WithRecord directly, as
// the indexed accessors below do.
template <class Result = void, class Body> Result WithStyle(ScriptingObjectPtr self, Body&& body)
{
    return WithRecord<GUIStyle, Result>(self, [&](GUIStyle& style, ScriptingExceptionPtr&) { return body(style); });
}
} // namespace

// Hands a new record to the script side as a raw pointer. The record stays allocated until Cleanup
// is called for the object that holds the pointer.
GUIStyleState* GUIStyleState_CUSTOM_Init()
{
    return ZORVA_NEW(GUIStyleState, kMemEditorGui)();
}

// Reads the cached pointer itself instead of using WithRecord, so an object without a record is
// passed over with no exception. The label must be the one that Init allocated with.
void GUIStyleState_CUSTOM_Cleanup(ScriptingObjectPtr self_)
{
    ScriptingReferenceSlot self(self_);
    if (GUIStyleState* state = static_cast<GUIStyleState*>(self.GetCachedPtr()))
        ZORVA_DELETE(state, kMemEditorGui);
}

void GUIStyleState_CUSTOM_set_background(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    // The state keeps the texture's instance ID and not a pointer, so it holds no direct reference
    // to the native texture.
    WithRecord<GUIStyleState>(self, [&](GUIStyleState& state, ScriptingExceptionPtr&)
                              { state.m_Background = GetInstanceIDFromScriptingWrapper(texture); });
}

void GUIStyleState_CUSTOM_set_textColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    // The colour is copied into the state, so the caller's storage is needed only during the call.
    // It is read only after the record check has passed.
    WithRecord<GUIStyleState>(self, [&](GUIStyleState& state, ScriptingExceptionPtr&) { state.m_TextColor = *color; });
}

// The script object is not used. The new record is linked to it only when the script side stores
// the returned pointer, which later calls then look up through self.
GUIStyle* GUIStyle_CUSTOM_Internal_Create(ScriptingObjectPtr)
{
    return ZORVA_NEW(GUIStyle, kMemEditorGui)();
}

// Takes the record's own pointer and not the script object, so no lookup is involved. Null is
// accepted and does nothing.
void GUIStyle_CUSTOM_Internal_Destroy(GUIStyle* style)
{
    if (style != nullptr)
        ZORVA_DELETE(style, kMemEditorGui);
}

// Nothing is allocated here: the pointer comes from the style's own accessor, in contrast to the
// records from GUIStyleState Init. An index of 7 is the last valid one; 8 or -1 sets an argument
// exception and returns null.
GUIStyleState* GUIStyle_CUSTOM_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    return WithRecord<GUIStyle, GUIStyleState*>(self,
                                                [&](GUIStyle& style, ScriptingExceptionPtr& exception)
                                                {
                                                    GUIStyleState* state = style.GetStyleStatePtr(index);
                                                    // The accessor's null answer is the range check, so
                                                    // the limits are kept in GUIStyle. The numbers in
                                                    // the message have to follow if the number of states
                                                    // changes.
                                                    if (state == nullptr)
                                                        exception = CreateArgumentException(
                                                            "style state index %d is outside 0 to 7", index);
                                                    return state;
                                                });
}

// Works like GetStyleStatePtr with a smaller range: 3 is the last valid index, while 4 sets the
// exception and returns null.
RectOffset* GUIStyle_CUSTOM_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index)
{
    return WithRecord<GUIStyle, RectOffset*>(self,
                                             [&](GUIStyle& style, ScriptingExceptionPtr& exception)
                                             {
                                                 RectOffset* offset = style.GetRectOffsetPtr(index);
                                                 if (offset == nullptr)
                                                     exception = CreateArgumentException(
                                                         "rect offset index %d is outside 0 to 3", index);
                                                 return offset;
                                             });
}

// Copies the values of offset into the style's own record, so the style does not hold on to the
// passed pointer and later changes to offset do not reach it.
void GUIStyle_CUSTOM_AssignRectOffset(ScriptingObjectPtr self, int32_t index, const RectOffset* offset)
{
    WithRecord<GUIStyle>(self,
                         [&](GUIStyle& style, ScriptingExceptionPtr& exception)
                         {
                             RectOffset* target = style.GetRectOffsetPtr(index);
                             // The index is tested before the pointer, so a bad index raises the
                             // exception even when offset is null. With a valid index, a null
                             // offset leaves the style's values as they were.
                             if (target == nullptr)
                                 exception = CreateArgumentException("rect offset index %d is outside 0 to 3", index);
                             else if (offset != nullptr)
                                 *target = *offset;
                         });
}

ScriptingStringPtr GUIStyle_CUSTOM_get_name(ScriptingObjectPtr self)
{
    return WithStyle<ScriptingStringPtr>(self, [](GUIStyle& style) { return ScriptingStringResult(style.m_Name); });
}

void GUIStyle_CUSTOM_set_name(ScriptingObjectPtr self, ScriptingStringPtr name_)
{
    // The argument is wrapped outside the lambda and captured by reference. That works because the
    // lambda runs before WithStyle returns. The conversion to UTF-8 happens only when the style
    // was found.
    ScriptingStringArgument name(name_);
    WithStyle(self, [&](GUIStyle& style) { style.m_Name = name.ToUtf8(); });
}

// Writes a getter and a setter for one plain field. The line with fixedWidth and m_FixedWidth, for
// instance, yields GUIStyle_CUSTOM_get_fixedWidth and GUIStyle_CUSTOM_set_fixedWidth. The getter
// converts the member to Type explicitly, while the setter assigns the value as it came, with no
// range check, so a negative width is stored unchanged.
#define ZORVA_GUISTYLE_FIELD(Type, Name, Member)                                                                       \
    Type GUIStyle_CUSTOM_get_##Name(ScriptingObjectPtr self)                                                           \
    {                                                                                                                  \
        return WithStyle<Type>(self, [](GUIStyle& style) { return Type(style.Member); });                              \
    }                                                                                                                  \
    void GUIStyle_CUSTOM_set_##Name(ScriptingObjectPtr self, Type value)                                               \
    {                                                                                                                  \
        WithStyle(self, [&](GUIStyle& style) { style.Member = value; });                                               \
    }
// A line here makes only the two functions. Each of them also needs its registration macro and its
// call in RegisterGUIStyleInternalCalls before a script can use it.
ZORVA_GUISTYLE_FIELD(float, fixedWidth, m_FixedWidth)
ZORVA_GUISTYLE_FIELD(float, fixedHeight, m_FixedHeight)
ZORVA_GUISTYLE_FIELD(bool, wordWrap, m_WordWrap)
ZORVA_GUISTYLE_FIELD(int32_t, imagePosition, m_ImagePosition)
ZORVA_GUISTYLE_FIELD(bool, stretchWidth, m_StretchWidth)
ZORVA_GUISTYLE_FIELD(bool, stretchHeight, m_StretchHeight)
#undef ZORVA_GUISTYLE_FIELD

void GUIStyle_CUSTOM_Internal_Draw_Injected(ScriptingObjectPtr self, const Rectf* rect, ScriptingObjectPtr content,
                                            bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // The content is converted inside the lambda, so no conversion takes place for an object
    // without a style. The hover, active, on and focus flags come from the script and are passed
    // on unchanged.
    WithStyle(self, [&](GUIStyle& style)
              { style.Draw(GetGUIState(), *rect, GUIContent::FromScript(content), isHover, isActive, on, hasKeyboardFocus); });
}

// Takes a control ID in place of the separate hover, active and focus flags of Internal_Draw; only
// the on flag is still given by the caller.
void GUIStyle_CUSTOM_Internal_Draw2_Injected(ScriptingObjectPtr self, const Rectf* rect, ScriptingObjectPtr content,
                                             int32_t controlID, bool on)
{
    WithStyle(self, [&](GUIStyle& style)
              { style.Draw2(GetGUIState(), *rect, GUIContent::FromScript(content), controlID, on); });
}

// Receives the record directly, like Internal_Destroy, so a null style gives a height of 0 and no
// exception.
float GUIStyle_CUSTOM_Internal_GetLineHeight(GUIStyle* style)
{
    return style != nullptr ? style->GetLineHeight() : 0.0f;
}

ScriptingObjectPtr GUIStyle_CUSTOM_get_font(ScriptingObjectPtr self)
{
    // The style stores the font as an instance ID, which is turned back into a script object on
    // every read.
    return WithStyle<ScriptingObjectPtr>(self, [](GUIStyle& style) { return GetScriptingWrapperForInstanceID(style.m_Font); });
}

// Like the field macro above but without a getter, and fixed to int32_t. The number is stored as
// given, so a value outside the expected range is not refused here.
#define ZORVA_GUISTYLE_SETTER(Name, Member)                                                                            \
    void GUIStyle_CUSTOM_set_##Name(ScriptingObjectPtr self, int32_t value)                                            \
    {                                                                                                                  \
        WithStyle(self, [&](GUIStyle& style) { style.Member = value; });                                               \
    }
ZORVA_GUISTYLE_SETTER(alignment, m_Alignment)
ZORVA_GUISTYLE_SETTER(clipping, m_Clipping)
ZORVA_GUISTYLE_SETTER(fontSize, m_FontSize)
ZORVA_GUISTYLE_SETTER(fontStyle, m_FontStyle)
#undef ZORVA_GUISTYLE_SETTER

void GUIStyle_CUSTOM_get_contentOffset_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    // The result is written only when the style was found. After a failed check the caller's
    // vector keeps what it held before, which is also true of the other calls here that answer
    // through a result pointer.
    WithStyle(self, [&](GUIStyle& style) { *result = style.m_ContentOffset; });
}

void GUIStyle_CUSTOM_set_contentOffset_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    WithStyle(self, [&](GUIStyle& style) { style.m_ContentOffset = *value; });
}

void GUIStyle_CUSTOM_set_Internal_clipOffset_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    // This is a field of its own, apart from the content offset, so setting one leaves the other
    // as it was.
    WithStyle(self, [&](GUIStyle& style) { style.m_ClipOffset = *value; });
}

// The default font belongs to the GUIStyle class and not to one style, so there is no self and no
// record check. The script object is turned into an instance ID, then into a native object, then
// into a Font.
void GUIStyle_CUSTOM_SetDefaultFont(ScriptingObjectPtr font)
{
    // A null or destroyed font clears the default.
    GUIStyle::SetDefaultFont(
        object_cast<TextRendering::Font>(Object::IDToPointer(GetInstanceIDFromScriptingWrapper(font))));
}

void GUIStyle_CUSTOM_Internal_DrawCursor_Injected(ScriptingObjectPtr self, const Rectf* rect, ScriptingObjectPtr content,
                                                  int32_t position, const ColorRGBAf* cursorColor)
{
    // The cursor colour is dereferenced inside the lambda, so it is read only once the style was
    // found.
    WithStyle(self, [&](GUIStyle& style)
              { style.DrawCursor(GetGUIState(), *rect, GUIContent::FromScript(content), position, *cursorColor); });
}

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection_Injected(ScriptingObjectPtr self, const Rectf* rect,
                                                             ScriptingObjectPtr content, bool isHover, bool isActive,
                                                             bool on, bool hasKeyboardFocus,
                                                             bool drawSelectionAsComposition, int32_t first,
                                                             int32_t last, const ColorRGBAf* cursorColor,
                                                             const ColorRGBAf* selectionColor)
{
    // first and last are passed on in the order given; nothing here sorts them or limits them to
    // the text length. The two colours are separate, one for the cursor and one for the selection.
    WithStyle(self,
              [&](GUIStyle& style)
              {
                  style.DrawWithTextSelection(GetGUIState(), *rect, GUIContent::FromScript(content), isHover, isActive,
                                              on, hasKeyboardFocus, drawSelectionAsComposition, first, last,
                                              *cursorColor, *selectionColor);
              });
}

// Goes from a string index to a position, the reverse of Internal_GetCursorStringIndex. Both
// depend on the rect and the content, so a round trip makes sense only with the same two in both
// calls.
void GUIStyle_CUSTOM_Internal_GetCursorPixelPosition_Injected(ScriptingObjectPtr self, const Rectf* rect,
                                                              ScriptingObjectPtr content, int32_t index,
                                                              Vector2f* result)
{
    WithStyle(self, [&](GUIStyle& style)
              { *result = style.GetCursorPixelPosition(GetGUIState(), *rect, GUIContent::FromScript(content), index); });
}

int32_t GUIStyle_CUSTOM_Internal_GetCursorStringIndex_Injected(ScriptingObjectPtr self, const Rectf* rect,
                                                               ScriptingObjectPtr content, const Vector2f* point)
{
    // If the style is not found the result is 0, which by itself looks like an ordinary index.
    return WithStyle<int32_t>(self, [&](GUIStyle& style)
                              { return style.GetCursorStringIndex(GetGUIState(), *rect, GUIContent::FromScript(content), *point); });
}

ScriptingStringPtr GUIStyle_CUSTOM_Internal_GetSelectedRenderedText_Injected(ScriptingObjectPtr self, const Rectf* rect,
                                                                             ScriptingObjectPtr content, int32_t first,
                                                                             int32_t last)
{
    return WithStyle<ScriptingStringPtr>(
        self,
        [&](GUIStyle& style)
        {
            // The selected text is turned into a script string while the native text still exists,
            // as the temporary ends with this statement.
            return ScriptingStringResult(
                style.GetSelectedRenderedText(GetGUIState(), *rect, GUIContent::FromScript(content), first, last));
        });
}

// No rect is passed: the size follows from the style and the content alone, together with the GUI
// state.
void GUIStyle_CUSTOM_Internal_CalcSize_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content, Vector2f* result)
{
    WithStyle(self, [&](GUIStyle& style) { *result = style.CalcSize(GetGUIState(), GUIContent::FromScript(content)); });
}

// Same as CalcSize with a limit given as a vector, which is only read; the answer goes to the
// separate result.
void GUIStyle_CUSTOM_Internal_CalcSizeWithConstraints_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content,
                                                               const Vector2f* constraints, Vector2f* result)
{
    WithStyle(self,
              [&](GUIStyle& style)
              { *result = style.CalcSizeWithConstraints(GetGUIState(), GUIContent::FromScript(content), *constraints); });
}

// The width is an input and the height is the answer, so the width has to be settled first. A
// plain float result needs no result pointer, but a failed check gives 0.
float GUIStyle_CUSTOM_Internal_CalcHeight(ScriptingObjectPtr self, ScriptingObjectPtr content, float width)
{
    return WithStyle<float>(self, [&](GUIStyle& style)
                            { return style.CalcHeight(GetGUIState(), GUIContent::FromScript(content), width); });
}

// Both widths come back in one Vector2f, so a single call covers the pair.
void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content,
                                                       Vector2f* result)
{
    WithStyle(self,
              [&](GUIStyle& style) { *result = style.CalcMinMaxWidth(GetGUIState(), GUIContent::FromScript(content)); });
}

// Needs no style and no script object; the value comes straight from GUIUtility.
float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    return GUIUtility::Internal_GetCursorFlashOffset();
}

// The rect parameter is unnamed and has no effect on the tooltip. The string is read directly from
// its memory layout, without the conversion to UTF-8 that set_name makes.
void GUIStyle_CUSTOM_SetMouseTooltip_Injected(ScriptingStringPtr tooltip, const Rectf*)
{
    // Starts out empty and stays so for a null tooltip, so the call at the end runs in both cases
    // and null needs no path of its own.
    UTF16String text;
    if (tooltip != nullptr)
    {
        const char* bytes = reinterpret_cast<const char*>(tooltip);
        int32_t length;
        // The length is copied bytewise from its offset in the string object, which avoids reading
        // an int32_t through a cast char pointer.
        std::memcpy(&length, bytes + kScriptingStringLengthOffset, sizeof(length));
        // The characters are used where they lie inside the script string, so that string has to
        // stay in place until the function is done.
        text.BorrowExternal(reinterpret_cast<const uint16_t*>(bytes + kScriptingStringCharsOffset), length);
    }
    // The pointer handed over is backed by a local object and the script string, so it can be
    // relied on only during this call.
    GetGUIState().SetMouseTooltip(text.GetText(), text.GetLength());
}

// These lines only define the registration functions, one per call, and the getter and the setter
// of a field each need their own. They come before the function below because it calls them by the
// names they create.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyleState, Init)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyleState, Cleanup)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyleState, set_background)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyleState, set_textColor_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_Create)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_Destroy)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, GetStyleStatePtr)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, GetRectOffsetPtr)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, AssignRectOffset)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, get_name)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_name)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, get_fixedWidth)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_fixedWidth)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, get_fixedHeight)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_fixedHeight)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, get_wordWrap)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_wordWrap)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, get_imagePosition)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_imagePosition)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, get_stretchWidth)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_stretchWidth)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, get_stretchHeight)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_stretchHeight)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_Draw_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_Draw2_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_GetLineHeight)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, get_font)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_alignment)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_clipping)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_fontSize)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_fontStyle)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, get_contentOffset_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_contentOffset_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, set_Internal_clipOffset_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, SetDefaultFont)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_DrawCursor_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_DrawWithTextSelection_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_GetCursorPixelPosition_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_GetCursorStringIndex_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_GetSelectedRenderedText_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_CalcSize_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_CalcSizeWithConstraints_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_CalcHeight)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_CalcMinMaxWidth_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, Internal_GetCursorFlashOffset)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUIStyle, SetMouseTooltip_Injected)

void RegisterGUIStyleInternalCalls()
{
    // The order follows the macro list above, which makes it easy to compare the two. A call that
    // has a macro line but no line here is defined and never registered by this function.
    Register_ZorvaEngine_GUIStyleState_Init();
    Register_ZorvaEngine_GUIStyleState_Cleanup();
    Register_ZorvaEngine_GUIStyleState_set_background();
    Register_ZorvaEngine_GUIStyleState_set_textColor_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_Create();
    Register_ZorvaEngine_GUIStyle_Internal_Destroy();
    Register_ZorvaEngine_GUIStyle_GetStyleStatePtr();
    Register_ZorvaEngine_GUIStyle_GetRectOffsetPtr();
    Register_ZorvaEngine_GUIStyle_AssignRectOffset();
    Register_ZorvaEngine_GUIStyle_get_name();
    Register_ZorvaEngine_GUIStyle_set_name();
    Register_ZorvaEngine_GUIStyle_get_fixedWidth();
    Register_ZorvaEngine_GUIStyle_set_fixedWidth();
    Register_ZorvaEngine_GUIStyle_get_fixedHeight();
    Register_ZorvaEngine_GUIStyle_set_fixedHeight();
    Register_ZorvaEngine_GUIStyle_get_wordWrap();
    Register_ZorvaEngine_GUIStyle_set_wordWrap();
    Register_ZorvaEngine_GUIStyle_get_imagePosition();
    Register_ZorvaEngine_GUIStyle_set_imagePosition();
    Register_ZorvaEngine_GUIStyle_get_stretchWidth();
    Register_ZorvaEngine_GUIStyle_set_stretchWidth();
    Register_ZorvaEngine_GUIStyle_get_stretchHeight();
    Register_ZorvaEngine_GUIStyle_set_stretchHeight();
    Register_ZorvaEngine_GUIStyle_Internal_Draw_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_Draw2_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_GetLineHeight();
    Register_ZorvaEngine_GUIStyle_get_font();
    Register_ZorvaEngine_GUIStyle_set_alignment();
    Register_ZorvaEngine_GUIStyle_set_clipping();
    Register_ZorvaEngine_GUIStyle_set_fontSize();
    Register_ZorvaEngine_GUIStyle_set_fontStyle();
    Register_ZorvaEngine_GUIStyle_get_contentOffset_Injected();
    Register_ZorvaEngine_GUIStyle_set_contentOffset_Injected();
    Register_ZorvaEngine_GUIStyle_set_Internal_clipOffset_Injected();
    Register_ZorvaEngine_GUIStyle_SetDefaultFont();
    Register_ZorvaEngine_GUIStyle_Internal_DrawCursor_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_DrawWithTextSelection_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_GetCursorPixelPosition_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_GetCursorStringIndex_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_GetSelectedRenderedText_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_CalcSize_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_CalcSizeWithConstraints_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_CalcHeight();
    Register_ZorvaEngine_GUIStyle_Internal_CalcMinMaxWidth_Injected();
    Register_ZorvaEngine_GUIStyle_Internal_GetCursorFlashOffset();
    Register_ZorvaEngine_GUIStyle_SetMouseTooltip_Injected();
}
