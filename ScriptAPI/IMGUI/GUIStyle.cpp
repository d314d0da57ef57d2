#include "ScriptAPI/IMGUI/GUIStyle.h"

#include "Runtime/Export/IMGUI/GUIStyleBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/IMGUI/Event.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cmath>

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<GUIStyleState_Init_Function> s_StateInit("ZorvaEngine.GUIStyleState::Init()");
Tarvik::InternalCall<GUIStyleState_Cleanup_Function> s_StateCleanup("ZorvaEngine.GUIStyleState::Cleanup()");
Tarvik::InternalCall<GUIStyleState_set_background_Function>
    s_SetBackground("ZorvaEngine.GUIStyleState::set_background(ZorvaEngine.Texture2D)");
Tarvik::InternalCall<GUIStyleState_set_textColor_Injected_Function>
    s_SetTextColor("ZorvaEngine.GUIStyleState::set_textColor_Injected(ZorvaEngine.Color&)");
Tarvik::InternalCall<GUIStyle_Internal_Create_Function> s_Create("ZorvaEngine.GUIStyle::Internal_Create(ZorvaEngine.GUIStyle)");
Tarvik::InternalCall<GUIStyle_Internal_Destroy_Function> s_Destroy("ZorvaEngine.GUIStyle::Internal_Destroy(System.IntPtr)");
Tarvik::InternalCall<GUIStyle_GetStyleStatePtr_Function> s_StatePtr("ZorvaEngine.GUIStyle::GetStyleStatePtr(System.Int32)");
Tarvik::InternalCall<GUIStyle_GetRectOffsetPtr_Function> s_OffsetPtr("ZorvaEngine.GUIStyle::GetRectOffsetPtr(System.Int32)");
Tarvik::InternalCall<GUIStyle_get_name_Function> s_GetName("ZorvaEngine.GUIStyle::get_name()");
Tarvik::InternalCall<GUIStyle_set_name_Function> s_SetName("ZorvaEngine.GUIStyle::set_name(System.String)");
Tarvik::InternalCall<GUIStyle_get_fixedWidth_Function> s_GetFixedWidth("ZorvaEngine.GUIStyle::get_fixedWidth()");
Tarvik::InternalCall<GUIStyle_set_fixedWidth_Function> s_SetFixedWidth("ZorvaEngine.GUIStyle::set_fixedWidth(System.Single)");
Tarvik::InternalCall<GUIStyle_get_fixedHeight_Function> s_GetFixedHeight("ZorvaEngine.GUIStyle::get_fixedHeight()");
Tarvik::InternalCall<GUIStyle_set_fixedHeight_Function>
    s_SetFixedHeight("ZorvaEngine.GUIStyle::set_fixedHeight(System.Single)");
Tarvik::InternalCall<GUIStyle_get_wordWrap_Function> s_GetWordWrap("ZorvaEngine.GUIStyle::get_wordWrap()");
Tarvik::InternalCall<GUIStyle_set_wordWrap_Function> s_SetWordWrap("ZorvaEngine.GUIStyle::set_wordWrap(System.Boolean)");
Tarvik::InternalCall<GUIStyle_get_imagePosition_Function> s_GetImagePosition("ZorvaEngine.GUIStyle::get_imagePosition()");
Tarvik::InternalCall<GUIStyle_set_imagePosition_Function>
    s_SetImagePosition("ZorvaEngine.GUIStyle::set_imagePosition(ZorvaEngine.ImagePosition)");
Tarvik::InternalCall<GUIStyle_get_stretchHeight_Function> s_GetStretchHeight("ZorvaEngine.GUIStyle::get_stretchHeight()");
Tarvik::InternalCall<GUIStyle_set_stretchHeight_Function>
    s_SetStretchHeight("ZorvaEngine.GUIStyle::set_stretchHeight(System.Boolean)");
Tarvik::InternalCall<GUIStyle_Internal_Draw_Injected_Function> s_Draw(
    "ZorvaEngine.GUIStyle::Internal_Draw_Injected(ZorvaEngine.Rect&,ZorvaEngine.GUIContent,System.Boolean,System.Boolean,"
    "System.Boolean,System.Boolean)");
