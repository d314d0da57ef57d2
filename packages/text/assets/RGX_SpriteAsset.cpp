/*
 * Resolves a code point or name hash to a sprite entry, first in one asset and then through its
 * fallbacks, and converts old-format sprite data into the entry and image tables. The finds use
 * dictionaries that BuildLookups fills on demand; these hold list positions, so they must be
 * rebuilt after the tables are reordered or edited. Conversion starts from Awake or BuildLookups,
 * whichever runs first, and ends by building the lookups. All searches share one set of visited
 * ids, so a search must not start inside another.
 */
#include "packages/text/assets/RGX_SpriteAsset.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Texture.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/RGX_TextTools.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

namespace Zorva::Text
{
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;

namespace
{

// Instance ids of the sprite assets the current search has met; shared by every search.
std::unordered_set<int32_t>& Visited()
{
    static std::unordered_set<int32_t> visited;
    return visited;
}

// Sorts into a new list and points the caller's field at it; a null or empty list stays as it is.
// Equal keys keep their order, which matters because BuildLookups gives a duplicate key to the
// first entry that has it.
template <class T, class Key> void StableSortSpriteList(Tarvik::List<T>*& list, Key key)
{
    if (list == nullptr || list->Count() == 0)
        return;
    std::vector<T, Tarvik::GcAllocator<T>> items;
    for (T item : *list)
        items.push_back(item);
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    auto* sorted = Tarvik::New<Tarvik::List<T>>(int32_t(items.size()));
    for (T item : items)
        sorted->Add(item);
    list = sorted;
}

// One way of looking an entry up: by code point or by name hash.
template <class Key> using OwnIndex = int32_t (RGX_SpriteAsset::*)(Key);

// Declared ahead because SearchOne and SearchList call each other.
template <class Key>
RGX_SpriteAsset* SearchList(Tarvik::List<RGX_SpriteAsset*>* list, Key key, OwnIndex<Key> own, int32_t& index);

// Looks in the asset's own table, then goes down into its fallbacks before the caller moves on to
// the next sibling. It does not mark the asset as visited; SearchList does that before calling.
template <class Key>
RGX_SpriteAsset* SearchOne(RGX_SpriteAsset* asset, Key key, bool includeFallbacks, OwnIndex<Key> own, int32_t& index)
{
    index = (asset->*own)(key);
    if (index != -1)
        return asset;
    if (includeFallbacks && asset->m_fallbackSpriteAssets != nullptr && asset->m_fallbackSpriteAssets->Count() > 0)
        return SearchList(asset->m_fallbackSpriteAssets, key, own, index);
    index = -1;
    return nullptr;
}

template <class Key>
RGX_SpriteAsset* SearchList(Tarvik::List<RGX_SpriteAsset*>* list, Key key, OwnIndex<Key> own, int32_t& index)
{
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        RGX_SpriteAsset* fallback = (*list)[i];
        // The insert fails for an id already met, which ends cycles and avoids repeated lookups.
        // Say A falls back to B and C, and B to C and A: a miss asks A, B and C once each, since A
        // is skipped under B, and C is skipped when A's own list reaches it. Alive comes first so
        // that GetInstanceID is not called on a null entry.
        if (!Alive(fallback) || !Visited().insert(fallback->GetInstanceID()).second)
            continue;
        if (RGX_SpriteAsset* found = SearchOne(fallback, key, true, own, index))
            return found;
    }
    index = -1;
    return nullptr;
}

// On success index is a position in the m_spriteEntries of the returned asset, which may not be
// the asset the search began with. Whenever null is returned, index is -1.
template <class Key>
RGX_SpriteAsset* Search(RGX_SpriteAsset* asset, Key key, bool includeFallbacks, OwnIndex<Key> own, int32_t& index)
{
    index = -1;
    if (!Alive(asset))
        return nullptr;
    index = (asset->*own)(key);
    if (index != -1)
        return asset;
    // Ids left by the previous search would hide assets from this one. Marking the starting asset
    // stops fallback lists that lead back to it.
    Visited().clear();
    Visited().insert(asset->GetInstanceID());
    index = -1;
    if (!includeFallbacks)
        return nullptr;
    // An asset with fallbacks of its own does not go on to the default sprite asset of the
    // settings, even when those fallbacks find nothing. The default serves just the assets whose
    // list is null or empty.
    if (asset->m_fallbackSpriteAssets != nullptr && asset->m_fallbackSpriteAssets->Count() > 0)
        return SearchList(asset->m_fallbackSpriteAssets, key, own, index);
    RGX_SpriteAsset* fallback = RGX_PackageSettings::GetSpriteAsset();
    if (Alive(fallback))
        return SearchOne(fallback, key, true, own, index);
    return nullptr;
}
} // namespace

