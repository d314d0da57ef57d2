/*
 * Finds and holds the single settings asset, hands out the default assets it names, and builds the
 * line-breaking character sets from its two text files. Access goes through s_instance, which
 * get_instance and LoadDefaultSettings fill from the resources while no usable object is held.
 * GetSettings turns an unusable result into a null pointer, and the getters for the default assets
 * pass that null on. get_missingGlyphCodePoint and get_lineBreakRules use get_instance directly
 * and need the settings to exist.
 */
#include "packages/text/assets/RGX_PackageSettings.h"

#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
RGX_PackageSettings* RGX_PackageSettings::s_instance = nullptr;

namespace
{
RGX_PackageSettings* LoadResource()
{
    return Tarvik::As<RGX_PackageSettings>(ZorvaEngine::Resources::Load(
        Tarvik::String::New(RGX_PackageSettings::kResourceName), RGX_PackageSettings::StaticClass()->GetSystemType()));
}

// Asks the engine's conversion to bool instead of comparing the pointer with null, so the engine
// decides whether the object still counts as existing.
bool Held(RGX_PackageSettings* settings)
{
    return ZorvaEngine::Object::op_Implicit(settings);
}
} // namespace

Tarvik::String* RGX_PackageSettings::get_version()
{
    return Tarvik::String::New(kVersion);
}

RGX_PackageSettings* RGX_PackageSettings::get_instance()
{
    // The result is stored even when it is null, which drops a pointer that no longer counts as
    // held. Callers can therefore get null.
    if (!Held(s_instance))
        s_instance = LoadResource();
    return s_instance;
}

RGX_PackageSettings* RGX_PackageSettings::LoadDefaultSettings()
{
    // Unlike in get_instance, a load that yields null leaves s_instance as it was, so the returned
    // pointer may be one that Held rejects.
    if (!Held(s_instance))
        if (RGX_PackageSettings* loaded = LoadResource(); loaded != nullptr)
            s_instance = loaded;
    return s_instance;
}

// For callers that must cope without settings: the result can be tested with a plain null check,
// because a pointer that Held rejects comes back as null.
RGX_PackageSettings* RGX_PackageSettings::GetSettings()
{
    RGX_PackageSettings* settings = get_instance();
    return Held(settings) ? settings : nullptr;
}

// Null means either that there are no settings or that they name no default font asset; the caller
// cannot tell which.
RGX_FontAsset* RGX_PackageSettings::GetFontAsset()
{
    RGX_PackageSettings* settings = GetSettings();
    return settings != nullptr ? settings->defaultFontAsset : nullptr;
}

RGX_SpriteAsset* RGX_PackageSettings::GetSpriteAsset()
{
    RGX_PackageSettings* settings = GetSettings();
    return settings != nullptr ? settings->defaultSpriteAsset : nullptr;
}

ZorvaEngine::Object* RGX_PackageSettings::GetStyleSheet()
{
    RGX_PackageSettings* settings = GetSettings();
    return settings != nullptr ? settings->defaultStyleSheet : nullptr;
}

int32_t RGX_PackageSettings::get_missingGlyphCodePoint()
{
    // Just the value 0 is replaced: a stored 63 comes back as 63, a stored 0 as 9633. Setting 0
    // therefore brings the default back.
    const int32_t code = get_instance()->missingGlyphCodePoint;
    return code == 0 ? 0x25A1 : code;
}

