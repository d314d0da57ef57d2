// The character set-up that runs after the input is in the parse buffer and before the layout: each code point
// gets the glyph or sprite that shows it, from which font asset and material; characters are counted per
// material, and the character records and mesh buffers are sized for the layout to fill.

#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Object.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_FontAssetSearch.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/materials/RGX_MaterialRegistry.h"
#include "packages/text/layout/RGX_CharacterClasses.h"

#include <algorithm>
#include <cstdio>

namespace Zorva::Text
{
namespace
{

bool HasStyle(int32_t styles, RGX_FontStyles style)
{
    return (styles & int32_t(style)) != 0;
}

// Returns a new array, so the caller must store the result back, and references into the old one
// no longer reach the live data. Shrinking drops the tail: 10 elements resized to 4 keep the first
// 4.
template <class T> Tarvik::Array<T>* Resized(Tarvik::Array<T>* array, int32_t length)
{
    auto* resized = Tarvik::Array<T>::New(length);
    const int32_t kept = array == nullptr ? 0 : std::min(array->Length(), length);
    for (int32_t i = 0; i < kept; ++i)
        (*resized)[i] = (*array)[i];
    return resized;
}

// Gives null for a missing table or an index outside it, so a sprite record can end up with a null
// textElement. The asset itself must not be null.
RGX_TextElement* SpriteEntry(RGX_SpriteAsset* asset, int32_t index)
{
    Tarvik::List<RGX_SpriteEntry*>* table = asset->get_spriteCharacterTable();
    if (table == nullptr || index < 0 || index >= table->Count())
        return nullptr;
    return (*table)[index];
}
} // namespace

// Slack keeps small edits from reallocating: 300 gives 512, while past 1024 the doubling stops and
// a fixed 256 is added, so 1025 gives 1281.
int32_t RGX_TextBase::BlockLength(int32_t count)
{
    return count > 1024 ? count + 256 : ZorvaEngine::Mathf::NextPowerOfTwo(count);
}

// Returns the material's index in m_materialReferences. The table may be replaced here, so a
// MaterialReference& taken before the call must not be used after it.
int32_t RGX_TextBase::AddSetUpReference(Material* material, RGX_FontAsset* fontAsset, RGX_SpriteAsset* spriteAsset)
{
    // The reference table starts at 32 materials; a text past that (a very long one, each 16383 characters
    // starting a copy) grows it instead of failing.
    if (m_materialReferenceIndexLookup->Count() >= m_materialReferences->Length())
        m_materialReferences = Resized(m_materialReferences, m_materialReferences->Length() * 2);
    // A sprite asset takes precedence; callers pass null for whichever of the two assets does not
    // apply.
    if (spriteAsset != nullptr)
        return MaterialReference::AddMaterialReference(material, spriteAsset, m_materialReferences,
                                                       m_materialReferenceIndexLookup);
    return MaterialReference::AddMaterialReference(material, fontAsset, m_materialReferences,
                                                   m_materialReferenceIndexLookup);
}

void RGX_TextBase::ResetCharacterSetUp()
{
    m_sizedCharacterCount = 0;
    m_isUsingBold = false;
    m_markupSuspended = false;
    m_isLayoutParsing = false;
    m_activeFontStyle = m_fontStyle;
    // The Bold style flag overrides the numeric weight setting, and the result also becomes the
    // bottom of the weight stack.
    m_activeFontWeight = HasStyle(m_fontStyle, RGX_FontStyles::Bold) ? 700 : m_fontWeight;
    m_weightStack.SetDefault(m_activeFontWeight);
    m_activeFontAsset = m_fontAsset;
    m_activeMaterial = m_sharedMaterial;
    m_activeMaterialIndex = 0;
    m_materialReferenceStack.SetDefault(MaterialReference(0, m_activeFontAsset, nullptr, m_activeMaterial, m_padding));
    // The lookup has to be emptied before the text's own material is registered, so that this
    // material comes first and agrees with the active index 0 set above.
    m_materialReferenceIndexLookup->Clear();
    AddSetUpReference(m_activeMaterial, m_activeFontAsset, nullptr);
    if (m_textInfo == nullptr)
        m_textInfo = Tarvik::New<RGX_TextInfo>(this);
    m_elementKind = 0;
}

// Makes room for the record at m_sizedCharacterCount but does not advance the count, so repeated
// calls give the same record until the caller increments it. Growth replaces the array and leaves
// earlier record references stale. Slots are reused between passes and keep old field values until
// overwritten.
RGX_CharacterInfo& RGX_TextBase::NextSetUpRecord()
{
    RGX_TextInfo& info = *m_textInfo;
    if (info.characterInfo == nullptr || m_sizedCharacterCount >= info.characterInfo->Length())
        info.characterInfo = Resized(info.characterInfo, BlockLength(m_sizedCharacterCount + 1));
    return (*info.characterInfo)[m_sizedCharacterCount];
}

// Writes one sprite record for a plain character that no font ahead of the sprite asset could
// supply. The sprite's material is counted through its own reference index, and the active index
// is put back to savedMaterialIndex so that the following text stays on its font material.
void RGX_TextBase::SetUpSprite(const RGX_UnicodeChar& entry, uint32_t code, RGX_SpriteAsset* asset, int32_t index,
                               int32_t savedMaterialIndex)
{
    m_elementKind = 1;
    const int32_t reference = AddSetUpReference(asset->m_defaultMaterial, nullptr, asset);
    (*m_materialReferences)[reference].referenceCount += 1;
    RGX_CharacterInfo& record = NextSetUpRecord();
    record.elementType = RGX_TextElementType::Sprite;
    record.character = char16_t(code);
    record.spriteIndex = index;
    record.fontAsset = m_activeFontAsset;
    record.spriteAsset = asset;
    record.textElement = SpriteEntry(asset, index);
    record.material = asset->m_defaultMaterial;
    record.materialReferenceIndex = reference;
    record.index = entry.stringIndex;
    record.sourceLength = entry.length;
    m_elementKind = 0;
    m_activeMaterialIndex = savedMaterialIndex;
    ++m_sizedCharacterCount;
}

// Searches in order of closeness to the text: active font, its fallbacks, the text's sprite asset,
// global fallback fonts, default font, default sprites. There are three outcomes: a glyph; null
// with spriteAsset set, meaning a sprite; or null with spriteAsset null, meaning nothing was
// found.
RGX_FontCharacter* RGX_TextBase::FindSetUpGlyph(uint32_t c, bool& alternate, RGX_FontAsset*& found,
                                                RGX_SpriteAsset*& spriteAsset, int32_t& spriteIndex)
{
    const int32_t style = m_activeFontStyle;
    const int32_t weight = m_activeFontWeight;
    alternate = false;
    found = nullptr;
    spriteAsset = nullptr;
    RGX_FontCharacter* g = nullptr;
    if (Alive(m_activeFontAsset))
    {
        g = RGX_FontAssetSearch::FindCharacter(c, m_activeFontAsset, false, style, weight, alternate, found);
        Tarvik::List<RGX_FontAsset*>* fallbacks = m_activeFontAsset->get_fallbackFontAssets();
        if (g == nullptr && fallbacks != nullptr && fallbacks->Count() > 0)
            g = RGX_FontAssetSearch::FindCharacterInList(c, fallbacks, true, style, weight, alternate, found);
    }
    // Returning here gives the text's own fonts priority over its sprites, while those sprites
    // still come before the global fonts searched below.
    if (g != nullptr)
        return g;
    if (Alive(m_spriteAsset))
    {
        spriteAsset = RGX_SpriteAsset::FindSpriteByCodePoint(m_spriteAsset, c, true, spriteIndex);
        if (spriteAsset != nullptr && spriteIndex != -1)
            return nullptr;
        // The caller takes a non-null spriteAsset as a hit, so an asset that came back with index
        // -1 must be cleared before the search goes on.
        spriteAsset = nullptr;
    }
    Tarvik::List<RGX_FontAsset*>* global = RGX_PackageSettings::get_globalFallbackFontAssets();
    if (global != nullptr && global->Count() > 0)
        g = RGX_FontAssetSearch::FindCharacterInList(c, global, true, style, weight, alternate, found);
    RGX_FontAsset* fallbackDefault = RGX_PackageSettings::get_defaultFontAsset();
    if (g == nullptr && Alive(fallbackDefault))
        g = RGX_FontAssetSearch::FindCharacter(c, fallbackDefault, true, style, weight, alternate, found);
    if (g != nullptr)
        return g;
    RGX_SpriteAsset* defaultSprites = RGX_PackageSettings::get_defaultSpriteAsset();
    if (Alive(defaultSprites))
    {
        spriteAsset = RGX_SpriteAsset::FindSpriteByCodePoint(defaultSprites, c, true, spriteIndex);
        if (spriteAsset != nullptr && spriteIndex != -1)
            return nullptr;
        spriteAsset = nullptr;
    }
    return nullptr;
}

RGX_FontCharacter* RGX_TextBase::FindMissingGlyph(RGX_UnicodeChar& entry, uint32_t& shown, bool& alternate,
                                                  RGX_FontAsset*& found)
{
    const int32_t style = m_activeFontStyle;
    const int32_t weight = m_activeFontWeight;
    // Kept before the entry is overwritten, because the warning below has to name the original
    // code point.
    const uint32_t lookedUp = uint32_t(entry.unicode);
    int32_t m = RGX_PackageSettings::get_missingGlyphCodePoint();
    if (m == 0)
        m = 9633;
    // This changes the parse buffer itself, so whoever reads the entry later sees the replacement
    // and not the original character.
    entry.unicode = m;
    shown = uint32_t(m);
    RGX_FontCharacter* g = nullptr;
    if (Alive(m_activeFontAsset))
        g = RGX_FontAssetSearch::FindCharacter(shown, m_activeFontAsset, true, style, weight, alternate, found);
    Tarvik::List<RGX_FontAsset*>* global = RGX_PackageSettings::get_globalFallbackFontAssets();
    if (g == nullptr && global != nullptr && global->Count() > 0)
        g = RGX_FontAssetSearch::FindCharacterInList(shown, global, true, style, weight, alternate, found);
    RGX_FontAsset* fallbackDefault = RGX_PackageSettings::get_defaultFontAsset();
    if (g == nullptr && Alive(fallbackDefault))
        g = RGX_FontAssetSearch::FindCharacter(shown, fallbackDefault, true, style, weight, alternate, found);
    if (g != nullptr)
        return g;

    entry.unicode = 32;
    shown = 32;
    if (Alive(m_activeFontAsset))
        g = RGX_FontAssetSearch::FindCharacter(32, m_activeFontAsset, true, style, weight, alternate, found);
    // Reached only when the missing glyph was not found either; a character shown by that glyph
    // logs nothing.
    if (!RGX_PackageSettings::get_instance()->suppressWarnings)
    {
        char line[160];
        std::snprintf(line, sizeof line,
                      "The character U+%04X is in no font asset of this text nor in the fallbacks; it is shown as "
                      "a space.",
                      lookedUp);
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New(line), this);
    }
    return g;
}