RGX_SpriteImage::RGX_SpriteImage(uint32_t index, GlyphMetrics metrics, GlyphRect glyphRect, float scale,
                                 int32_t atlasIndex)
    : Glyph(index, metrics, glyphRect, scale, atlasIndex)
{
}

RGX_SpriteImage::RGX_SpriteImage(uint32_t index, GlyphMetrics metrics, GlyphRect glyphRect, float scale,
                                 int32_t atlasIndex, ZorvaEngine::Sprite* sprite_)
    : Glyph(index, metrics, glyphRect, scale, atlasIndex), sprite(sprite_)
{
}

RGX_SpriteEntry::RGX_SpriteEntry()
{
    m_ElementType = RGX_ElementKind::Sprite;
}

// Both the glyph's index and its pointer are kept: BuildLookups uses the index to find the image
// again and refresh the pointer. The delegated constructor sets the element kind.
RGX_SpriteEntry::RGX_SpriteEntry(uint32_t unicode, RGX_SpriteImage* glyph) : RGX_SpriteEntry()
{
    if (glyph == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    m_Unicode = unicode;
    m_GlyphIndex = glyph->m_Index;
    m_Glyph = glyph;
    m_Scale = 1.0f;
}

// Name and hash change together, since lookups by name compare hashes. Renaming an entry does not
// touch the asset's m_nameLookup, so the new name is not found there until BuildLookups runs.
void RGX_SpriteEntry::set_name(Tarvik::String* value)
{
    if (Tarvik::String::Equals(value, m_Name))
        return;
    m_Name = value;
    m_HashCode = RGX_TextTools::PlainHash(value);
}

RGX_SpriteAsset::RGX_SpriteAsset()
    : m_spriteEntries(Tarvik::New<Tarvik::List<RGX_SpriteEntry*>>()),
      m_spriteImages(Tarvik::New<Tarvik::List<RGX_SpriteImage*>>())
{
}

// A live default material without a format version marks old data. An asset without a material is
// not converted, whatever its legacy list holds.
bool RGX_SpriteAsset::NeedsUpgrade()
{
    return Alive(m_defaultMaterial) && Tarvik::String::IsNullOrEmpty(m_formatVersion);
}

void RGX_SpriteAsset::Awake()
{
    if (NeedsUpgrade())
        UpgradeLegacyData();
}

Tarvik::List<RGX_SpriteEntry*>* RGX_SpriteAsset::get_spriteCharacterTable()
{
    // The build has to come before the read of m_spriteEntries, because it may run the conversion,
    // which creates the list if it is null and refills it.
    if (m_glyphIndexLookup == nullptr)
        BuildLookups();
    return m_spriteEntries;
}

void RGX_SpriteAsset::BuildLookups()
{
    // Checked here as well as in Awake, so lookups requested before Awake has run still come from
    // converted tables.
    if (NeedsUpgrade())
    {
        // The upgrade builds the lookups when it is done.
        UpgradeLegacyData();
        return;
    }
    if (m_glyphIndexLookup == nullptr)
        m_glyphIndexLookup = Tarvik::New<Tarvik::Dictionary<uint32_t, int32_t>>();
    // The values are list positions, not glyph indices. Images with m_Index 5, 7, 5 give 5 -> 0
    // and 7 -> 1; the third image cannot be reached through the lookup.
    m_glyphIndexLookup->Clear();
    if (m_spriteImages != nullptr)
        for (int32_t i = 0; i < m_spriteImages->Count(); ++i)
        {
            RGX_SpriteImage* image = (*m_spriteImages)[i];
            if (image != nullptr && !m_glyphIndexLookup->ContainsKey(image->m_Index))
                m_glyphIndexLookup->Add(image->m_Index, i);
        }
    if (m_nameLookup == nullptr)
        m_nameLookup = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    m_nameLookup->Clear();
    if (m_unicodeLookup == nullptr)
        m_unicodeLookup = Tarvik::New<Tarvik::Dictionary<uint32_t, int32_t>>();
    m_unicodeLookup->Clear();
    if (m_spriteEntries != nullptr)
        for (int32_t j = 0; j < m_spriteEntries->Count(); ++j)
        {
            RGX_SpriteEntry* entry = (*m_spriteEntries)[j];
            if (entry == nullptr)
                continue;
            // For a repeated name hash or code point the first entry wins, so the order of
            // m_spriteEntries decides which duplicate is found.
            if (!m_nameLookup->ContainsKey(entry->m_HashCode))
                m_nameLookup->Add(entry->m_HashCode, j);
            if (!m_unicodeLookup->ContainsKey(entry->m_Unicode))
                m_unicodeLookup->Add(entry->m_Unicode, j);
            // Reconnects the entry to its image through the glyph index. An entry whose index
            // matches no image keeps the m_Glyph it had.
            int32_t imageIndex = 0;
            if (m_glyphIndexLookup->TryGetValue(entry->m_GlyphIndex, imageIndex))
                entry->m_Glyph = (*m_spriteImages)[imageIndex];
        }
    m_lookupsDirty = false;
}

int32_t RGX_SpriteAsset::FindIndexByHash(int32_t hashCode)
{
    // Just a missing dictionary triggers a build. A hash that is absent from an existing one gives
    // -1 straight away, even if a matching entry was added since the last build.
    if (m_nameLookup == nullptr)
        BuildLookups();
    int32_t index = -1;
    return m_nameLookup != nullptr && m_nameLookup->TryGetValue(hashCode, index) ? index : -1;
}

int32_t RGX_SpriteAsset::FindIndexByCodePoint(uint32_t unicode)
{
    if (m_unicodeLookup == nullptr)
        BuildLookups();
    int32_t index = -1;
    return m_unicodeLookup != nullptr && m_unicodeLookup->TryGetValue(unicode, index) ? index : -1;
}

// The text of the name is not compared, just its hash. Two names with the same hash are the same
// key, and the earlier entry is returned.
int32_t RGX_SpriteAsset::FindIndexByName(Tarvik::String* name)
{
    if (m_nameLookup == nullptr)
        BuildLookups();
    return FindIndexByHash(RGX_TextTools::PlainHash(name));
}

RGX_SpriteAsset* RGX_SpriteAsset::FindSpriteByCodePoint(RGX_SpriteAsset* asset, uint32_t unicode, bool includeFallbacks,
                                                        int32_t& index)
{
    return Search<uint32_t>(asset, unicode, includeFallbacks, &RGX_SpriteAsset::FindIndexByCodePoint, index);
}

// hashCode must come from RGX_TextTools::PlainHash, which set_name uses to fill the entries'
// hashes; a hash made another way would not match.
RGX_SpriteAsset* RGX_SpriteAsset::FindSpriteByHash(RGX_SpriteAsset* asset, int32_t hashCode, bool includeFallbacks,
                                                   int32_t& index)
{
    return Search<int32_t>(asset, hashCode, includeFallbacks, &RGX_SpriteAsset::FindIndexByHash, index);
}

// Each call makes a new material and leaves storing it to the caller. It takes the sprite sheet
// set at that moment, so a later change of m_spriteSheet does not reach it.
ZorvaEngine::Material* RGX_SpriteAsset::CreateDefaultMaterial()
{
    RGX_ShaderProps::InitPropertyIds();
    ZorvaEngine::Shader* shader = ZorvaEngine::Shader::Find(Tarvik::String::New(kShaderName));
    auto* material = Tarvik::New<ZorvaEngine::Material>(shader);
    material->SetTexture(RGX_ShaderProps::PropAtlas, m_spriteSheet);
    material->set_hideFlags(ZorvaEngine::HideFlags::HideInHierarchy);
    return material;
}

void RGX_SpriteAsset::UpgradeLegacyData()
{
    // The version must be set before the BuildLookups call at the end: with it still empty,
    // NeedsUpgrade would stay true and the two methods would call each other without end.
    m_formatVersion = Tarvik::String::New(kFormatVersion);
    Tarvik::String* name = get_name();
    ZorvaEngine::Debug::Log(Tarvik::String::New("Sprite asset \"" + (name != nullptr ? name->ToUtf8() : std::string()) +
                                                "\" converted to the format of version " + kFormatVersion + "."),
                            this);
    if (m_spriteEntries == nullptr)
        m_spriteEntries = Tarvik::New<Tarvik::List<RGX_SpriteEntry*>>();
    if (m_spriteImages == nullptr)
        m_spriteImages = Tarvik::New<Tarvik::List<RGX_SpriteImage*>>();
    // Whatever the new tables held is dropped. Without a legacy list both end up empty.
    m_spriteEntries->Clear();
    m_spriteImages->Clear();
    if (m_legacySpriteInfo != nullptr)
        for (int32_t i = 0; i < m_legacySpriteInfo->Count(); ++i)
        {
            RGX_LegacySpriteInfo* old = (*m_legacySpriteInfo)[i];
            if (old == nullptr)
                Tarvik::Throw<Tarvik::NullReferenceException>();
            // The position in the old list becomes the glyph index, so the first three sprites get
            // 0, 1 and 2, unique within the asset. The rectangle takes whole numbers, so a
            // fraction is cut off there (31.7 becomes 31), while the metrics are passed the old
            // values without that cast.
            auto* image = Tarvik::New<RGX_SpriteImage>(
                uint32_t(i), GlyphMetrics(old->width, old->height, old->xOffset, old->yOffset, old->xAdvance),
                GlyphRect(int32_t(old->x), int32_t(old->y), int32_t(old->width), int32_t(old->height)), 1.0f, 0,
                old->sprite);
            m_spriteImages->Add(image);
            auto* entry = Tarvik::New<RGX_SpriteEntry>(uint32_t(old->unicode), image);
            // Going through set_name also fills the hash that BuildLookups uses as the key. The
            // old scale then replaces the 1 set by the constructor.
            entry->set_name(old->name);
            entry->m_Scale = old->scale;
            m_spriteEntries->Add(entry);
        }
    BuildLookups();
}

// Image positions change here while m_glyphIndexLookup keeps the old ones, so run BuildLookups
// before using it again. Null images sort as index 0.
void RGX_SpriteAsset::SortGlyphTable()
{
    StableSortSpriteList(m_spriteImages, [](RGX_SpriteImage* image) { return image != nullptr ? image->m_Index : 0u; });
}

// The same holds for m_nameLookup and m_unicodeLookup, whose values are positions in this list:
// after sorting entries 66, 65 into 65, 66, the old lookup still gives position 0 for 66.
void RGX_SpriteAsset::SortCharacterTable()
{
    StableSortSpriteList(m_spriteEntries,
                         [](RGX_SpriteEntry* entry) { return entry != nullptr ? entry->m_Unicode : 0u; });
}

void RGX_SpriteAsset::SortTables()
{
    SortGlyphTable();
    SortCharacterTable();
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_SpriteImage, kTextImage, "Zorva.Text", "RGX_SpriteImage")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("sprite", &RGX_SpriteImage::sprite);
}

