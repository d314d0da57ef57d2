/*
 * Answers what content is installed and loads it, all through static state shared by its callers.
 * GetManifest fills the cached manifest on first use and SaveManifest replaces it, so the
 * installed checks go by the last saved one. The chapter and shared loaders build a path, check
 * that the file exists and hand over to the bundle cache. The level methods work on the folder of
 * the current chapter, so SetCurrentChapter has to come before them. FindUnloadablePackages and
 * CanPlayLevel run the same loaders as a trial and turn exceptions into an answer.
 */
#include "game/boot/content/ContentCache.h"

#include "game/board/config/Economy.h"
#include "game/board/model/LevelData.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/profile/LevelIds.h"
#include "game/ui/ChapterAsset.h"
#include "game/util/BundleAssetCache.h"
#include "game/util/DataFileLoader.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Directory.h"
#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace Game
{
// Null means not read yet; GetManifest fills it and SaveManifest replaces it after a successful
// write.
ContentManifest* ContentCache::s_Manifest = nullptr;
ContentStorage* ContentCache::s_Storage = nullptr;
Tarvik::String* ContentCache::s_RequiredAppVersion = nullptr;
Tarvik::String* ContentCache::s_ApplicationVersion = nullptr;
// Picks the folder for FindLevelFile and HasLevel; it stays 0 until SetCurrentChapter is called.
int32_t ContentCache::s_CurrentChapter = 0;

namespace
{
Tarvik::String* Text(const std::string& utf8)
{
    return Tarvik::String::New(utf8);
}

Tarvik::String* ChapterAssetName(const char* prefix, int32_t chapter)
{
    return Text(prefix + std::to_string(chapter));
}

// The persistent data path followed directly by the fixed file name, with the extension given.
Tarvik::String* SharedFilePath(const char* fileName, const char* extension)
{
    // An extension already in the fixed name is replaced, not doubled: "data.txt" with ".bin" ends
    // in "data.bin".
    return Tarvik::Path::ChangeExtension(
        Tarvik::String::Concat(ContentPaths::get_CacheRoot(), Text(fileName)), Text(extension));
}

ChapterEntry* FindEntry(int32_t chapter)
{
    ContentManifest* manifest = ContentCache::GetManifest();
    return manifest != nullptr ? manifest->FindChapter(chapter) : nullptr;
}

// The first file of the current chapter's folder, in listing order, named for the level; null without one.
// A folder that does not exist raises DirectoryNotFoundException.
Tarvik::String* FindLevelFile(int32_t levelId)
{
    // The folder is listed again on each call, so files that a content update adds or removes are
    // seen at once.
    Tarvik::Array<Tarvik::String*>* files =
        Tarvik::Directory::GetFiles(ContentPaths::ChapterFolder(ContentCache::GetCurrentChapter()));
    for (int32_t i = 0; i < files->Length(); ++i)
        if (ContentVersion::MatchesVersion((*files)[i], levelId))
            return (*files)[i];
    return nullptr;
}

// Marked noreturn so that callers can go on after their null check without another branch.
[[noreturn]] void RaiseLevelMissing(int32_t levelId)
{
    Tarvik::Throw<ContentMissingException>(Text("No content file for level " + std::to_string(levelId)));
}

// LoadLevel puts this line into LevelRefusedException and CanPlayLevel builds it for other errors,
// so both report in the same words.
std::string RefusedLine(int32_t levelId, const std::string& why)
{
    return "Level " + std::to_string(levelId) + " cannot be played: " + why;
}
} // namespace

bool ChapterFlagList::IsSet(int32_t chapter)
{
    for (int32_t i = 0; i < flags->Count(); ++i)
    {
        ChapterFlag* entry = (*flags)[i];
        // Null records are skipped. With the records (3, false) and (3, true) the answer for
        // chapter 3 is false, as the search ends at the first match.
        if (entry != nullptr && entry->chapter == chapter)
            return entry->flag;
    }
    return false;
}

ContentManifest* ContentCache::GetManifest()
{
    if (s_Manifest != nullptr)
        return s_Manifest;
    ContentManifest* manifest = nullptr;
    // An exception from reading or from parsing ends in the same empty manifest, so a first start
    // without a file needs no case of its own.
    try
    {
        manifest = Zorva::Kits::JsonConvert::DeserializeObject<ContentManifest>(
            Tarvik::File::ReadAllText(ContentPaths::get_ManifestPath()));
    }
    catch (const Tarvik::ThrownException&)
    {
        ZorvaEngine::Debug::Log(Text("No installed content manifest could be read; starting from an empty one"));
        manifest = Tarvik::New<ContentManifest>();
    }
    // The empty manifest is kept too, so a file that appears later is not read before Reset.
    // Should parsing give null without raising, the next call reads the file again.
    s_Manifest = manifest;
    return manifest;
}

// Looks at the disk, not at the cached record, so it can be false while GetManifest hands out an
// empty manifest.
bool ContentCache::ManifestExists()
{
    return Tarvik::File::Exists(ContentPaths::get_ManifestPath());
}

bool ContentCache::SaveManifest(ContentManifest* manifest)
{
    ZorvaEngine::Debug::Log(Text("Saving the content manifest"));
    try
    {
        Tarvik::File::WriteAllText(ContentPaths::get_ManifestPath(), Zorva::Kits::JsonConvert::SerializeObject(manifest));
    }
    catch (const Tarvik::ThrownException& error)
    {
        ZorvaEngine::Debug::LogError(Text("The content manifest could not be saved"));
        ZorvaEngine::Debug::LogException(error.Get());
        return false;
    }
    // Set only after the write has succeeded; on a failure the former record stays in use.
    s_Manifest = manifest;
    return true;
}

// Chapters 1, 2, 3 installed and 2, 4 in the remote manifest give the list 1, 3, 2, 4: the remote
// entry wins where both have one, and the result is not sorted. Everything besides the chapters,
// such as the root packages, comes from the remote manifest.
bool ContentCache::MergeAndSaveManifest(ContentManifest* remote)
{
    ZorvaEngine::Debug::Log(Text("Merging the content manifest"));
    if (remote == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("remote");
    auto* merged = Tarvik::New<Tarvik::List<ChapterEntry*>>();
    // A remote manifest without a chapter list counts as listing nothing, so the installed entries
    // are all kept, except null ones.
    auto listedRemotely = [remote](int32_t chapter)
    {
        for (int32_t i = 0; remote->chapters != nullptr && i < remote->chapters->Count(); ++i)
            if ((*remote->chapters)[i] != nullptr && (*remote->chapters)[i]->chapter == chapter)
                return true;
        return false;
    };
    ContentManifest* installed = GetManifest();
    if (installed != nullptr && installed->chapters != nullptr)
        for (int32_t i = 0; i < installed->chapters->Count(); ++i)
            if (ChapterEntry* entry = (*installed->chapters)[i]; entry != nullptr && !listedRemotely(entry->chapter))
                merged->Add(entry);
    // Remote entries are copied as they are, null ones included, so readers of the list have to
    // test for null.
    for (int32_t i = 0; remote->chapters != nullptr && i < remote->chapters->Count(); ++i)
        merged->Add((*remote->chapters)[i]);
    // The caller's object is changed before the save, so it holds the merged list even when false
    // is returned.
    remote->chapters = merged;
    return SaveManifest(remote);
}

ContentStorage* ContentCache::GetStorage()
{
    if (s_Storage == nullptr)
        s_Storage = Tarvik::New<ContentStorage>();
    return s_Storage;
}

// The file is not checked here; the loaders below do that first, so that a missing bundle is
// reported with its chapter number.
ZorvaEngine::Object* ContentCache::LoadNamedChapterAsset(Tarvik::String* prefix, int32_t chapter, Tarvik::String* path,
                                                         Tarvik::SystemType* type)
{
    Tarvik::String* name = Tarvik::String::Concat(prefix, Text(std::to_string(chapter)));
    return BundleAssetCache::LoadAsset(path, name, type);
}

ChapterAsset* ContentCache::LoadChapterInfo(int32_t chapter)
{
    Tarvik::String* name = ChapterAssetName(ContentNames::kChapterInfoPrefix, chapter);
    Tarvik::String* path = ContentPaths::PackagePath(chapter, name, ContentKind::ChapterInfo, false);
    // A missing description is an ordinary answer, not an exception: NeedsChapterDownload reads
    // the null as no download needed.
    if (!Tarvik::File::Exists(path))
    {
        ZorvaEngine::Debug::LogError(Text("Chapter description missing for chapter " + std::to_string(chapter)));
        return nullptr;
    }
    // As gives null for an asset of another type, so null can come back although the file exists.
    return Tarvik::As<ChapterAsset>(LoadNamedChapterAsset(Text(ContentNames::kChapterInfoPrefix), chapter, path,
                                                          Tarvik::TypeOf<ChapterAsset>()));
}

ZorvaEngine::Transform* ContentCache::LoadChapterKind2(int32_t chapter)
{
    Tarvik::String* name = ChapterAssetName(ContentNames::kChapterBoardPrefix, chapter);
    Tarvik::String* path = ContentPaths::PackagePath(chapter, name, ContentKind::ChapterBoard, false);
    if (!Tarvik::File::Exists(path))
        Tarvik::Throw<ContentMissingException>(Text("Board content missing for chapter " + std::to_string(chapter)));
    return BundleAssetCache::LoadComponent<ZorvaEngine::Transform>(path, name);
}

ChapterEconomy* ContentCache::LoadChapterKind3(int32_t chapter)
{
    Tarvik::String* name = ChapterAssetName(ContentNames::kChapterEconomyPrefix, chapter);
    Tarvik::String* path = ContentPaths::PackagePath(chapter, name, ContentKind::ChapterEconomy, false);
    if (!Tarvik::File::Exists(path))
        Tarvik::Throw<Tarvik::Exception>(Text("Economy content missing for chapter " + std::to_string(chapter)));
    return Tarvik::As<ChapterEconomy>(LoadNamedChapterAsset(Text(ContentNames::kChapterEconomyPrefix), chapter, path,
                                                            Tarvik::TypeOf<ChapterEconomy>()));
}

ZorvaEngine::Object* ContentCache::LoadChapterKind6(int32_t chapter)
{
    Tarvik::String* name = ChapterAssetName(ContentNames::kChapterExtrasPrefix, chapter);
    Tarvik::String* path = ContentPaths::PackagePath(chapter, name, ContentKind::ChapterExtras, false);
    if (!Tarvik::File::Exists(path))
        Tarvik::Throw<Tarvik::Exception>(Text("Extra content missing for chapter " + std::to_string(chapter)));
    return LoadNamedChapterAsset(Text(ContentNames::kChapterExtrasPrefix), chapter, path,
                                 Tarvik::TypeOf<ZorvaEngine::Object>());
}

GlobalEconomy* ContentCache::LoadSharedKind5()
{
    Tarvik::String* path = SharedFilePath(ContentNames::kGameDataFile, ContentNames::kBundleExtension);
    if (!Tarvik::File::Exists(path))
        Tarvik::Throw<Tarvik::Exception>("The shared game data is not installed");
    return BundleAssetCache::LoadAsset<GlobalEconomy>(path, Text(ContentNames::kGameDataAsset));
}

ZorvaEngine::Object* ContentCache::LoadSharedKind8()
{
    Tarvik::String* path = SharedFilePath(ContentNames::kSharedArtFile, ContentNames::kBundleExtension);
    if (!Tarvik::File::Exists(path))
        Tarvik::Throw<Tarvik::Exception>("The shared art is not installed");
    return BundleAssetCache::LoadAsset(path, Text(ContentNames::kSharedArtAsset), Tarvik::TypeOf<ZorvaEngine::Object>());
}

ChapterFlagList* ContentCache::GetChapterFlags()
{
    Tarvik::String* path = SharedFilePath(ContentNames::kChapterFlagsFile, ContentNames::kDataExtension);
    Tarvik::List<ChapterFlag*>* flags = nullptr;
    // Without the file flags stays null, which the ChapterFlagList constructor turns into an empty
    // list, so IsSet can walk it unchecked.
    if (Tarvik::File::Exists(path))
        flags = Zorva::Kits::JsonConvert::DeserializeObject<Tarvik::List<ChapterFlag*>>(Tarvik::File::ReadAllText(path));
    return Tarvik::New<ChapterFlagList>(flags);
}

Tarvik::List<ContentPackage*>* ContentCache::FindUnloadablePackages(int32_t first, int32_t last)
{
    auto* unloadable = Tarvik::New<Tarvik::List<ContentPackage*>>();
    ContentManifest* manifest = GetManifest();
    ContentStorage* storage = GetStorage();
    // A package that is absent or not installed is passed over, since the search is for files that
    // are there but do not load. A load that raises leaves loaded at false, so it is reported just
    // like one that gives nothing.
    const auto check =
        [unloadable, storage](ContentPackage* package, ZorvaEngine::Object* (*load)(int32_t), int32_t chapter)
    {
        if (package == nullptr || !storage->IsInstalled(package))
            return;
        bool loaded = false;
        try
        {
            loaded = ZorvaEngine::Object::op_Implicit(load(chapter));
        }
        catch (const Tarvik::ThrownException&)
        {
        }
        if (!loaded)
            unloadable->Add(package);
    };
    // The shared loaders take no chapter; -1 only fills the argument that the common function
    // pointer type asks for.
    check(
        manifest->rootPackage1, [](int32_t) -> ZorvaEngine::Object* { return LoadSharedKind5(); }, -1);
    check(
        manifest->rootPackage3, [](int32_t) { return LoadSharedKind8(); }, -1);
    // With first above last only the shared packages are checked.
    for (int32_t chapter = first; chapter <= last; ++chapter)
    {
        ChapterEntry* entry = manifest->FindChapter(chapter);
        if (entry == nullptr)
            continue;
        // The return type is spelled out because the lambda has to convert to a pointer to a
        // function returning the base Object, while the loader returns a derived type.
        check(
            entry->kind1Package, [](int32_t c) -> ZorvaEngine::Object* { return LoadChapterInfo(c); }, chapter);
        check(
            entry->kind2Package, [](int32_t c) -> ZorvaEngine::Object* { return LoadChapterKind2(c); }, chapter);
        check(
            entry->kind3Package, [](int32_t c) -> ZorvaEngine::Object* { return LoadChapterKind3(c); }, chapter);
        check(
            entry->kind6Package, [](int32_t c) { return LoadChapterKind6(c); }, chapter);
    }
    return unloadable;
}

bool ContentCache::IsChapterInstalled(int32_t chapter)
{
    // An unlisted chapter counts as not installed, whatever files lie on the disk.
    ChapterEntry* entry = FindEntry(chapter);
    return entry != nullptr && GetStorage()->IsChapterInstalled(entry);
}

bool ContentCache::AreChaptersInstalled(int32_t first, int32_t last)
{
    // Stops at the first gap: for 3 to 5 with 4 missing, chapter 5 is not asked about.
    for (int32_t chapter = first; chapter <= last; ++chapter)
        if (!IsChapterInstalled(chapter))
            return false;
    return true;
}

bool ContentCache::HasChapterEntry(int32_t chapter)
{
    return FindEntry(chapter) != nullptr;
}

bool ContentCache::HasMoreChapters(int32_t chapter)
{
    if (ZorvaEngine::Application::get_internetReachability() == 0)
        return false;
    ContentManifest* manifest = GetManifest();
    // Compares with the number of entries, not with their chapter numbers: with 5 entries, chapter
    // 4 gives true and chapter 5 gives false.
    return manifest != nullptr && manifest->chapters != nullptr && chapter < manifest->chapters->Count();
}

bool ContentCache::NeedsChapterDownload(int32_t chapter, int32_t levelId)
{
    // The comparison with the download level below needs a level number, so the id is converted
    // first.
    const int32_t level = LevelIds::LevelOf(levelId);
    ChapterAsset* info = LoadChapterInfo(chapter);
    if (info == nullptr)
        return false;
    // With a download level of 20, levels up to 20 ask for nothing, and level 21 is the first to
    // have the chapters checked.
    if (info->get_DownloadLevel() >= level)
        return false;
    // A next chapter that the manifest does not list counts as not installed, so the answer is
    // then true as well.
    return !AreChaptersInstalled(chapter, chapter + 1);
}

Tarvik::String* ContentCache::FindLevelFileNumber(int32_t levelId)
{
    Tarvik::String* file = FindLevelFile(levelId);
    if (file == nullptr)
        RaiseLevelMissing(levelId);
    return Text(std::to_string(ContentVersion::TrailingNumber(file)));
}

bool ContentCache::HasLevel(int32_t levelId)
{
    // The folder test comes first because FindLevelFile raises for a missing folder.
    return Tarvik::Directory::Exists(ContentPaths::ChapterFolder(GetCurrentChapter())) &&
           FindLevelFile(levelId) != nullptr;
}

Tarvik::Object* ContentCache::LoadLevel(int32_t levelId, Tarvik::SystemType* type,
                                        Tarvik::List<Zorva::Kits::JsonConverter*>* converters)
{
    Tarvik::String* file = FindLevelFile(levelId);
    if (file == nullptr)
        RaiseLevelMissing(levelId);
    Tarvik::Object* read = DataFileLoader::Read(Tarvik::New<FileTextSource>(file), converters, type);
    // Only a LevelData result is tested for being playable; other types are returned as read.
    if (auto* level = Tarvik::As<LevelData>(read))
        if (const std::string unplayable = level->FindUnplayable(); !unplayable.empty())
            Tarvik::Throw<LevelRefusedException>(Text(RefusedLine(levelId, unplayable)));
    return read;
}

bool ContentCache::CanPlayLevel(int32_t levelId)
{
    try
    {
        auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
        for (Zorva::Kits::JsonConverter* converter : *LevelData::CreateConverters())
            converters->Add(converter);
        // The level itself is dropped; all that counts is whether loading it raises.
        LoadLevel(levelId, Tarvik::TypeOf<LevelData>(), converters);
        return true;
    }
    catch (const Tarvik::ThrownException& e)
    {
        Tarvik::String* message = e.Get()->GetMessage();
        const std::string text = message != nullptr ? message->ToUtf8() : std::string();
        // A LevelRefusedException already carries the full line from RefusedLine; wrapping it
        // again would print the beginning twice.
        ZorvaEngine::Debug::LogError(
            Text(e.As<LevelRefusedException>() != nullptr ? text : RefusedLine(levelId, text)));
        return false;
    }
}

// Clears references only: files on the disk stay, and the next GetManifest reads the manifest file
// again.
void ContentCache::Reset()
{
    s_Manifest = nullptr;
    s_Storage = nullptr;
    s_RequiredAppVersion = nullptr;
    s_ApplicationVersion = nullptr;
    s_CurrentChapter = 0;
}
} // namespace Game

TARVIK_REGISTER(Game::ChapterFlag, Game::kGameImage, "Game", "ChapterFlag")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("chapter", &Game::ChapterFlag::chapter);
    r.Field("flag", &Game::ChapterFlag::flag);
}
TARVIK_REGISTER(Game::ChapterFlagList, Game::kGameImage, "Game", "ChapterFlagList")
{
    r.Constructor<Tarvik::List<Game::ChapterFlag*>*>();
    r.Field("flags", &Game::ChapterFlagList::flags);
    r.Method("IsSet", &Game::ChapterFlagList::IsSet);
}
TARVIK_REGISTER(Game::ContentCache, Game::kGameImage, "Game", "ContentCache")
{
    r.Method("GetManifest", &Game::ContentCache::GetManifest);
    r.Method("ManifestExists", &Game::ContentCache::ManifestExists);
    r.Method("SaveManifest", &Game::ContentCache::SaveManifest);
    r.Method("MergeAndSaveManifest", &Game::ContentCache::MergeAndSaveManifest);
    r.Method("GetStorage", &Game::ContentCache::GetStorage);
    r.Method("SetRequiredAppVersion", &Game::ContentCache::SetRequiredAppVersion);
    r.Method("GetRequiredAppVersion", &Game::ContentCache::GetRequiredAppVersion);
    r.Method("GetCurrentChapter", &Game::ContentCache::GetCurrentChapter);
    r.Method("SetCurrentChapter", &Game::ContentCache::SetCurrentChapter);
    r.Method("LoadChapterInfo", &Game::ContentCache::LoadChapterInfo);
    r.Method("LoadChapterKind2", &Game::ContentCache::LoadChapterKind2);
    r.Method("LoadChapterKind3", &Game::ContentCache::LoadChapterKind3);
    r.Method("LoadChapterKind6", &Game::ContentCache::LoadChapterKind6);
    r.Method("LoadSharedKind5", &Game::ContentCache::LoadSharedKind5);
    r.Method("LoadSharedKind8", &Game::ContentCache::LoadSharedKind8);
    r.Method("LoadNamedChapterAsset", &Game::ContentCache::LoadNamedChapterAsset);
    r.Method("GetChapterFlags", &Game::ContentCache::GetChapterFlags);
    r.Method("FindUnloadablePackages", &Game::ContentCache::FindUnloadablePackages);
    r.Method("IsChapterInstalled", &Game::ContentCache::IsChapterInstalled);
    r.Method("AreChaptersInstalled", &Game::ContentCache::AreChaptersInstalled);
    r.Method("HasChapterEntry", &Game::ContentCache::HasChapterEntry);
    r.Method("HasMoreChapters", &Game::ContentCache::HasMoreChapters);
    r.Method("NeedsChapterDownload", &Game::ContentCache::NeedsChapterDownload);
    r.Method("CanPlayLevel", &Game::ContentCache::CanPlayLevel);
    r.Method("FindLevelFileNumber", &Game::ContentCache::FindLevelFileNumber);
    r.Method("LoadLevel", &Game::ContentCache::LoadLevel);
}
