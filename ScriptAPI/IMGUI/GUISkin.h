#pragma once
// ZorvaEngine.GUISkin: a script asset bundling twenty built-in control styles, custom styles, a font and the
// text-editing settings, and finding styles by name (letter case ignored). One skin is current while GUI
// code runs; the built-in one is "GameSkin/GameSkin.guiskin" of the built-in resources.

#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/IMGUI/GUISettings.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "ScriptAPI/TextRendering/Font.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class GUISkin final : public ScriptableObject
{
    TARVIK_CLASS(GUISkin, ScriptableObject)

public:
    class SkinChangedHandler;
    static constexpr int kStyleCount = 20;
    // The fixed names of the twenty slots, slot 1 first. The scrollbar parts end in the suffixes the
    // scrollbars look up.
    static const char* const kStyleNames[kStyleCount];
    static constexpr const char* kThumbSuffix = "thumb";
    static constexpr const char* kLeftButtonSuffix = "leftbutton";
    static constexpr const char* kRightButtonSuffix = "rightbutton";
    static constexpr const char* kUpButtonSuffix = "upbutton";
    static constexpr const char* kDownButtonSuffix = "downbutton";

    GUISkin();
    void OnEnable() { RefreshStyles(); }

    Font* get_font() const { return font; }
    void set_font(Font* value);
    // Slot 1 to 20.
    GUIStyle* GetSlot(int slot) const { return *SlotField(const_cast<GUISkin*>(this), slot); }
    void SetSlot(int slot, GUIStyle* style);
    // The field of slot 1 to 20, for code that fills a skin without rebuilding its map.
    GUIStyle** SlotAddress(int slot) { return SlotField(this, slot); }
    GUIStyle* get_buttonStyle() const { return buttonStyle; }
    void set_buttonStyle(GUIStyle* style) { SetSlot(2, style); }
    GUIStyle* get_labelStyle() const { return labelStyle; }
    void set_labelStyle(GUIStyle* style) { SetSlot(4, style); }
    GUIStyle* get_hScrollbarStyle() const { return hScrollbarStyle; }
    void set_hScrollbarStyle(GUIStyle* style) { SetSlot(12, style); }
    GUIStyle* get_vScrollbarStyle() const { return vScrollbarStyle; }
    void set_vScrollbarStyle(GUIStyle* style) { SetSlot(16, style); }
    GUIStyle* get_scrollAreaStyle() const { return scrollAreaStyle; }
    void set_scrollAreaStyle(GUIStyle* style) { SetSlot(20, style); }
    Tarvik::Array<GUIStyle*>* get_customStyles() const { return customStyles; }
    void set_customStyles(Tarvik::Array<GUIStyle*>* styles);
    GUISettings* get_settings() const { return settings; }

    void RefreshStyles();
    void BuildStyleMap();
    // Null when absent.
    GUIStyle* FindStyleByName(Tarvik::String* styleName);
    // Warns and answers missingStyle when absent.
    GUIStyle* StyleByName(Tarvik::String* styleName);
    GUIStyle* StyleByName(const char* styleName) { return StyleByName(Tarvik::String::New(styleName)); }
    void MakeCurrentSkin();

    static GUIStyle* get_missingStyle();
    static GUISkin* get_current() { return current; }

    Font* font = nullptr;
    GUIStyle* slot1Style = nullptr;
    GUIStyle* buttonStyle = nullptr;
    GUIStyle* slot3Style = nullptr;
    GUIStyle* labelStyle = nullptr;
    GUIStyle* slot5Style = nullptr;
    GUIStyle* slot6Style = nullptr;
    GUIStyle* slot7Style = nullptr;
    GUIStyle* slot8Style = nullptr;
    GUIStyle* slot9Style = nullptr;
    GUIStyle* slot10Style = nullptr;
    GUIStyle* slot11Style = nullptr;
    GUIStyle* hScrollbarStyle = nullptr;
    GUIStyle* slot13Style = nullptr;
    GUIStyle* slot14Style = nullptr;
    GUIStyle* slot15Style = nullptr;
    GUIStyle* vScrollbarStyle = nullptr;
    GUIStyle* slot17Style = nullptr;
    GUIStyle* slot18Style = nullptr;
    GUIStyle* slot19Style = nullptr;
    GUIStyle* scrollAreaStyle = nullptr;
    Tarvik::Array<GUIStyle*>* customStyles = nullptr;
    GUISettings* settings = nullptr;
    // Lower-cased name to style; not serialized.
    Tarvik::Dictionary<Tarvik::String*, GUIStyle*>* styleMap = nullptr;

    static GUIStyle* s_MissingStyle;
    static SkinChangedHandler* skinChanged;
    static GUISkin* current;

private:
    static GUIStyle** SlotField(GUISkin* skin, int slot);
};

class GUISkin::SkinChangedHandler final : public Tarvik::Action<>
{
    TARVIK_CLASS(SkinChangedHandler, Tarvik::Action<>)

public:
    SkinChangedHandler() = default;
};
} // namespace ZorvaEngine
