/*
 * Fills a new chapter entry, compares two copies of a package, looks up a chapter in the manifest,
 * and registers the content records with the runtime. The registrations tie each field to the
 * quoted name under which the manifest's JSON carries it, so they and the class declarations have
 * to change together. Parsed data can hold null lists, entries and package slots, which is why the
 * lookup tests for null although the constructors create their objects.
 */
#include "game/boot/content/ContentRecords.h"

#include "game/boot/profile/GameClock.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
// Every slot starts with a package of its own at version -1, so a new entry can be filled in
// without allocating.
ChapterEntry::ChapterEntry()
    : kind0Package(Tarvik::New<ContentPackage>()), kind1Package(Tarvik::New<ContentPackage>()),
      kind2Package(Tarvik::New<ContentPackage>()), kind3Package(Tarvik::New<ContentPackage>()),
      kind6Package(Tarvik::New<ContentPackage>())
{
}

bool ContentPackage::IsOtherCopyOf(ContentPackage* installed)
{
    // Only equal versions are compared by hash: version 7 with hash "a" against an installed
    // version 7 with hash "b" gives true, while an installed version 6 gives false. An installed
    // package without a hash counts as another copy when this one has a hash.
    return !Tarvik::String::IsNullOrEmpty(hash) && installed != nullptr && installed->version == version &&
           !Tarvik::String::Equals(installed->hash, hash);
}

bool ContentManifest::IsEnabled()
{
    // No copy of the flag is kept in this class; each call asks FeatureFlags.
    return FeatureFlags::FirstFeatureEnabled();
}

ChapterEntry* ContentManifest::FindChapter(int32_t chapter)
{
    if (chapters == nullptr)
        return nullptr;
    for (int32_t i = 0; i < chapters->Count(); ++i)
    {
        ChapterEntry* entry = (*chapters)[i];
        // Null entries are skipped, and the first match wins when a chapter is listed twice: for
        // chapters 3, 5, 5 a search for 5 returns the entry at index 1.
        if (entry != nullptr && entry->chapter == chapter)
            return entry;
    }
    return nullptr;
}
} // namespace Game

TARVIK_REGISTER_ENUM(Game::ContentKind, Game::kGameImage, "Game", "ContentKind");

// The JSON members are the fields, in declaration order.
TARVIK_REGISTER(Game::ContentPackage, Game::kGameImage, "Game", "ContentPackage")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("name", &Game::ContentPackage::name);
    r.Field("kind", &Game::ContentPackage::kind);
    r.Field("version", &Game::ContentPackage::version);
    r.Field("chapter", &Game::ContentPackage::chapter);
    r.Field("size", &Game::ContentPackage::size);
    r.Field("versionName", &Game::ContentPackage::versionName);
    r.Field("hash", &Game::ContentPackage::hash);
}
TARVIK_REGISTER(Game::ChapterEntry, Game::kGameImage, "Game", "ChapterEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("chapter", &Game::ChapterEntry::chapter);
    r.Field("kind0Package", &Game::ChapterEntry::kind0Package);
    r.Field("kind1Package", &Game::ChapterEntry::kind1Package);
    r.Field("kind2Package", &Game::ChapterEntry::kind2Package);
    r.Field("kind3Package", &Game::ChapterEntry::kind3Package);
    r.Field("kind6Package", &Game::ChapterEntry::kind6Package);
}
TARVIK_REGISTER(Game::ChapterOverride, Game::kGameImage, "Game", "ChapterOverride")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("chapter", &Game::ChapterOverride::chapter);
    r.Field("kind1Version", &Game::ChapterOverride::kind1Version);
    r.Field("kind2Version", &Game::ChapterOverride::kind2Version);
    r.Field("kind3Version", &Game::ChapterOverride::kind3Version);
    // Follows kind3Version because the order is that of the class declaration, not that of the
    // kind numbers.
    r.Field("kind0Version", &Game::ChapterOverride::kind0Version);
    r.Field("kind6Version", &Game::ChapterOverride::kind6Version);
}
TARVIK_REGISTER(Game::ManifestOverride, Game::kGameImage, "Game", "ManifestOverride")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("id", &Game::ManifestOverride::id);
    r.Field("mask", &Game::ManifestOverride::mask);
    r.Field("rootPackage1Version", &Game::ManifestOverride::rootPackage1Version);
    r.Field("rootPackage3Version", &Game::ManifestOverride::rootPackage3Version);
    r.Field("chapters", &Game::ManifestOverride::chapters);
}
TARVIK_REGISTER(Game::ContentManifest, Game::kGameImage, "Game", "ContentManifest")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("manifestVersion", &Game::ContentManifest::manifestVersion);
    r.Field("minAppVersion", &Game::ContentManifest::minAppVersion);
    r.Field("rootPackage1", &Game::ContentManifest::rootPackage1);
    r.Field("chapters", &Game::ContentManifest::chapters);
    r.Field("rootPackage2", &Game::ContentManifest::rootPackage2);
    r.Field("rootPackage3", &Game::ContentManifest::rootPackage3);
    r.Field("overrideId", &Game::ContentManifest::overrideId);
    r.Field("overrides", &Game::ContentManifest::overrides);
}
TARVIK_REGISTER(Game::ContentMissingException, Game::kGameImage, "Game", "ContentMissingException")
{
    // Only the constructor that takes a runtime string is registered; the const char* overload is
    // not.
    r.Constructor<Tarvik::String*>();
}
TARVIK_REGISTER(Game::LevelRefusedException, Game::kGameImage, "Game", "LevelRefusedException")
{
    r.Constructor<Tarvik::String*>();
}
