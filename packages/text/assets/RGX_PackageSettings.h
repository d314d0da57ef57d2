#pragma once
// The text package's one settings asset: the defaults new text objects take, the default and global fallback
// font assets, the default sprite asset and style sheet, the resource folders of assets named in markup, and
// the character lists of the line-breaking rules. Loaded from the resources under a fixed name at first use;
// a failed load is retried at every access while none is held.

#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Vector2.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class TextAsset;
}

namespace Zorva::Text
{
class RGX_FontAsset;
class RGX_SpriteAsset;

// Units as int keys mapping to themselves: two sets.
class RGX_LineBreakRules final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_LineBreakRules, Tarvik::Object)

public:
    Tarvik::Dictionary<int32_t, char16_t>* leadingCharacters = nullptr;
    Tarvik::Dictionary<int32_t, char16_t>* followingCharacters = nullptr;
};

class RGX_PackageSettings final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(RGX_PackageSettings, ZorvaEngine::ScriptableObject)

public:
    // The resource path the settings load from.
    static constexpr const char* kResourceName = "Settings/ZorvaText";
    static constexpr const char* kVersion = "1.0.0";

    static Tarvik::String* get_version();
    static RGX_PackageSettings* get_instance();
    static RGX_PackageSettings* LoadDefaultSettings();
    static RGX_PackageSettings* GetSettings();
    static RGX_FontAsset* GetFontAsset();
    static RGX_SpriteAsset* GetSpriteAsset();
    static ZorvaEngine::Object* GetStyleSheet();

    // The field getters assume the settings exist.
    static bool get_fetchPairAdjustmentsOnAdd() { return get_instance()->fetchPairAdjustmentsOnAdd; }
    static bool get_wordWrapByDefault() { return get_instance()->wordWrapByDefault; }
    static RGX_FontAsset* get_defaultFontAsset() { return get_instance()->defaultFontAsset; }
    static Tarvik::List<RGX_FontAsset*>* get_globalFallbackFontAssets()
    {
        return get_instance()->globalFallbackFontAssets;
    }
    static RGX_SpriteAsset* get_defaultSpriteAsset() { return get_instance()->defaultSpriteAsset; }
    static bool get_matchMaterialPresets() { return get_instance()->matchMaterialPresets; }
    // 0 stands for U+25A1.
    static int32_t get_missingGlyphCodePoint();
    static void set_missingGlyphCodePoint(int32_t value) { get_instance()->missingGlyphCodePoint = value; }
    static bool get_reservedFlag() { return get_instance()->reservedFlag; }
    static void set_reservedFlag(bool value) { get_instance()->reservedFlag = value; }
    static RGX_LineBreakRules* get_lineBreakRules();
    static void LoadLineBreakingRules();

    bool wordWrapByDefault = false;
    bool kerningByDefault = false;
    bool extraPaddingByDefault = false;
    bool tintSpritesByDefault = false;
    bool escapeSequencesByDefault = false;
    bool raycastTargetByDefault = true;
    bool fetchPairAdjustmentsOnAdd = true;
    int32_t missingGlyphCodePoint = 0;
    bool suppressWarnings = false;
    RGX_FontAsset* defaultFontAsset = nullptr;
    Tarvik::String* fontAssetFolder = nullptr;
    float defaultFontSize = 0;
    float autoSizeMinRatio = 0;
    float autoSizeMaxRatio = 0;
    ZorvaEngine::Vector2 defaultMeshTextSize{};
    ZorvaEngine::Vector2 defaultCanvasTextSize{};
    bool autoSizeContainerByDefault = false;
    Tarvik::List<RGX_FontAsset*>* globalFallbackFontAssets = nullptr;
    bool matchMaterialPresets = false;
    RGX_SpriteAsset* defaultSpriteAsset = nullptr;
    Tarvik::String* spriteAssetFolder = nullptr;
    Tarvik::String* colorGradientFolder = nullptr;
    // Kept with its accessors; nothing in the package reads it.
    bool reservedFlag = false;
    ZorvaEngine::Object* defaultStyleSheet = nullptr;
    ZorvaEngine::TextAsset* leadingCharactersFile = nullptr;
    ZorvaEngine::TextAsset* followingCharactersFile = nullptr;
    RGX_LineBreakRules* lineBreakRules = nullptr;

    static RGX_PackageSettings* s_instance;
    // Each unit of the text once, in order of first appearance. System.NullReferenceException for no file.
    static Tarvik::Dictionary<int32_t, char16_t>* BuildCharacterSet(ZorvaEngine::TextAsset* file);
};
} // namespace Zorva::Text