// Resolves one entry to a glyph or sprite and writes exactly one record. savedMaterialIndex must
// be the material index active at the call, since it is restored after a sprite or a font switch.
void RGX_TextBase::SetUpCharacter(RGX_UnicodeChar& entry, int32_t savedMaterialIndex)
{
    RGX_FontAsset* savedFont = m_activeFontAsset;
    Material* savedMaterial = m_activeMaterial;
    uint32_t c = uint32_t(entry.unicode);
    const auto isLower = [](uint32_t u) { return u >= 'a' && u <= 'z'; };
    const auto isUpper = [](uint32_t u) { return u >= 'A' && u <= 'Z'; };
    // Only ASCII letters are mapped, by the fixed distance of 32: 'a' (97) becomes 'A' (65). The
    // first matching style wins, and the entry keeps its original code point.
    if (HasStyle(m_activeFontStyle, RGX_FontStyles::UpperCase))
        c = isLower(c) ? c - 32 : c;
    else if (HasStyle(m_activeFontStyle, RGX_FontStyles::LowerCase))
        c = isUpper(c) ? c + 32 : c;
    else if (HasStyle(m_activeFontStyle, RGX_FontStyles::SmallCaps))
        c = isLower(c) ? c - 32 : c;

    bool alternate = false;
    RGX_FontAsset* found = nullptr;
    RGX_SpriteAsset* spriteAsset = nullptr;
    int32_t spriteIndex = -1;
    RGX_FontCharacter* g = FindSetUpGlyph(c, alternate, found, spriteAsset, spriteIndex);
    if (g == nullptr && spriteAsset != nullptr)
    {
        SetUpSprite(entry, c, spriteAsset, spriteIndex, savedMaterialIndex);
        return;
    }
    if (g == nullptr)
        g = FindMissingGlyph(entry, c, alternate, found);

    // A glyph from another font asset needs that font's material for its atlas. If no font was
    // found, the record stays on the active font.
    const bool switched = Alive(found) && (!Alive(m_activeFontAsset) ||
                                           found->GetInstanceID() != m_activeFontAsset->GetInstanceID());
    if (switched)
    {
        m_activeFontAsset = found;
        // With matching presets on, the material is derived from both the active material and the
        // found font's default; otherwise the font's default is used as it is.
        m_activeMaterial = RGX_PackageSettings::get_matchMaterialPresets()
                               ? RGX_MaterialRegistry::AcquireAtlasCopy(m_activeMaterial, found->m_defaultMaterial)
                               : found->m_defaultMaterial;
        m_activeMaterialIndex = AddSetUpReference(m_activeMaterial, m_activeFontAsset, nullptr);
    }
    RGX_CharacterInfo& record = NextSetUpRecord();
    record.elementType = RGX_TextElementType::Character;
    record.textElement = g;
    record.alternateTypeface = alternate;
    record.character = char16_t(c);
    record.fontAsset = m_activeFontAsset;
    record.spriteAsset = nullptr;
    record.index = entry.stringIndex;
    record.sourceLength = entry.length;

    // White space and the zero-width space get a record but no quad, so they are left out of the
    // count that sizes the mesh buffers.
    if (!CharacterClasses::IsWhiteSpace(c) && c != 0x200B)
    {
        // Without a font switch the copy stays active after this call, so the characters that
        // follow go on filling it.
        if ((*m_materialReferences)[m_activeMaterialIndex].referenceCount >= kMaxCharactersPerMaterial)
        {
            // A mesh buffer holds no more: the rest of this material's characters go to a copy of it.
            m_activeMaterial = Tarvik::New<Material>(m_activeMaterial);
            m_activeMaterialIndex = AddSetUpReference(m_activeMaterial, m_activeFontAsset, nullptr);
        }
        (*m_materialReferences)[m_activeMaterialIndex].referenceCount += 1;
    }
    record.material = m_activeMaterial;
    record.materialReferenceIndex = m_activeMaterialIndex;
    // Taken only after the last AddSetUpReference, which may have replaced the table.
    MaterialReference& reference = (*m_materialReferences)[m_activeMaterialIndex];
    reference.isFallbackMaterial = switched;
    // A switch lasts for this one character. The next search starts again from the text's own
    // font, so a single borrowed glyph does not pull the rest of the text into the fallback.
    if (switched)
    {
        reference.fallbackMaterial = savedMaterial;
        m_activeFontAsset = savedFont;
        m_activeMaterial = savedMaterial;
        m_activeMaterialIndex = savedMaterialIndex;
    }
    ++m_sizedCharacterCount;
}