// Works on UTF-16 units, so a code point above U+FFFF gives two entries, one for each surrogate.
// The text "abca" gives the keys 97, 98 and 99. Spaces and line breaks in the file become members
// too.
Tarvik::Dictionary<int32_t, char16_t>* RGX_PackageSettings::BuildCharacterSet(ZorvaEngine::TextAsset* file)
{
    if (file == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    auto* set = Tarvik::New<Tarvik::Dictionary<int32_t, char16_t>>();
    // A file whose text is null gives an empty set, not a null one.
    if (Tarvik::String* text = file->get_text(); text != nullptr)
        for (char16_t unit : text->View())
            if (!set->ContainsKey(int32_t(unit)))
                set->Add(int32_t(unit), unit);
    return set;
}

RGX_LineBreakRules* RGX_PackageSettings::get_lineBreakRules()
{
    RGX_PackageSettings* settings = get_instance();
    // Just the rules object is tested, so a change of the two files afterwards has no effect until
    // LoadLineBreakingRules is called again.
    if (settings->lineBreakRules == nullptr)
        LoadLineBreakingRules();
    return settings->lineBreakRules;
}

void RGX_PackageSettings::LoadLineBreakingRules()
{
    RGX_PackageSettings* settings = GetSettings();
    if (settings == nullptr)
        return;
    // The rules object survives a reload and its two dictionaries are replaced. Code that holds
    // the object sees the new sets; code that holds one of the old dictionaries does not.
    if (settings->lineBreakRules == nullptr)
        settings->lineBreakRules = Tarvik::New<RGX_LineBreakRules>();
    settings->lineBreakRules->leadingCharacters = BuildCharacterSet(settings->leadingCharactersFile);
    settings->lineBreakRules->followingCharacters = BuildCharacterSet(settings->followingCharactersFile);
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_LineBreakRules, kTextImage, "Zorva.Text", "RGX_LineBreakRules")
{
    r.Field("leadingCharacters", &RGX_LineBreakRules::leadingCharacters);
    r.Field("followingCharacters", &RGX_LineBreakRules::followingCharacters);
}

// lineBreakRules is not registered as a field: it is derived at run time from
// leadingCharactersFile and followingCharactersFile, which are.
TARVIK_REGISTER(RGX_PackageSettings, kTextImage, "Zorva.Text", "RGX_PackageSettings")
{
    using S = RGX_PackageSettings;
    r.Field("wordWrapByDefault", &S::wordWrapByDefault);
    r.Field("kerningByDefault", &S::kerningByDefault);
    r.Field("extraPaddingByDefault", &S::extraPaddingByDefault);
    r.Field("tintSpritesByDefault", &S::tintSpritesByDefault);
    r.Field("escapeSequencesByDefault", &S::escapeSequencesByDefault);
    r.Field("raycastTargetByDefault", &S::raycastTargetByDefault);
    r.Field("fetchPairAdjustmentsOnAdd", &S::fetchPairAdjustmentsOnAdd);
    r.Field("missingGlyphCodePoint", &S::missingGlyphCodePoint);
    r.Field("suppressWarnings", &S::suppressWarnings);
    r.Field("defaultFontAsset", &S::defaultFontAsset);
    r.Field("fontAssetFolder", &S::fontAssetFolder);
    r.Field("defaultFontSize", &S::defaultFontSize);
    r.Field("autoSizeMinRatio", &S::autoSizeMinRatio);
    r.Field("autoSizeMaxRatio", &S::autoSizeMaxRatio);
    r.Field("defaultMeshTextSize", &S::defaultMeshTextSize);
    r.Field("defaultCanvasTextSize", &S::defaultCanvasTextSize);
    r.Field("autoSizeContainerByDefault", &S::autoSizeContainerByDefault);
    r.Field("globalFallbackFontAssets", &S::globalFallbackFontAssets);
    r.Field("matchMaterialPresets", &S::matchMaterialPresets);
    r.Field("defaultSpriteAsset", &S::defaultSpriteAsset);
    r.Field("spriteAssetFolder", &S::spriteAssetFolder);
    r.Field("colorGradientFolder", &S::colorGradientFolder);
    r.Field("reservedFlag", &S::reservedFlag);
    r.Field("defaultStyleSheet", &S::defaultStyleSheet);
    r.Field("leadingCharactersFile", &S::leadingCharactersFile);
    r.Field("followingCharactersFile", &S::followingCharactersFile);
    r.StaticField("s_instance", &S::s_instance);
    r.Method("get_version", &S::get_version);
    r.Method("get_instance", &S::get_instance);
    r.Method("LoadDefaultSettings", &S::LoadDefaultSettings);
    r.Method("GetSettings", &S::GetSettings);
    r.Method("GetFontAsset", &S::GetFontAsset);
    r.Method("get_missingGlyphCodePoint", &S::get_missingGlyphCodePoint);
    r.Method("set_missingGlyphCodePoint", &S::set_missingGlyphCodePoint);
    r.Method("get_lineBreakRules", &S::get_lineBreakRules);
    r.Method("LoadLineBreakingRules", &S::LoadLineBreakingRules);
}