// BuildLookups takes m_HashCode as it stands and does not recompute it from m_Name, so code that
// writes m_Name without set_name has to write the matching hash as well.
TARVIK_REGISTER(RGX_SpriteEntry, kTextImage, "Zorva.Text", "RGX_SpriteEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<uint32_t, RGX_SpriteImage*>();
    r.Field("m_Name", &RGX_SpriteEntry::m_Name);
    r.Field("m_HashCode", &RGX_SpriteEntry::m_HashCode);
    r.Method("get_name", &RGX_SpriteEntry::get_name);
    r.Method("set_name", &RGX_SpriteEntry::set_name);
    r.Method("get_hashCode", &RGX_SpriteEntry::get_hashCode);
}

// UpgradeLegacyData turns x, y, width and height into the image's rectangle, width, height, the
// offsets and xAdvance into its metrics, and name, unicode and scale into the entry.
TARVIK_REGISTER(RGX_LegacySpriteInfo, kTextImage, "Zorva.Text", "RGX_LegacySpriteInfo")
{
    using L = RGX_LegacySpriteInfo;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("x", &L::x);
    r.Field("y", &L::y);
    r.Field("width", &L::width);
    r.Field("height", &L::height);
    r.Field("xOffset", &L::xOffset);
    r.Field("yOffset", &L::yOffset);
    r.Field("xAdvance", &L::xAdvance);
    r.Field("scale", &L::scale);
    r.Field("name", &L::name);
    r.Field("unicode", &L::unicode);
    r.Field("sprite", &L::sprite);
}