// Fills the records and per-material counts from the buffer, up to its first zero code point.
// False means the mesh buffers must not be sized: either there is no material and the count is 0,
// or this was a measuring pass and the count is still valid.
bool RGX_TextBase::PrepareCharacterRecords(Tarvik::Array<RGX_UnicodeChar>* parseBuffer)
{
    // Nothing can be drawn without a material, and every reference needs one.
    if (!Alive(m_sharedMaterial))
    {
        m_sizedCharacterCount = 0;
        return false;
    }
    ResetCharacterSetUp();
    // The linked component is emptied and rebuilt so that it does not go on showing its previous
    // text. The self check stops a text linked to itself from clearing its own content.
    if (Alive(m_linkedTextComponent) && m_linkedTextComponent != this)
    {
        m_linkedTextComponent->set_text(Tarvik::String::New(""));
        m_linkedTextComponent->RebuildNow();
    }

    int32_t sprites = 0;
    const int32_t length = parseBuffer == nullptr ? 0 : parseBuffer->Length();
    // No entry makes more than one record: the records grow once for the whole text, not one block at a time
    // (each growth copies every record so far).
    int32_t entries = 0;
    // The bound is tested before the entry is read, so a buffer without a terminating zero also
    // ends the scan.
    while (entries < length && (*parseBuffer)[entries].unicode != 0)
        ++entries;
    RGX_TextInfo& records = *m_textInfo;
    // Tag characters are counted too, so this is an upper bound: "<b>Hi</b>" has 9 entries but
    // makes 2 records, and 16 slots are reserved.
    if (entries > 0 && (records.characterInfo == nullptr || records.characterInfo->Length() < entries))
        records.characterInfo = Resized(records.characterInfo, BlockLength(entries));
    for (int32_t i = 0; i < length && (*parseBuffer)[i].unicode != 0; ++i)
    {
        // Called only to make sure the slot exists before a tag is parsed or a character set up;
        // the returned record is not needed here.
        NextSetUpRecord();
        RGX_UnicodeChar& entry = (*parseBuffer)[i];
        if (entry.unicode == '<' && m_markupEnabled)
        {
            const int32_t savedIndex = m_activeMaterialIndex;
            int32_t end = 0;
            // A '<' that does not open a valid tag falls through and is set up as an ordinary
            // character.
            if (ParseMarkupTag(parseBuffer, i + 1, end))
            {
                const int32_t first = entry.stringIndex;
                // end is the tag's last entry, and the loop's own increment steps past it: for
                // "<b>" at 0, end is 2 and the next entry read is 3.
                i = end;
                if (HasStyle(m_activeFontStyle, RGX_FontStyles::Bold))
                    m_isUsingBold = true;
                // Tags that only change state make no record. Otherwise the tag has produced a
                // sprite and the active material index is the sprite's, which is why that index
                // was saved before parsing.
                if (m_elementKind == 0)
                    continue;
                (*m_materialReferences)[m_activeMaterialIndex].referenceCount += 1;
                RGX_CharacterInfo& record = NextSetUpRecord();
                record.elementType = RGX_TextElementType::Sprite;
                // Sprites from tags have no code point of their own, so they get one in Unicode's
                // private use area: index 3 becomes 0xE003.
                record.character = char16_t(0xE000 + m_markupSpriteIndex);
                record.spriteIndex = m_markupSpriteIndex;
                record.fontAsset = m_activeFontAsset;
                record.spriteAsset = m_activeSpriteAsset;
                record.material = (*m_materialReferences)[m_activeMaterialIndex].material;
                record.materialReferenceIndex = m_activeMaterialIndex;
                record.textElement = SpriteEntry(m_activeSpriteAsset, m_markupSpriteIndex);
                record.index = first;
                // The record covers the whole tag in the source: a tag from string index 5 to 14
                // has length 14 - 5 + 1 = 10.
                record.sourceLength = (*parseBuffer)[end].stringIndex - first + 1;
                m_elementKind = 0;
                m_activeMaterialIndex = savedIndex;
                ++m_sizedCharacterCount;
                ++sprites;
                continue;
            }
        }
        // The slot is remembered because SetUpCharacter advances the count. The array is then read
        // afresh through m_textInfo, as the call may have replaced it.
        const int32_t before = m_sizedCharacterCount;
        SetUpCharacter(entry, m_activeMaterialIndex);
        sprites += (*m_textInfo->characterInfo)[before].elementType == RGX_TextElementType::Sprite;
    }

    // A measuring pass needs only the records and their count, so it stops before the mesh arrays
    // are touched. The flag is cleared and a new parse requested, so the next pass starts from
    // fresh input.
    if (m_measuringPreferred)
    {
        m_measuringPreferred = false;
        m_isInputParsingRequired = true;
        return false;
    }
    RGX_TextInfo& info = *m_textInfo;
    info.spriteCount = sprites;
    info.materialCount = m_materialReferenceIndexLookup->Count();
    // One mesh entry per material. The array only grows, so it can be longer than materialCount,
    // and that count is the one to loop by.
    if (info.meshInfo == nullptr || info.meshInfo->Length() < info.materialCount)
        info.meshInfo = Resized(info.meshInfo, info.materialCount);
    // Gives memory back after a long text: 1024 slots holding 100 characters shrink to 256. The
    // floor of 256 leaves at most 256 spare slots for a short text, so the next pass does not
    // shrink it again.
    if (info.characterInfo->Length() - m_sizedCharacterCount > 256)
        info.characterInfo =
            Resized(info.characterInfo, BlockLength(std::max(m_sizedCharacterCount + 1, 256)));
    return true;
}