Tarvik::InternalCall<GUIStyle_Internal_Draw2_Injected_Function> s_Draw2(
    "ZorvaEngine.GUIStyle::Internal_Draw2_Injected(ZorvaEngine.Rect&,ZorvaEngine.GUIContent,System.Int32,System.Boolean)");
Tarvik::InternalCall<GUIStyle_Internal_GetLineHeight_Function>
    s_GetLineHeight("ZorvaEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)");

const Rectf& NativeRect(const Rect& rect)
{
    static_assert(sizeof(Rect) == sizeof(Rectf), "the script rect is the engine's");
    return reinterpret_cast<const Rectf&>(rect);
}
} // namespace

GUIStyleState::GUIStyleState()
{
    m_Ptr = s_StateInit();
}

GUIStyleState::GUIStyleState(GUIStyle* sourceStyle, void* source) : m_Ptr(source), m_SourceStyle(sourceStyle) {}

void GUIStyleState::Finalize()
{
    // A view's record belongs to its style.
    if (m_SourceStyle == nullptr && m_Ptr != nullptr)
    {
        s_StateCleanup(ToScriptingObject(this));
        m_Ptr = nullptr;
    }
}

void GUIStyleState::set_background(Texture2D* texture)
{
    s_SetBackground(ToScriptingObject(this), ToScriptingObject(texture));
    m_Background = texture;
}

void GUIStyleState::set_textColor(Color color)
{
    s_SetTextColor(ToScriptingObject(this), reinterpret_cast<const ColorRGBAf*>(&color));
}

GUIStyle::GUIStyle()
{
    m_Ptr = s_Create(ToScriptingObject(this));
}

void GUIStyle::Finalize()
{
    if (m_Ptr != nullptr)
    {
        s_Destroy(static_cast<::GUIStyle*>(m_Ptr));
        m_Ptr = nullptr;
    }
}

GUIStyleState* GUIStyle::StateAt(int index)
{
    if (m_States[index] == nullptr)
        m_States[index] = Tarvik::New<GUIStyleState>(this, static_cast<void*>(s_StatePtr(ToScriptingObject(this), index)));
    return m_States[index];
}

RectOffset* GUIStyle::OffsetAt(int index)
{
    if (m_Offsets[index] == nullptr)
        m_Offsets[index] = Tarvik::New<RectOffset>(static_cast<Tarvik::Object*>(this),
                                                   static_cast<void*>(s_OffsetPtr(ToScriptingObject(this), index)));
    return m_Offsets[index];
}

Tarvik::String* GUIStyle::get_name()
{
    return FromScriptingObject<Tarvik::String>(reinterpret_cast<ScriptingObjectPtr>(s_GetName(ToScriptingObject(this))));
}

void GUIStyle::set_name(Tarvik::String* name)
{
    s_SetName(ToScriptingObject(this), reinterpret_cast<ScriptingStringPtr>(name));
}

float GUIStyle::get_fixedWidth()
{
    return s_GetFixedWidth(ToScriptingObject(this));
}
void GUIStyle::set_fixedWidth(float value)
{
    s_SetFixedWidth(ToScriptingObject(this), value);
}
float GUIStyle::get_fixedHeight()
{
    return s_GetFixedHeight(ToScriptingObject(this));
}
void GUIStyle::set_fixedHeight(float value)
{
    s_SetFixedHeight(ToScriptingObject(this), value);
}
bool GUIStyle::get_wordWrap()
{
    return s_GetWordWrap(ToScriptingObject(this));
}
void GUIStyle::set_wordWrap(bool value)
{
    s_SetWordWrap(ToScriptingObject(this), value);
}
int32_t GUIStyle::get_imagePosition()
{
    return s_GetImagePosition(ToScriptingObject(this));
}
void GUIStyle::set_imagePosition(int32_t value)
{
    s_SetImagePosition(ToScriptingObject(this), value);
}
bool GUIStyle::get_stretchHeight()
{
    return s_GetStretchHeight(ToScriptingObject(this));
}
void GUIStyle::set_stretchHeight(bool value)
{
    s_SetStretchHeight(ToScriptingObject(this), value);
}

