/*
 * Wraps the engine's style records for script code: a GUIStyle holds a native pointer, and its
 * properties, measuring and drawing are passed on through internal calls bound to script
 * signatures. Per-state looks and rect offsets are reached through view objects that are created
 * on first use and cached in the style. Values cross the boundary either by reinterpreting script
 * structs as engine structs or by copying vectors. The text-drawing methods also need the active
 * skin, whose settings give the caret and highlight colours, and the current event and focus state
 * from GUIUtility.
 */
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include "Runtime/Export/IMGUI/GUIStyleBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUISettings.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/TextRendering/Font.h"

#include "Tarvik/Exception.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <string>

namespace ZorvaEngine
{
namespace
{
// Each handle pairs a function type with the full script signature of the engine function it
// calls, so the text and the type have to be changed together. An ampersand in a signature marks a
// struct passed by reference.
Tarvik::InternalCall<GUIStyleState_Init_Function> s_StateInit("ZorvaEngine.GUIStyleState::Init()");
Tarvik::InternalCall<GUIStyleState_Cleanup_Function> s_StateCleanup("ZorvaEngine.GUIStyleState::Cleanup()");
Tarvik::InternalCall<GUIStyleState_set_background_Function>
    s_SetBackground("ZorvaEngine.GUIStyleState::set_background(ZorvaEngine.Texture2D)");
Tarvik::InternalCall<GUIStyleState_set_textColor_Injected_Function>
    s_SetTextColor("ZorvaEngine.GUIStyleState::set_textColor_Injected(ZorvaEngine.Color&)");
Tarvik::InternalCall<GUIStyle_Internal_Create_Function> s_Create("ZorvaEngine.GUIStyle::Internal_Create(ZorvaEngine.GUIStyle)");
// This call and Internal_GetLineHeight take the native pointer itself (System.IntPtr), so their
// callers pass m_Ptr instead of the script object.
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
Tarvik::InternalCall<GUIStyle_get_stretchWidth_Function> s_GetStretchWidth("ZorvaEngine.GUIStyle::get_stretchWidth()");
Tarvik::InternalCall<GUIStyle_set_stretchWidth_Function>
    s_SetStretchWidth("ZorvaEngine.GUIStyle::set_stretchWidth(System.Boolean)");
Tarvik::InternalCall<GUIStyle_get_stretchHeight_Function> s_GetStretchHeight("ZorvaEngine.GUIStyle::get_stretchHeight()");
Tarvik::InternalCall<GUIStyle_set_stretchHeight_Function>
    s_SetStretchHeight("ZorvaEngine.GUIStyle::set_stretchHeight(System.Boolean)");
// Internal_Draw takes the four look flags from the caller, while Internal_Draw2 takes a control ID
// and the on flag. The seven-argument Draw chooses between them.
Tarvik::InternalCall<GUIStyle_Internal_Draw_Injected_Function> s_Draw(
    "ZorvaEngine.GUIStyle::Internal_Draw_Injected(ZorvaEngine.Rect&,ZorvaEngine.GUIContent,System.Boolean,System.Boolean,"
    "System.Boolean,System.Boolean)");
Tarvik::InternalCall<GUIStyle_Internal_Draw2_Injected_Function> s_Draw2(
    "ZorvaEngine.GUIStyle::Internal_Draw2_Injected(ZorvaEngine.Rect&,ZorvaEngine.GUIContent,System.Int32,System.Boolean)");
Tarvik::InternalCall<GUIStyle_Internal_GetLineHeight_Function>
    s_GetLineHeight("ZorvaEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)");

Tarvik::InternalCall<GUIStyle_AssignRectOffset_Function>
    s_AssignOffset("ZorvaEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)");
Tarvik::InternalCall<GUIStyle_get_font_Function> s_GetFont("ZorvaEngine.GUIStyle::get_font()");
Tarvik::InternalCall<GUIStyle_set_alignment_Function> s_SetAlignment("ZorvaEngine.GUIStyle::set_alignment(ZorvaEngine.TextAnchor)");
Tarvik::InternalCall<GUIStyle_set_clipping_Function> s_SetClipping("ZorvaEngine.GUIStyle::set_clipping(ZorvaEngine.TextClipping)");
Tarvik::InternalCall<GUIStyle_set_fontSize_Function> s_SetFontSize("ZorvaEngine.GUIStyle::set_fontSize(System.Int32)");
Tarvik::InternalCall<GUIStyle_set_fontStyle_Function> s_SetFontStyle("ZorvaEngine.GUIStyle::set_fontStyle(ZorvaEngine.FontStyle)");
// Vector results come back through a reference argument, so the getters built on such calls
// declare a local and convert it afterwards.
Tarvik::InternalCall<GUIStyle_get_contentOffset_Injected_Function>
    s_GetContentOffset("ZorvaEngine.GUIStyle::get_contentOffset_Injected(ZorvaEngine.Vector2&)");
Tarvik::InternalCall<GUIStyle_set_contentOffset_Injected_Function>
    s_SetContentOffset("ZorvaEngine.GUIStyle::set_contentOffset_Injected(ZorvaEngine.Vector2&)");
Tarvik::InternalCall<GUIStyle_set_Internal_clipOffset_Injected_Function>
    s_SetClipOffset("ZorvaEngine.GUIStyle::set_Internal_clipOffset_Injected(ZorvaEngine.Vector2&)");
Tarvik::InternalCall<GUIStyle_SetDefaultFont_Function> s_SetDefaultFont("ZorvaEngine.GUIStyle::SetDefaultFont(ZorvaEngine.Font)");
Tarvik::InternalCall<GUIStyle_Internal_DrawCursor_Injected_Function> s_DrawCursor(
    "ZorvaEngine.GUIStyle::Internal_DrawCursor_Injected(ZorvaEngine.Rect&,ZorvaEngine.GUIContent,System.Int32,"
    "ZorvaEngine.Color&)");
// The five booleans are hover, active, on, keyboard focus and selection drawn as composition, in
// that order. The two colours are the caret and then the highlight; as both have the same type,
// the compiler would not notice a swap.
Tarvik::InternalCall<GUIStyle_Internal_DrawWithTextSelection_Injected_Function> s_DrawWithSelection(
    "ZorvaEngine.GUIStyle::Internal_DrawWithTextSelection_Injected(ZorvaEngine.Rect&,ZorvaEngine.GUIContent,"
    "System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Int32,System.Int32,"
    "ZorvaEngine.Color&,ZorvaEngine.Color&)");
Tarvik::InternalCall<GUIStyle_Internal_GetCursorPixelPosition_Injected_Function> s_CursorPixelPosition(
    "ZorvaEngine.GUIStyle::Internal_GetCursorPixelPosition_Injected(ZorvaEngine.Rect&,ZorvaEngine.GUIContent,"
    "System.Int32,ZorvaEngine.Vector2&)");
Tarvik::InternalCall<GUIStyle_Internal_GetCursorStringIndex_Injected_Function> s_CursorStringIndex(
    "ZorvaEngine.GUIStyle::Internal_GetCursorStringIndex_Injected(ZorvaEngine.Rect&,ZorvaEngine.GUIContent,"
    "ZorvaEngine.Vector2&)");
Tarvik::InternalCall<GUIStyle_Internal_GetSelectedRenderedText_Injected_Function> s_SelectedText(
    "ZorvaEngine.GUIStyle::Internal_GetSelectedRenderedText_Injected(ZorvaEngine.Rect&,ZorvaEngine.GUIContent,"
    "System.Int32,System.Int32)");
Tarvik::InternalCall<GUIStyle_Internal_CalcSize_Injected_Function>
    s_CalcSize("ZorvaEngine.GUIStyle::Internal_CalcSize_Injected(ZorvaEngine.GUIContent,ZorvaEngine.Vector2&)");
Tarvik::InternalCall<GUIStyle_Internal_CalcSizeWithConstraints_Injected_Function> s_CalcSizeWithConstraints(
    "ZorvaEngine.GUIStyle::Internal_CalcSizeWithConstraints_Injected(ZorvaEngine.GUIContent,ZorvaEngine.Vector2&,"
    "ZorvaEngine.Vector2&)");
Tarvik::InternalCall<GUIStyle_Internal_CalcHeight_Function>
    s_CalcHeight("ZorvaEngine.GUIStyle::Internal_CalcHeight(ZorvaEngine.GUIContent,System.Single)");
Tarvik::InternalCall<GUIStyle_Internal_CalcMinMaxWidth_Injected_Function> s_CalcMinMaxWidth(
    "ZorvaEngine.GUIStyle::Internal_CalcMinMaxWidth_Injected(ZorvaEngine.GUIContent,ZorvaEngine.Vector2&)");
Tarvik::InternalCall<GUIStyle_Internal_GetCursorFlashOffset_Function>
    s_CursorFlashOffset("ZorvaEngine.GUIStyle::Internal_GetCursorFlashOffset()");
// This signature has no style in it: the tooltip call is static, like the default font and flash
// offset calls.
Tarvik::InternalCall<GUIStyle_SetMouseTooltip_Injected_Function>
    s_SetMouseTooltip("ZorvaEngine.GUIStyle::SetMouseTooltip_Injected(System.String,ZorvaEngine.Rect&)");

// Returns a view of the argument, not a copy, so it must not outlive the rect it was given. The
// callers use it within a single engine call.
const Rectf& NativeRect(const Rect& rect)
{
    // Only the size is checked at compile time. The order and types of the fields must agree as
    // well, because the memory is read in place.
    static_assert(sizeof(Rect) == sizeof(Rectf), "the script rect is the engine's");
    return reinterpret_cast<const Rectf&>(rect);
}

// Color and ColorRGBAf must share one layout, since the pointer reads the caller's colour in
// place. The colour has to stay alive until the engine call returns.
const ColorRGBAf* NativeColor(const Color& color)
{
    return reinterpret_cast<const ColorRGBAf*>(&color);
}

// Vectors are copied field by field, so unlike rects and colours they do not depend on matching
// layouts.
Vector2 FromNative(const Vector2f& value)
{
    return Vector2(value.x, value.y);
}

// Changes the pointer type only: no text is converted, and null stays null.
ScriptingStringPtr NativeString(Tarvik::String* text)
{
    return reinterpret_cast<ScriptingStringPtr>(text);
}

// The text-editing settings of the skin GUI code runs with.
GUISettings* ActiveSettings()
{
    // Callers use the settings straight away, so a missing skin raises here instead of handing
    // back null.
    GUISkin* skin = GUI::get_activeSkin();
    if (skin == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return skin->get_settings();
}
} // namespace

bool GUIStyle::drawKeyboardFocus = true;
GUIStyle* GUIStyle::s_Empty = nullptr;
// CursorColor reads the clock through this pointer, so the time source can be replaced without
// touching the blink logic.
float (*GUIStyle::s_Realtime)() = &Time::get_realtimeSinceStartup;

// A state made this way has no source style and owns the record it gets from the engine, so
// Finalize has to release it.
GUIStyleState::GUIStyleState()
{
    m_Ptr = s_StateInit();
}

// Makes a view of a record inside sourceStyle. The non-null m_SourceStyle is what stops Finalize
// from releasing that record.
GUIStyleState::GUIStyleState(GUIStyle* sourceStyle, void* source) : m_Ptr(source), m_SourceStyle(sourceStyle) {}

void GUIStyleState::Finalize()
{
    // A view's record belongs to its style.
    if (m_SourceStyle == nullptr && m_Ptr != nullptr)
    {
        // The cleanup call is given the object and not the pointer, so m_Ptr is cleared only
        // afterwards. Once it is null, a second Finalize does nothing.
        s_StateCleanup(ToScriptingObject(this));
        m_Ptr = nullptr;
    }
}

void GUIStyleState::set_background(Texture2D* texture)
{
    s_SetBackground(ToScriptingObject(this), ToScriptingObject(texture));
    // The texture is also kept on the script side. StateAt hands out the same view each time, so
    // the stored reference is still there on the next access.
    m_Background = texture;
}

void GUIStyleState::set_textColor(Color color)
{
    s_SetTextColor(ToScriptingObject(this), reinterpret_cast<const ColorRGBAf*>(&color));
}

// Each new style gets its own engine record, which Finalize gives back.
GUIStyle::GUIStyle()
{
    m_Ptr = s_Create(ToScriptingObject(this));
}

void GUIStyle::Finalize()
{
    if (m_Ptr != nullptr)
    {
        // The leading :: selects the engine's GUIStyle type; inside this namespace the plain name
        // means the script class. Clearing m_Ptr afterwards prevents a second release.
        s_Destroy(static_cast<::GUIStyle*>(m_Ptr));
        m_Ptr = nullptr;
    }
}

// The first request for an index wraps the engine's state record in a view, and later requests
// return that same object. The index is used directly on m_States and is also the state number
// given to the engine, so the two numberings must agree.
GUIStyleState* GUIStyle::StateAt(int index)
{
    if (m_States[index] == nullptr)
        m_States[index] = Tarvik::New<GUIStyleState>(this, static_cast<void*>(s_StatePtr(ToScriptingObject(this), index)));
    return m_States[index];
}

RectOffset* GUIStyle::OffsetAt(int index)
{
    // Offsets are cached in the same way as states. Passing this style as the owner marks the
    // RectOffset as a view of the style's data.
    if (m_Offsets[index] == nullptr)
        m_Offsets[index] = Tarvik::New<RectOffset>(static_cast<Tarvik::Object*>(this),
                                                   static_cast<void*>(s_OffsetPtr(ToScriptingObject(this), index)));
    return m_Offsets[index];
}

// The name lives in the engine record and is fetched on each call. Callers such as ToString and
// GUISkin::StyleByName check for null before using a name.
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
// Image position crosses as a plain int; get_heightFollowsWidth compares it with kImageOnly.
int32_t GUIStyle::get_imagePosition()
{
    return s_GetImagePosition(ToScriptingObject(this));
}
void GUIStyle::set_imagePosition(int32_t value)
{
    s_SetImagePosition(ToScriptingObject(this), value);
}
bool GUIStyle::get_stretchWidth()
{
    return s_GetStretchWidth(ToScriptingObject(this));
}
void GUIStyle::set_stretchWidth(bool value)
{
    s_SetStretchWidth(ToScriptingObject(this), value);
}
bool GUIStyle::get_stretchHeight()
{
    return s_GetStretchHeight(ToScriptingObject(this));
}
// GUISkin turns this on for its shared placeholder style.
void GUIStyle::set_stretchHeight(bool value)
{
    s_SetStretchHeight(ToScriptingObject(this), value);
}

// Rounds the engine's height to a whole number. In the default rounding mode halves go to the even
// neighbour, so 12.5 gives 12 and 13.5 gives 14.
float GUIStyle::get_lineHeight()
{
    return std::nearbyint(s_GetLineHeight(static_cast<::GUIStyle*>(m_Ptr)));
}

bool GUIStyle::get_heightFollowsWidth()
{
    // A fixed height of exactly 0 means that none is set. Height depends on width only when text
    // can wrap, so a style showing just the image, or one without word wrap, answers false.
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != kImageOnly;
}

// The look comes entirely from the four flags; no control ID is involved.
void GUIStyle::Draw(Rect position, Tarvik::Object* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    s_Draw(ToScriptingObject(this), &NativeRect(position), ToScriptingObject(content), isHover, isActive, on,
           hasKeyboardFocus);
}

// Draws with hover, active and focus off. Those flags matter only for control ID -1, because any
// other ID takes the engine path that does not receive them.
void GUIStyle::Draw(Rect position, Tarvik::Object* content, int32_t controlID, bool on)
{
    Draw(position, content, controlID, false, false, on, false);
}

void GUIStyle::Draw(Rect position, Tarvik::Object* content, int32_t controlID)
{
    Draw(position, content, controlID, false, false, false, false);
}

// The parameters here are on and then hover, while the overload being called expects hover,
// active, on and focus, so the two swap places in the call. Focus is worked out by comparing the
// ID with the control that has the keyboard.
void GUIStyle::Draw(Rect position, Tarvik::Object* content, int32_t controlID, bool on, bool hover)
{
    Draw(position, content, controlID, hover, false, on, controlID == GUIUtility::get_keyboardControl());
}

void GUIStyle::Draw(Rect position, Tarvik::Object* content, int32_t controlID, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    // ID -1 stands for no control, so the caller's flags decide the look. For any other ID the
    // engine gets the ID and on, and the hover, active and focus arguments are not passed.
    if (controlID == -1)
        Draw(position, content, isHover, isActive, on, hasKeyboardFocus);
    else
        s_Draw2(ToScriptingObject(this), &NativeRect(position), ToScriptingObject(content), controlID, on);
}

// Creates the style on first use and shares it from then on, so a change made through the result
// shows up for all its users.
GUIStyle* GUIStyle::get_Empty()
{
    if (s_Empty == nullptr)
        s_Empty = Tarvik::New<GUIStyle>();
    return s_Empty;
}

void GUIStyle::AssignOffset(int index, RectOffset* offset)
{
    // The check comes before offset is dereferenced to reach its native pointer.
    if (offset == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The cached entry in m_Offsets is not replaced, so OffsetAt goes on returning its earlier
    // view object and not the one assigned here.
    s_AssignOffset(ToScriptingObject(this), index, static_cast<const ::RectOffset*>(offset->m_OffsetPtr));
}

Font* GUIStyle::get_font()
{
    return FromScriptingObject<Font>(s_GetFont(ToScriptingObject(this)));
}
// Alignment, clipping and font style are engine enums passed as plain ints, without a range check
// on this side.
void GUIStyle::set_alignment(int32_t value)
{
    s_SetAlignment(ToScriptingObject(this), value);
}
void GUIStyle::set_clipping(int32_t value)
{
    s_SetClipping(ToScriptingObject(this), value);
}
Vector2 GUIStyle::get_contentOffset()
{
    // The engine fills this local through its address, and the result is copied into a script
    // vector.
    Vector2f value;
    s_GetContentOffset(ToScriptingObject(this), &value);
    return FromNative(value);
}
void GUIStyle::set_contentOffset(Vector2 value)
{
    // The value is copied into an engine vector because the call takes an address, which has to
    // stay valid only for its duration.
    const Vector2f native(value.x, value.y);
    s_SetContentOffset(ToScriptingObject(this), &native);
}
void GUIStyle::set_fontSize(int32_t value)
{
    s_SetFontSize(ToScriptingObject(this), value);
}
void GUIStyle::set_fontStyle(int32_t value)
{
    s_SetFontStyle(ToScriptingObject(this), value);
}
void GUIStyle::set_Internal_clipOffset(Vector2 value)
{
    const Vector2f native(value.x, value.y);
    s_SetClipOffset(ToScriptingObject(this), &native);
}

// Returns the caret colour during the first half of each flash period and a fully transparent
// colour during the second half. The caret is thus still drawn while hidden, but cannot be seen.
Color GUIStyle::CursorColor(GUISettings* settings)
{
    Color color(0, 0, 0, 0);
    // May come from the engine when the skin stores a negative speed, so it is read once and used
    // for the whole calculation.
    const float speed = settings->get_cursorFlashSpeed();
    // Folds the time since the flash offset into one period. With speed 1, time 10.7 and offset
    // 9.5, the 1.2 elapsed leaves 0.2, so the caret shows; at time 10.3 the phase is 0.8 and it is
    // hidden.
    const float phase = std::fmod(s_Realtime() - get_cursorFlashOffset(), speed);
    // Speed 0 must be tested by itself: fmod by zero yields NaN, and a comparison with NaN is
    // false, which would hide the caret for good.
    if (speed == 0.0f || phase / speed < 0.5f)
        color = settings->get_caretColor();
    return color;
}

void GUIStyle::DrawCursor(Rect position, Tarvik::Object* content, int32_t, int32_t character)
{
    Event* current = Event::get_current();
    // The caret is painted only during Repaint. Returning early also means that other events, or
    // calls with no event at all, do not need an active skin.
    if (current == nullptr || current->get_type() != EventType::Repaint)
        return;
    const Color color = CursorColor(ActiveSettings());
    s_DrawCursor(ToScriptingObject(this), &NativeRect(position), ToScriptingObject(content), character,
                 NativeColor(color));
}

// Unlike DrawCursor this has no event check of its own, so an active skin is needed whenever it is
// called. The caller supplies the highlight colour, while the caret colour comes from the active
// skin.
void GUIStyle::DrawWithTextSelection(Rect position, Tarvik::Object* content, bool isActive, bool hasKeyboardFocus,
                                     int32_t first, int32_t last, bool drawSelectionAsComposition,
                                     Color highlightColor)
{
    const Color cursor = CursorColor(ActiveSettings());
    Event* current = Event::get_current();
    // Without a current event there is no mouse position, so the text is drawn as not hovered.
    const bool isHover = current != nullptr && position.Contains(current->get_mousePosition());
    // The fixed false is the on flag, so selectable text is always drawn in its off look.
    s_DrawWithSelection(ToScriptingObject(this), &NativeRect(position), ToScriptingObject(content), isHover, isActive,
                        false, hasKeyboardFocus, drawSelectionAsComposition, first, last, NativeColor(cursor),
                        NativeColor(highlightColor));
}

// Derives the flags from global control state: active means this control is the hot one, and focus
// means it has the keyboard. The highlight colour is taken from the active skin.
void GUIStyle::DrawWithTextSelection(Rect position, Tarvik::Object* content, int32_t controlID, int32_t first,
                                     int32_t last, bool drawSelectionAsComposition)
{
    const bool isActive = controlID == GUIUtility::get_hotControl();
    // Turning drawKeyboardFocus off hides the focused look for text drawn here without moving the
    // keyboard focus itself.
    const bool hasKeyboardFocus = controlID == GUIUtility::get_keyboardControl() && drawKeyboardFocus;
    DrawWithTextSelection(position, content, isActive, hasKeyboardFocus, first, last, drawSelectionAsComposition,
                          ActiveSettings()->get_highlightColor());
}

// Turns a character index into a point; GetCursorStringIndex goes the other way. Both need the
// same position and content for their answers to match, since the text layout depends on them.
Vector2 GUIStyle::GetCursorPixelPosition(Rect position, Tarvik::Object* content, int32_t cursorStringIndex)
{
    Vector2f result;
    s_CursorPixelPosition(ToScriptingObject(this), &NativeRect(position), ToScriptingObject(content), cursorStringIndex,
                          &result);
    return FromNative(result);
}

int32_t GUIStyle::GetCursorStringIndex(Rect position, Tarvik::Object* content, Vector2 cursorPixelPosition)
{
    // The point is handed over as an engine vector by address, and the index comes back as the
    // plain return value.
    const Vector2f point(cursorPixelPosition.x, cursorPixelPosition.y);
    return s_CursorStringIndex(ToScriptingObject(this), &NativeRect(position), ToScriptingObject(content), &point);
}

// The engine returns an untyped string handle, so it is cast to an object handle before being
// converted to the script string type.
Tarvik::String* GUIStyle::GetSelectedRenderedText(Rect position, Tarvik::Object* content, int32_t first, int32_t last)
{
    return FromScriptingObject<Tarvik::String>(reinterpret_cast<ScriptingObjectPtr>(
        s_SelectedText(ToScriptingObject(this), &NativeRect(position), ToScriptingObject(content), first, last)));
}

Vector2 GUIStyle::CalcSize(Tarvik::Object* content)
{
    Vector2f result;
    s_CalcSize(ToScriptingObject(this), ToScriptingObject(content), &result);
    return FromNative(result);
}

Vector2 GUIStyle::CalcSizeWithConstraints(Tarvik::Object* content, Vector2 constraints)
{
    // The limits go in by address and the size comes back through a second vector, so the order of
    // these two pointers matters.
    const Vector2f maximum(constraints.x, constraints.y);
    Vector2f result;
    s_CalcSizeWithConstraints(ToScriptingObject(this), ToScriptingObject(content), &maximum, &result);
    return FromNative(result);
}

// The height is measured for the given width, which matters most for styles where
// get_heightFollowsWidth is true.
float GUIStyle::CalcHeight(Tarvik::Object* content, float width)
{
    return s_CalcHeight(ToScriptingObject(this), ToScriptingObject(content), width);
}

void GUIStyle::CalcMinMaxWidth(Tarvik::Object* content, float& minWidth, float& maxWidth)
{
    Vector2f result;
    s_CalcMinMaxWidth(ToScriptingObject(this), ToScriptingObject(content), &result);
    // The engine packs both widths into one vector: x is the minimum and y the maximum. Both
    // output arguments are overwritten.
    minWidth = result.x;
    maxWidth = result.y;
}

Tarvik::String* GUIStyle::ToString()
{
    // The name is fetched once, and a null name prints as an empty one: GUIStyle ''.
    Tarvik::String* name = get_name();
    return Tarvik::String::New("GUIStyle '" + (name != nullptr ? name->ToUtf8() : std::string()) + "'");
}

// Static, so the tooltip is tied to the given rect and not to a style.
void GUIStyle::SetMouseTooltip(Tarvik::String* tooltip, Rect screenRect)
{
    s_SetMouseTooltip(NativeString(tooltip), &NativeRect(screenRect));
}

float GUIStyle::get_cursorFlashOffset()
{
    return s_CursorFlashOffset();
}

// Sets a font shared by the whole GUI and not stored in a style. GUISkin calls it when a skin
// becomes current or when the current skin's font changes.
void GUIStyle::SetDefaultFont(Font* font)
{
    s_SetDefaultFont(ToScriptingObject(font));
}
} // namespace ZorvaEngine

// The pointer and the source style are registered as fields next to the accessors. Only the
// constructor without arguments is exposed, so views are created from C++ through StateAt.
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

// Names given here are what script code sees, so they must stay the same even if a C++ member is
// renamed.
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
    r.Method("get_stretchWidth", &GUIStyle::get_stretchWidth);
    r.Method("set_stretchWidth", &GUIStyle::set_stretchWidth);
    r.Method("get_stretchHeight", &GUIStyle::get_stretchHeight);
    r.Method("set_stretchHeight", &GUIStyle::set_stretchHeight);
    r.Method("get_lineHeight", &GUIStyle::get_lineHeight);
    r.Method("get_heightFollowsWidth", &GUIStyle::get_heightFollowsWidth);
    // Draw is overloaded, so each cast names one exact signature; a bare &GUIStyle::Draw would be
    // ambiguous. All five overloads share one script name and are told apart by their parameters.
    r.Method("Draw",
             static_cast<void (GUIStyle::*)(ZorvaEngine::Rect, Tarvik::Object*, bool, bool, bool, bool)>(&GUIStyle::Draw));
    r.Method("Draw", static_cast<void (GUIStyle::*)(ZorvaEngine::Rect, Tarvik::Object*, int32_t, bool)>(&GUIStyle::Draw));
    r.Method("Draw", static_cast<void (GUIStyle::*)(ZorvaEngine::Rect, Tarvik::Object*, int32_t)>(&GUIStyle::Draw));
    r.Method("Draw",
             static_cast<void (GUIStyle::*)(ZorvaEngine::Rect, Tarvik::Object*, int32_t, bool, bool)>(&GUIStyle::Draw));
    r.Method("Draw", static_cast<void (GUIStyle::*)(ZorvaEngine::Rect, Tarvik::Object*, int32_t, bool, bool, bool, bool)>(
                         &GUIStyle::Draw));
    r.StaticField("drawKeyboardFocus", &GUIStyle::drawKeyboardFocus);
    r.Method("get_Empty", &GUIStyle::get_Empty);
    r.Method("get_baseState", &GUIStyle::get_baseState);
    r.Method("get_state2", &GUIStyle::get_state2);
    r.Method("set_border", &GUIStyle::set_border);
    r.Method("set_margin", &GUIStyle::set_margin);
    r.Method("set_padding", &GUIStyle::set_padding);
    r.Method("get_font", &GUIStyle::get_font);
    r.Method("set_alignment", &GUIStyle::set_alignment);
    r.Method("set_clipping", &GUIStyle::set_clipping);
    r.Method("get_contentOffset", &GUIStyle::get_contentOffset);
    r.Method("set_contentOffset", &GUIStyle::set_contentOffset);
    r.Method("set_fontSize", &GUIStyle::set_fontSize);
    r.Method("set_fontStyle", &GUIStyle::set_fontStyle);
    r.Method("set_Internal_clipOffset", &GUIStyle::set_Internal_clipOffset);
    r.Method("DrawCursor", &GUIStyle::DrawCursor);
    // The three overloads differ after the content argument: the first takes ready-made flags and
    // a highlight colour, and the other two take a control ID with or without the composition
    // flag.
    r.Method("DrawWithTextSelection", static_cast<void (GUIStyle::*)(ZorvaEngine::Rect, Tarvik::Object*, bool, bool,
                                                                    int32_t, int32_t, bool, ZorvaEngine::Color)>(
                                          &GUIStyle::DrawWithTextSelection));
    r.Method("DrawWithTextSelection",
             static_cast<void (GUIStyle::*)(ZorvaEngine::Rect, Tarvik::Object*, int32_t, int32_t, int32_t, bool)>(
                 &GUIStyle::DrawWithTextSelection));
    r.Method("DrawWithTextSelection",
             static_cast<void (GUIStyle::*)(ZorvaEngine::Rect, Tarvik::Object*, int32_t, int32_t, int32_t)>(
                 &GUIStyle::DrawWithTextSelection));
    r.Method("GetCursorPixelPosition", &GUIStyle::GetCursorPixelPosition);
    r.Method("GetCursorStringIndex", &GUIStyle::GetCursorStringIndex);
    r.Method("GetSelectedRenderedText", &GUIStyle::GetSelectedRenderedText);
    r.Method("CalcSize", &GUIStyle::CalcSize);
    r.Method("CalcSizeWithConstraints", &GUIStyle::CalcSizeWithConstraints);
    r.Method("CalcHeight", &GUIStyle::CalcHeight);
    r.Method("CalcMinMaxWidth", &GUIStyle::CalcMinMaxWidth);
    r.Method("SetMouseTooltip", &GUIStyle::SetMouseTooltip);
    r.Method("get_cursorFlashOffset", &GUIStyle::get_cursorFlashOffset);
    r.Method("SetDefaultFont", &GUIStyle::SetDefaultFont);
}
