// Preparing a text object before its first layout: the package settings' defaults for a new object, the
// underline and ellipsis characters of its primary font asset, and the typeface a font weight selects.

#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_FontAssetSearch.h"
#include "packages/text/assets/RGX_PackageSettings.h"

#include "Tarvik/Exception.h"

#include <cstdio>
#include <string>

namespace Zorva::Text
{
namespace
{
// The 3D mesh text takes the mesh default size; every other type, derived ones too, the canvas default.
constexpr const char* kMeshTextFullName = "Zorva.Text.RGX_MeshText";
constexpr int32_t kItalicBit = 2;

std::string DefaultsAssetName(RGX_FontAsset* asset)
{
    Tarvik::String* name = asset->get_name();
    return name != nullptr ? name->ToUtf8() : std::string();
}
} // namespace

void RGX_TextBase::ApplySettingsDefaults()
{
    if (m_text != nullptr && !m_isWaitingOnResourceLoad)
        return;
    RGX_PackageSettings* settings = RGX_PackageSettings::GetSettings();
    if (settings == nullptr)
        return;
    if (settings->autoSizeContainerByDefault)
        set_autoSizeTextContainer(true);
    else if (ZorvaEngine::RectTransform* rect = get_rectTransform(); ZorvaEngine::Object::op_Implicit(rect))
        rect->set_sizeDelta(GetClass()->FullName() == kMeshTextFullName ? settings->defaultMeshTextSize
                                                                        : settings->defaultCanvasTextSize);
    m_wrapWords = settings->wordWrapByDefault;
    m_useKerning = settings->kerningByDefault;
    m_enableExtraPadding = settings->extraPaddingByDefault;
    m_tintAllSprites = settings->tintSpritesByDefault;
    m_parseCtrlCharacters = settings->escapeSequencesByDefault;
    const float size = settings->defaultFontSize;
    m_fontSize = size;
    m_fontSizeBase = size;
    m_autoSizeMinimum = size * settings->autoSizeMinRatio;
    m_autoSizeMaximum = size * settings->autoSizeMaxRatio;
    m_isWaitingOnResourceLoad = false;
    set_raycastTarget(settings->raycastTargetByDefault);
}

void RGX_TextBase::LoadSpecialCharacters(RGX_FontAsset* asset)
{
    struct Special
    {
        uint32_t code;
        RGX_FontCharacter*& field;
        const char* warning;
    };
    const Special specials[] = {
        {0x5F, m_underlineCharacter,
         "The font asset %s has no underline character (U+005F): underlines and highlights of this text are not "
         "drawn."},
        {0x2026, m_ellipsisCharacter, "The font asset %s has no ellipsis character (U+2026)."},
    };
    // Nothing to look in; the missing font asset is reported where the text is measured.
    if (!ZorvaEngine::Object::op_Implicit(asset))
    {
        m_underlineCharacter = nullptr;
        m_ellipsisCharacter = nullptr;
        return;
    }
    for (const Special& special : specials)
    {
        RGX_FontCharacter* character = nullptr;
        if (auto* lookup = asset->get_characterLookup(); lookup != nullptr)
            lookup->TryGetValue(special.code, character);
        if (character == nullptr)
        {
            bool alternate = false;
            RGX_FontAsset* found = nullptr;
            character = RGX_FontAssetSearch::FindCharacter(special.code, asset, false, m_activeFontStyle,
                                                           m_activeFontWeight, alternate, found);
        }
        special.field = character;
        RGX_PackageSettings* settings = RGX_PackageSettings::GetSettings();
        if (character == nullptr && settings != nullptr && !settings->suppressWarnings)
        {
            char line[256];
            std::snprintf(line, sizeof line, special.warning, DefaultsAssetName(asset).c_str());
            ZorvaEngine::Debug::LogWarning(Tarvik::String::New(line), this);
        }
    }
}

RGX_FontAsset* RGX_TextBase::FontAssetForWeight(int32_t weight)
{
    const bool italic = (m_activeFontStyle & kItalicBit) != 0 || (m_fontStyle & kItalicBit) != 0;
    if (m_activeFontAsset == nullptr || m_activeFontAsset->m_weightTypefaces == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // A weight outside 0 to 999 indexes past the ten entries and raises the array's index error.
    const RGX_FontWeightPair& entry = (*m_activeFontAsset->m_weightTypefaces)[weight / 100];
    return italic ? entry.italicVariant : entry.regularTypeface;
}

void RGX_TextBase::CollapseTag(Tarvik::Array<int32_t>* codes, int32_t insertionIndex, int32_t tagLength,
                               int32_t character)
{
    if (codes == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    (*codes)[insertionIndex] = character;
    // The codes after the tag close up behind the one character that replaces it.
    const int32_t shift = tagLength - 1;
    if (shift <= 0)
        return;
    for (int32_t i = insertionIndex + tagLength; i < codes->Length(); ++i)
        (*codes)[i - shift] = (*codes)[i];
}
} // namespace Zorva::Text