float GUIStyle::get_lineHeight()
{
    return std::nearbyint(s_GetLineHeight(static_cast<::GUIStyle*>(m_Ptr)));
}

bool GUIStyle::get_heightFollowsWidth()
{
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != kImageOnly;
}

void GUIStyle::Draw(Rect position, Tarvik::Object* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    s_Draw(ToScriptingObject(this), &NativeRect(position), ToScriptingObject(content), isHover, isActive, on,
           hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Tarvik::Object* content, int32_t controlID, bool on)
{
    if (controlID == -1)
        Draw(position, content, false, false, on, false);
    else
        s_Draw2(ToScriptingObject(this), &NativeRect(position), ToScriptingObject(content), controlID, on);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::GUIStyleState, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUIStyleState")
{
    using ZorvaEngine::GUIStyleState;
    r.Field("m_Ptr", &GUIStyleState::m_Ptr);
    r.Field("m_SourceStyle", &GUIStyleState::m_SourceStyle);
    r.Constructor<>();
    r.Method("get_background", &GUIStyleState::get_background);
    r.Method("set_background", &GUIStyleState::set_background);
    r.Method("set_textColor", &GUIStyleState::set_textColor);
}

TARVIK_REGISTER(ZorvaEngine::GUIStyle, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUIStyle")
{
    using ZorvaEngine::GUIStyle;
    r.Field("m_Ptr", &GUIStyle::m_Ptr);
    r.Constructor<>();
    r.Method("get_name", &GUIStyle::get_name);
    r.Method("set_name", &GUIStyle::set_name);
    r.Method("get_normal", &GUIStyle::get_normal);
    r.Method("get_hover", &GUIStyle::get_hover);
    r.Method("get_active", &GUIStyle::get_active);
    r.Method("get_focused", &GUIStyle::get_focused);
    r.Method("get_onNormal", &GUIStyle::get_onNormal);
    r.Method("get_onHover", &GUIStyle::get_onHover);
    r.Method("get_onActive", &GUIStyle::get_onActive);
    r.Method("get_onFocused", &GUIStyle::get_onFocused);
    r.Method("get_border", &GUIStyle::get_border);
    r.Method("get_margin", &GUIStyle::get_margin);
    r.Method("get_padding", &GUIStyle::get_padding);
    r.Method("get_overflow", &GUIStyle::get_overflow);
    r.Method("get_fixedWidth", &GUIStyle::get_fixedWidth);
    r.Method("set_fixedWidth", &GUIStyle::set_fixedWidth);
    r.Method("get_fixedHeight", &GUIStyle::get_fixedHeight);
    r.Method("set_fixedHeight", &GUIStyle::set_fixedHeight);
    r.Method("get_wordWrap", &GUIStyle::get_wordWrap);
    r.Method("set_wordWrap", &GUIStyle::set_wordWrap);
    r.Method("get_imagePosition", &GUIStyle::get_imagePosition);
    r.Method("set_imagePosition", &GUIStyle::set_imagePosition);
    r.Method("get_stretchHeight", &GUIStyle::get_stretchHeight);
    r.Method("set_stretchHeight", &GUIStyle::set_stretchHeight);
    r.Method("get_lineHeight", &GUIStyle::get_lineHeight);
    r.Method("get_heightFollowsWidth", &GUIStyle::get_heightFollowsWidth);
    r.Method("Draw",
             static_cast<void (GUIStyle::*)(ZorvaEngine::Rect, Tarvik::Object*, bool, bool, bool, bool)>(&GUIStyle::Draw));
    r.Method("Draw", static_cast<void (GUIStyle::*)(ZorvaEngine::Rect, Tarvik::Object*, int32_t, bool)>(&GUIStyle::Draw));
}
