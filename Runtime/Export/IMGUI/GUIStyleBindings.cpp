#include "Runtime/Export/IMGUI/GUIStyleBindings.h"

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
template <class T, class Result = void, class Body> Result WithRecord(ScriptingObjectPtr self_, Body&& body)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            ScriptingReferenceSlot self(self_);
            T* record = CheckedNativeRecord<T>(self, exception);
            if (record == nullptr)
                return Result();
            return body(*record, exception);
        });
}

template <class Result = void, class Body> Result WithStyle(ScriptingObjectPtr self, Body&& body)
{
    return WithRecord<GUIStyle, Result>(self, [&](GUIStyle& style, ScriptingExceptionPtr&) { return body(style); });
}
} // namespace

GUIStyleState* GUIStyleState_CUSTOM_Init()
{
    return ZORVA_NEW(GUIStyleState, kMemEditorGui)();
}

void GUIStyleState_CUSTOM_Cleanup(ScriptingObjectPtr self_)
{
    ScriptingReferenceSlot self(self_);
    if (GUIStyleState* state = static_cast<GUIStyleState*>(self.GetCachedPtr()))
        ZORVA_DELETE(state, kMemEditorGui);
}

void GUIStyleState_CUSTOM_set_background(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    WithRecord<GUIStyleState>(self, [&](GUIStyleState& state, ScriptingExceptionPtr&)
                              { state.m_Background = GetInstanceIDFromScriptingWrapper(texture); });
}

void GUIStyleState_CUSTOM_set_textColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    WithRecord<GUIStyleState>(self, [&](GUIStyleState& state, ScriptingExceptionPtr&) { state.m_TextColor = *color; });
}

GUIStyle* GUIStyle_CUSTOM_Internal_Create(ScriptingObjectPtr)
{
    return ZORVA_NEW(GUIStyle, kMemEditorGui)();
}

void GUIStyle_CUSTOM_Internal_Destroy(GUIStyle* style)
{
    if (style != nullptr)
        ZORVA_DELETE(style, kMemEditorGui);
}

GUIStyleState* GUIStyle_CUSTOM_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    return WithRecord<GUIStyle, GUIStyleState*>(self,
                                                [&](GUIStyle& style, ScriptingExceptionPtr& exception)
                                                {
                                                    GUIStyleState* state = style.GetStyleStatePtr(index);
                                                    if (state == nullptr)
                                                        exception = CreateArgumentException(
                                                            "style state index %d is outside 0 to 7", index);
                                                    return state;
                                                });
}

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

void GUIStyle_CUSTOM_AssignRectOffset(ScriptingObjectPtr self, int32_t index, const RectOffset* offset)
{
    WithRecord<GUIStyle>(self,
                         [&](GUIStyle& style, ScriptingExceptionPtr& exception)
                         {
                             RectOffset* target = style.GetRectOffsetPtr(index);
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
    ScriptingStringArgument name(name_);
    WithStyle(self, [&](GUIStyle& style) { style.m_Name = name.ToUtf8(); });
}

#define ZORVA_GUISTYLE_FIELD(Type, Name, Member)                                                                       \
    Type GUIStyle_CUSTOM_get_##Name(ScriptingObjectPtr self)                                                           \
    {                                                                                                                  \
        return WithStyle<Type>(self, [](GUIStyle& style) { return Type(style.Member); });                              \
    }                                                                                                                  \
    void GUIStyle_CUSTOM_set_##Name(ScriptingObjectPtr self, Type value)                                               \
    {                                                                                                                  \
        WithStyle(self, [&](GUIStyle& style) { style.Member = value; });                                               \
    }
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
    WithStyle(self, [&](GUIStyle& style)
              { style.Draw(GetGUIState(), *rect, GUIContent::FromScript(content), isHover, isActive, on, hasKeyboardFocus); });
}

void GUIStyle_CUSTOM_Internal_Draw2_Injected(ScriptingObjectPtr self, const Rectf* rect, ScriptingObjectPtr content,
                                             int32_t controlID, bool on)
{
    WithStyle(self, [&](GUIStyle& style)
              { style.Draw2(GetGUIState(), *rect, GUIContent::FromScript(content), controlID, on); });
}

float GUIStyle_CUSTOM_Internal_GetLineHeight(GUIStyle* style)
{
    return style != nullptr ? style->GetLineHeight() : 0.0f;
}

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

void RegisterGUIStyleInternalCalls()
{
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
}
