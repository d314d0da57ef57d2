/*
 * Supplies the one setting here that is not a plain stored value, the cursor flash speed, and
 * registers the class with its fields and getters under their script names. The engine is asked
 * only when the stored speed is negative.
 */
#include "ScriptAPI/IMGUI/GUISettings.h"

#include "Runtime/Export/IMGUI/IMGUIBindings.h"
#include "ScriptAPI/IMGUI/Event.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<GUISettings_Internal_GetCursorFlashSpeed_Function>
    s_GetCursorFlashSpeed("ZorvaEngine.GUISettings::Internal_GetCursorFlashSpeed()");
} // namespace

// Zero counts as a stored value, and GUIStyle::CursorColor takes it as a caret that does not
// blink. The default of -1 makes each call ask the engine again, since the answer is not written
// back.
float GUISettings::get_cursorFlashSpeed() const
{
    return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : s_GetCursorFlashSpeed();
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::GUISettings, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUISettings")
{
    using ZorvaEngine::GUISettings;
    // Serialized inside a skin.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_WordOnDoubleClick", &GUISettings::m_WordOnDoubleClick);
    r.Field("m_LineOnTripleClick", &GUISettings::m_LineOnTripleClick);
    r.Field("m_CaretColor", &GUISettings::m_CaretColor);
    r.Field("m_CursorFlashSpeed", &GUISettings::m_CursorFlashSpeed);
    r.Field("m_HighlightColor", &GUISettings::m_HighlightColor);
    r.Constructor<>();
    r.Method("get_wordOnDoubleClick", &GUISettings::get_wordOnDoubleClick);
    r.Method("get_lineOnTripleClick", &GUISettings::get_lineOnTripleClick);
    r.Method("get_caretColor", &GUISettings::get_caretColor);
    r.Method("get_cursorFlashSpeed", &GUISettings::get_cursorFlashSpeed);
    r.Method("get_highlightColor", &GUISettings::get_highlightColor);
}
