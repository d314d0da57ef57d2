#pragma once
// The records that describe downloadable content: a package (one file), a chapter's packages, the manifest
// that lists them, and the test-group overrides the server may add. The manifest has one JSON form for the
// content server, the application package and the cache; its member names are the fields' names.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Exception.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
// Decides a package file's folder, extension and how it is installed.
enum class ContentKind : int32_t
{
    ChapterArchive = 0, // a ZIP of the chapter's data files, unpacked into the chapter folder
    ChapterInfo = 1,
    ChapterBoard = 2,
    ChapterEconomy = 3,
    ChapterData = 4, // arrives only inside a chapter archive
    GameData = 5,    // shared, in the cache root
    ChapterExtras = 6,
    SharedData = 7, // shared data file
    SharedArt = 8,  // shared bundle
};

class ContentPackage final : public Tarvik::Object
{
    TARVIK_CLASS(ContentPackage, Tarvik::Object)

public:
    ContentPackage() : name(Tarvik::String::Empty()), versionName(Tarvik::String::Empty()) {}

    Tarvik::String* get_name() { return name; }
    void set_name(Tarvik::String* value) { name = value; }
    ContentKind get_kind() { return kind; }
    void set_kind(ContentKind value) { kind = value; }
    int32_t get_version() { return version; }
    void set_version(int32_t value) { version = value; }
    int32_t get_chapter() { return chapter; }
    void set_chapter(int32_t value) { chapter = value; }
    int64_t get_size() { return size; }
    void set_size(int64_t value) { size = value; }
    Tarvik::String* get_versionName() { return versionName; }
    void set_versionName(Tarvik::String* value) { versionName = value; }
    Tarvik::String* get_hash() { return hash; }
    void set_hash(Tarvik::String* value) { hash = value; }

    // Whether this is the application package's own copy of the package installed as `installed`: the same
    // version with another content hash. Only the data builder writes hashes, so a package without one (as
    // content servers list them) is never judged by it.
    bool IsOtherCopyOf(ContentPackage* installed);

    Tarvik::String* name = nullptr; // file name without extension
    ContentKind kind = ContentKind::ChapterArchive;
    int32_t version = -1;
    int32_t chapter = -1; // ignored for the shared kinds 5, 7 and 8
    int64_t size = 0;
    Tarvik::String* versionName = nullptr; // dotted, compared with ContentVersion.IsNewer
    // Hash of the package file's bytes as the data builder wrote it into the shipped manifest; null elsewhere.
    // The installed manifest keeps it, so that a package the application ships again with the same version
    // but other bytes (rebuilt sample data, an application update) is installed again.
    Tarvik::String* hash = nullptr;
};

class ChapterEntry final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterEntry, Tarvik::Object)

public:
    ChapterEntry();

    int32_t chapter = 0;
    // A parsed entry may carry null in a slot.
    ContentPackage* kind0Package = nullptr;
    ContentPackage* kind1Package = nullptr;
    ContentPackage* kind2Package = nullptr;
    ContentPackage* kind3Package = nullptr;
    ContentPackage* kind6Package = nullptr;
};

// Per-chapter package versions of an override; -1 keeps the published version.
class ChapterOverride final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterOverride, Tarvik::Object)

public:
    int32_t chapter = 0;
    int32_t kind1Version = -1;
    int32_t kind2Version = -1;
    int32_t kind3Version = -1;
    int32_t kind0Version = -1;
    int32_t kind6Version = -1;
};

// Other package versions for the player groups of a bit mask.
class ManifestOverride final : public Tarvik::Object
{
    TARVIK_CLASS(ManifestOverride, Tarvik::Object)

public:
    ManifestOverride() : chapters(Tarvik::New<Tarvik::List<ChapterOverride*>>()) {}

    int32_t id = 0;
    int32_t mask = 0;
    int32_t rootPackage1Version = -1;
    int32_t rootPackage3Version = -1;
    Tarvik::List<ChapterOverride*>* chapters = nullptr;
};

class ContentManifest final : public Tarvik::Object
{
    TARVIK_CLASS(ContentManifest, Tarvik::Object)

public:
    ContentManifest()
        : chapters(Tarvik::New<Tarvik::List<ChapterEntry*>>()),
          overrides(Tarvik::New<Tarvik::List<ManifestOverride*>>())
    {
    }

    // The first entry of the chapter; null when there is none.
    ChapterEntry* FindChapter(int32_t chapter);

    // The flag of entry 1 of the downloaded content's flag list, read once per run and kept; false while the
    // list or the entry is missing. It is the content's first feature switch.
    static bool IsEnabled();

    int32_t manifestVersion = 0; // a higher remote generation wipes the cache
    Tarvik::String* minAppVersion = nullptr;
    ContentPackage* rootPackage1 = nullptr;
    Tarvik::List<ChapterEntry*>* chapters = nullptr;
    ContentPackage* rootPackage2 = nullptr;
    ContentPackage* rootPackage3 = nullptr;
    int32_t overrideId = -1;
    Tarvik::List<ManifestOverride*>* overrides = nullptr;
};

// A content file the game needs is absent.
class ContentMissingException final : public Tarvik::Exception
{
    TARVIK_CLASS(ContentMissingException, Tarvik::Exception)

public:
    ContentMissingException() = default;
    explicit ContentMissingException(Tarvik::String* message) : Tarvik::Exception(message) {}
    explicit ContentMissingException(const char* message) : Tarvik::Exception(message) {}
};

// A level file that reads but cannot be played (a stage outside the map, a chance table of one colour, ...).
class LevelRefusedException final : public Tarvik::Exception
{
    TARVIK_CLASS(LevelRefusedException, Tarvik::Exception)

public:
    LevelRefusedException() = default;
    explicit LevelRefusedException(Tarvik::String* message) : Tarvik::Exception(message) {}
};
} // namespace Game

TARVIK_DECLARE_ENUM(Game::ContentKind)
