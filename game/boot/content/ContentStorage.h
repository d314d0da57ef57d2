#pragma once
// The file operations of the content cache: a downloader writes a package's temporary file, `Commit`
// installs it (a move, or for a chapter archive an unpack), and the queries tell what is installed.
// Everything goes through ContentPaths, so no package name leaves the cache. File-system errors reach the
// caller. Main thread only.

#include "game/boot/content/ContentRecords.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/FileStream.h"
#include "Tarvik/Object.h"

namespace Game
{
class IContentStorage
{
    TARVIK_INTERFACE(IContentStorage)

public:
    virtual Tarvik::FileStream* OpenWrite(ContentPackage* package) = 0;
    virtual void Commit(ContentPackage* package) = 0;
    virtual bool IsInstalled(ContentPackage* package) = 0;
    virtual bool IsChapterInstalled(ChapterEntry* entry) = 0;
    virtual void ClearAll() = 0;

protected:
    ~IContentStorage() = default;
};

class ContentStorage final : public Tarvik::Object, public IContentStorage
{
    TARVIK_CLASS(ContentStorage, Tarvik::Object)

public:
    // A new stream on the package's temporary file (truncated), its folder made when missing.
    Tarvik::FileStream* OpenWrite(ContentPackage* package) override;
    // Moves the temporary file over the final one; a chapter archive replaces the chapter's data files.
    // FileNotFoundException when the temporary file is missing.
    void Commit(ContentPackage* package) override;
    // A chapter archive counts once one data file of its chapter is present.
    bool IsInstalled(ContentPackage* package) override;
    // Every slot installed; an empty slot is not.
    bool IsChapterInstalled(ChapterEntry* entry) override;
    // Removes the chapters and the shared game data; the other shared files and the manifest stay.
    void ClearAll() override;
    // Removes the package's installed file (a chapter archive: its chapter's data files), so that the next
    // update installs it again; nothing when it is not installed.
    void Remove(ContentPackage* package);

private:
    static void ClearArchiveFolder(ContentPackage* package);
};
} // namespace Game
