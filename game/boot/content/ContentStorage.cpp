/*
 * Writes, installs, checks and deletes the package files of the content cache. A package passes
 * through OpenWrite, which opens its temporary path, and then Commit, which moves that file to the
 * installed path or unpacks it; the stream has to be closed in between, since it shares the file
 * with nobody. Both paths come from ContentPaths::PackagePath with the same chapter, name and
 * kind, and the last argument picks the temporary one. Chapter archives take their own branch
 * throughout, because they are installed as several files in a chapter folder. The class keeps no
 * state, so each query looks at the disk again.
 */
#include "game/boot/content/ContentStorage.h"

#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Directory.h"
#include "Tarvik/File.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
// 4 MiB, or 4,194,304 bytes, so that many small writes of a download reach the disk as fewer large
// ones.
constexpr int32_t kWriteBufferSize = 4 * 1024 * 1024;

std::string KindName(ContentKind kind)
{
    return std::to_string(static_cast<int32_t>(kind));
}

void StorageLog(const std::string& text)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(text));
}

// Expects an existing folder; IsInstalled tests for it before calling.
bool HasFileMatching(Tarvik::String* folder, const char* pattern)
{
    return Tarvik::Directory::GetFiles(folder, Tarvik::String::New(pattern))->Length() > 0;
}
} // namespace

Tarvik::FileStream* ContentStorage::OpenWrite(ContentPackage* package)
{
    if (package == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("package");
    Tarvik::String* path = ContentPaths::PackagePath(package->chapter, package->name, package->kind, true);
    Tarvik::String* folder = Tarvik::Path::GetDirectoryName(path);
    // FileMode::Create makes the file but not its folder. A path without a folder part gives null
    // or an empty string, and then there is nothing to create.
    if (folder != nullptr && folder->Length() > 0 && !Tarvik::Directory::Exists(folder))
        Tarvik::Directory::CreateDirectory(folder);
    StorageLog("Content download of kind " + KindName(package->kind) + " writes " + path->ToUtf8());
    // Create truncates what an interrupted download left behind, so old bytes cannot trail a
    // shorter new file. The last argument asks for asynchronous I/O.
    return Tarvik::New<Tarvik::FileStream>(path, Tarvik::FileMode::Create, Tarvik::FileAccess::Write,
                                           Tarvik::FileShare::None, kWriteBufferSize, true);
}

void ContentStorage::Commit(ContentPackage* package)
{
    if (package == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("package");
    if (package->kind == ContentKind::ChapterArchive)
    {
        // The old data files go first: unpacking alone would leave behind those that the new
        // archive no longer contains.
        ClearArchiveFolder(package);
        ContentPaths::UnpackArchive(package->chapter, package->name);
        return;
    }
    Tarvik::String* installed = ContentPaths::PackagePath(package->chapter, package->name, package->kind, false);
    Tarvik::String* temp = ContentPaths::PackagePath(package->chapter, package->name, package->kind, true);
    StorageLog("Content of kind " + KindName(package->kind) + " installed from " + temp->ToUtf8() + " to " +
        installed->ToUtf8());
    // The move does not replace an existing file, so the old one has to be deleted before it.
    if (Tarvik::File::Exists(installed))
        Tarvik::File::Delete(installed);
    Tarvik::File::Move(temp, installed);
}

void ContentStorage::Remove(ContentPackage* package)
{
    if (package == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("package");
    if (package->kind == ContentKind::ChapterArchive)
    {
        ClearArchiveFolder(package);
        return;
    }
    Tarvik::String* installed = ContentPaths::PackagePath(package->chapter, package->name, package->kind, false);
    if (Tarvik::File::Exists(installed))
        Tarvik::File::Delete(installed);
    StorageLog("Content of kind " + KindName(package->kind) + " removed: " + installed->ToUtf8());
}

void ContentStorage::ClearArchiveFolder(ContentPackage* package)
{
    // Both callers have already tested the kind. The check here keeps a package of another kind
    // from emptying the chapter folder if a new caller forgets to.
    if (package->kind != ContentKind::ChapterArchive)
        return;
    Tarvik::String* folder = ContentPaths::ChapterFolder(package->chapter);
    if (!Tarvik::Directory::Exists(folder))
        return;
    // Only files that match the pattern are deleted; the folder and anything else in it stay. The
    // array is complete before the loop starts, so deleting does not disturb the iteration.
    Tarvik::Array<Tarvik::String*>* files =
        Tarvik::Directory::GetFiles(folder, Tarvik::String::New(ContentNames::kArchiveCleanPattern));
    for (int32_t i = 0; i < files->Length(); ++i)
        Tarvik::File::Delete((*files)[i]);
}

bool ContentStorage::IsInstalled(ContentPackage* package)
{
    if (package == nullptr)
        return false;
    if (package->kind == ContentKind::ChapterArchive)
    {
        Tarvik::String* folder = ContentPaths::ChapterFolder(package->chapter);
        // The folder test has to come first, because listing the files of a missing folder throws.
        return Tarvik::Directory::Exists(folder) && HasFileMatching(folder, ContentNames::kDataFilePattern);
    }
    return Tarvik::File::Exists(ContentPaths::PackagePath(package->chapter, package->name, package->kind, false));
}

bool ContentStorage::IsChapterInstalled(ChapterEntry* entry)
{
    if (entry == nullptr)
        return false;
    // A null slot makes IsInstalled answer false, and so the whole chapter. The loop stops at the
    // first package that is not installed.
    for (ContentPackage* package :
         {entry->kind2Package, entry->kind3Package, entry->kind1Package, entry->kind0Package, entry->kind6Package})
        if (!IsInstalled(package))
            return false;
    return true;
}

void ContentStorage::ClearAll()
{
    Tarvik::String* chapters = ContentPaths::get_ChaptersRoot();
    // The second argument deletes the folder with everything in it.
    if (Tarvik::Directory::Exists(chapters))
        Tarvik::Directory::Delete(chapters, true);
    // The game data lies outside the chapters folder, so it is deleted by its own path. The
    // chapter argument 0 is a filler, as this kind ignores the chapter.
    Tarvik::String* gameData =
        ContentPaths::PackagePath(0, Tarvik::String::New(ContentNames::kGameDataAsset), ContentKind::GameData, false);
    if (Tarvik::File::Exists(gameData))
        Tarvik::File::Delete(gameData);
    StorageLog("Content cache cleared");
}
} // namespace Game

TARVIK_REGISTER(Game::IContentStorage, Game::kGameImage, "Game", "IContentStorage")
{
    r.Method("OpenWrite", &Game::IContentStorage::OpenWrite);
    r.Method("Commit", &Game::IContentStorage::Commit);
    r.Method("IsInstalled", &Game::IContentStorage::IsInstalled);
    r.Method("IsChapterInstalled", &Game::IContentStorage::IsChapterInstalled);
    r.Method("ClearAll", &Game::IContentStorage::ClearAll);
}
TARVIK_REGISTER(Game::ContentStorage, Game::kGameImage, "Game", "ContentStorage")
{
    r.Implements<Game::IContentStorage>();
    r.Method("OpenWrite", &Game::ContentStorage::OpenWrite);
    r.Method("Commit", &Game::ContentStorage::Commit);
    r.Method("IsInstalled", &Game::ContentStorage::IsInstalled);
    r.Method("IsChapterInstalled", &Game::ContentStorage::IsChapterInstalled);
    r.Method("ClearAll", &Game::ContentStorage::ClearAll);
    // Registered on the class alone, since IContentStorage does not declare it.
    r.Method("Remove", &Game::ContentStorage::Remove);
}
