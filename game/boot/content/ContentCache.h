#pragma once
// The downloaded content as the game reads it: the installed manifest and the storage, the typed loaders
// that turn a chapter number into the asset of one content kind, the two shared bundles of the cache root,
// the per-chapter flags of the shared data file, the data files of the current chapter, and the readiness
// answers the start-up flow and the chapter screens ask before a content update. Main thread only.

#include "game/boot/content/ContentRecords.h"
#include "game/boot/content/ContentStorage.h"
#include "game/boot/content/ContentUpdateResult.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace ZorvaEngine
{
class Transform;
}

namespace Game
{
class ChapterAsset;
class ChapterEconomy;
class ContentOptions;
class IContentSource;
class GlobalEconomy;

class ChapterFlag final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterFlag, Tarvik::Object)

public:
    int32_t chapter = 0;
    bool flag = false;
};

class ChapterFlagList final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterFlagList, Tarvik::Object)

public:
    ChapterFlagList() : ChapterFlagList(nullptr) {}
    explicit ChapterFlagList(Tarvik::List<ChapterFlag*>* flags)
        : flags(flags != nullptr ? flags : Tarvik::New<Tarvik::List<ChapterFlag*>>())
    {
    }

    // The first record of the chapter decides; false when there is none.
    bool IsSet(int32_t chapter);

    Tarvik::List<ChapterFlag*>* flags = nullptr;
};

class ContentCache final : public Tarvik::Object
{
    TARVIK_CLASS(ContentCache, Tarvik::Object)

public:
    // The installed manifest, read once; an unreadable or missing file gives an empty manifest (logged).
    static ContentManifest* GetManifest();
    static bool ManifestExists();
    // Writes the manifest file and keeps the record; false (logged) when it cannot be written.
    static bool SaveManifest(ContentManifest* manifest);
    // The installed chapters the remote manifest does not list, then the remote's; saved as the remote.
    static bool MergeAndSaveManifest(ContentManifest* remote);
    static ContentStorage* GetStorage();
    static void SetRequiredAppVersion(Tarvik::String* version) { s_RequiredAppVersion = version; }
    static Tarvik::String* GetRequiredAppVersion() { return s_RequiredAppVersion; }
    static int32_t GetCurrentChapter() { return s_CurrentChapter; }
    static void SetCurrentChapter(int32_t chapter) { s_CurrentChapter = chapter; }

    // Chapter assets. The description logs and answers null when its bundle is missing; the others raise
    // (ContentMissingException for the board, Exception ending with the chapter number for the rest).
    static ChapterAsset* LoadChapterInfo(int32_t chapter);
    static ZorvaEngine::Transform* LoadChapterKind2(int32_t chapter);
    static ChapterEconomy* LoadChapterKind3(int32_t chapter);
    static ZorvaEngine::Object* LoadChapterKind6(int32_t chapter);
    // The shared bundles of the cache root; Exception when the file is missing.
    static GlobalEconomy* LoadSharedKind5();
    static ZorvaEngine::Object* LoadSharedKind8();
    // The asset named prefix + chapter from the bundle at the path.
    static ZorvaEngine::Object* LoadNamedChapterAsset(Tarvik::String* prefix, int32_t chapter, Tarvik::String* path,
                                                      Tarvik::SystemType* type);
    // Read anew on every call; an empty list without the file.
    static ChapterFlagList* GetChapterFlags();

    // The installed bundle packages of the shared data and of the chapters first to last whose asset does not
    // load (another build's bundle, a damaged file); empty when everything loads. What loads stays loaded.
    static Tarvik::List<ContentPackage*>* FindUnloadablePackages(int32_t first, int32_t last);

    static bool IsChapterInstalled(int32_t chapter);
    // True when first is above last.
    static bool AreChaptersInstalled(int32_t first, int32_t last);
    static bool HasChapterEntry(int32_t chapter);
    // False without network.
    static bool HasMoreChapters(int32_t chapter);
    // Whether the level lies past the chapter's download point and this or the next chapter is missing.
    static bool NeedsChapterDownload(int32_t chapter, int32_t levelId);
    // The own number of the current chapter's data file of the level; ContentMissingException without one.
    static Tarvik::String* FindLevelFileNumber(int32_t levelId);
    // The current chapter's content holds a file of the level (false without the chapter's folder).
    static bool HasLevel(int32_t levelId);
    // The current chapter's data file of the level read as the type with the converters;
    // ContentMissingException without one. A level read as LevelData that cannot be played raises
    // LevelRefusedException ("Level <id> cannot be played: " and what is wrong, naming the key).
    static Tarvik::Object* LoadLevel(int32_t levelId, Tarvik::SystemType* type,
                                     Tarvik::List<Zorva::Kits::JsonConverter*>* converters);
    // Whether the level can be started: its file is there, reads with the level's converters and can be
    // played. Otherwise logs the error "Level <id> cannot be played: " and why, and answers false.
    static bool CanPlayLevel(int32_t levelId);

    // One pass of a content update from the source: no network answers (Failed, NoInternet) unless the source
    // is the application package; no manifest (Failed, UpdateFailed); a manifest for a newer application
    // (Failed, ApplicationTooOld), its version stored all the same; a newer content generation clears the
    // cache first; then the source fetches and the source's manifest is installed: (Succeeded, None) once
    // saved. Errors outside the source end the task.
    static Tarvik::Async<ContentUpdateResult> CheckForUpdateAsync(IContentSource* source, ContentOptions* options);
    // The application's version as the passes compare it; null restores the application's own.
    static Tarvik::String* get_ApplicationVersion();
    static void set_ApplicationVersion(Tarvik::String* version) { s_ApplicationVersion = version; }

    // Forgets the manifest, the storage and the values (tests start afresh).
    static void Reset();

private:
    static ContentManifest* s_Manifest;
    static ContentStorage* s_Storage;
    static Tarvik::String* s_RequiredAppVersion;
    static Tarvik::String* s_ApplicationVersion;
    static int32_t s_CurrentChapter;
};
} // namespace Game