// Fits buffer j to its material's character count, so the counts must be final. Sizes passed to
// the buffer are in characters, while positions holds vertices, 4 per character or 8 when
// volumetric; shrinkVertices is the number of unused vertices tolerated.
void RGX_TextBase::SizeMeshBuffer(int32_t j, ZorvaEngine::Mesh* mesh, bool volumetric, int32_t shrinkVertices)
{
    RGX_MeshInfo& buffer = (*m_textInfo->meshInfo)[j];
    const int32_t n = (*m_materialReferences)[j].referenceCount;
    const int32_t v = volumetric ? 8 : 4;
    // The +1 keeps the size above zero for an empty material. For n = 5 it gives 8 characters, and
    // for n = 1025 it gives 1281.
    const int32_t wanted = n < 1025 ? ZorvaEngine::Mathf::NextPowerOfTwo(n + 1) : n + 256;
    if (buffer.positions == nullptr)
        buffer = RGX_MeshInfo(mesh, n + 1, volumetric);
    else if (buffer.positions->Length() < v * n)
        buffer.Resize(wanted, volumetric);
    else if (n >= 1 && m_vertexBufferAutoSizeReduction && buffer.positions->Length() - v * n > shrinkVertices)
        buffer.Resize(wanted, volumetric);
}

// Returns the record count even when preparation stops early, so a measuring pass still learns how
// many characters there are; without a material it is 0.
int32_t RGX_TextBase::PrepareCharacters(Tarvik::Array<RGX_UnicodeChar>* parseBuffer)
{
    if (!PrepareCharacterRecords(parseBuffer))
        return m_sizedCharacterCount;
    // Buffer 0 draws on this text's own mesh; further materials need the components' sub-mesh objects.
    SizeMeshBuffer(0, get_mesh(), m_isVolumetricText, 1024);
    return m_sizedCharacterCount;
}
} // namespace Zorva::Text