// The lookup dictionaries are not registered as fields, since BuildLookups can derive them from
// m_spriteEntries and m_spriteImages at any time.
TARVIK_REGISTER(RGX_SpriteAsset, kTextImage, "Zorva.Text", "RGX_SpriteAsset")
{
    using A = RGX_SpriteAsset;
    r.Field("m_formatVersion", &A::m_formatVersion);
    r.Field("m_spriteSheet", &A::m_spriteSheet);
    r.Field("m_spriteEntries", &A::m_spriteEntries);
    r.Field("m_spriteImages", &A::m_spriteImages);
    r.Field("m_legacySpriteInfo", &A::m_legacySpriteInfo);
    r.Field("m_fallbackSpriteAssets", &A::m_fallbackSpriteAssets);
    r.Method("Awake", &A::Awake);
    r.Method("BuildLookups", &A::BuildLookups);
    r.Method("FindIndexByHash", &A::FindIndexByHash);
    r.Method("FindIndexByCodePoint", &A::FindIndexByCodePoint);
    r.Method("FindIndexByName", &A::FindIndexByName);
    r.Method("CreateDefaultMaterial", &A::CreateDefaultMaterial);
    r.Method("UpgradeLegacyData", &A::UpgradeLegacyData);
    r.Method("SortGlyphTable", &A::SortGlyphTable);
    r.Method("SortCharacterTable", &A::SortCharacterTable);
    r.Method("SortTables", &A::SortTables);
}
