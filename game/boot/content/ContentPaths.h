#pragma once
// Where content lives in the cache under the persistent data path, and the texts that name it:
// `ContentPaths` builds the paths of the manifest, the chapter folders and the package files;
// `ContentVersion` compares dotted version texts and reads the numbers in data-file names.

#include "game/boot/content/ContentRecords.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class ContentPaths final : public Tarvik::Object
{
    TARVIK_CLASS(ContentPaths, Tarvik::Object)

public:
    // The persistent data path; InvalidOperationException when there is none.
    static Tarvik::String* get_CacheRoot();
    static Tarvik::String* get_ChaptersRoot();
    static Tarvik::String* ChapterFolder(int32_t chapter);
    // The package's file: the chapter folder (the cache root for kinds 5, 7 and 8) joined with the name, its
    // extension replaced by the kind's, plus the temporary suffix when asked. The name comes from the
    // server's manifest: a rooted name, or one holding a separator or "..", raises ArgumentException, so
    // that no open, commit, move or delete leaves the cache.
    static Tarvik::String* PackagePath(int32_t chapter, Tarvik::String* name, ContentKind kind, bool temporary);
    // Unpacks the chapter archive's temporary file into the chapter folder, then deletes it.
    static void UnpackArchive(int32_t chapter, Tarvik::String* name);
    static Tarvik::String* get_ManifestPath();
};

class ContentVersion final : public Tarvik::Object
{
    TARVIK_CLASS(ContentVersion, Tarvik::Object)

public:
    // Parts split at '.' and ','; an empty part is 0; FormatException for a part that is no number. Only
    // the parts both texts have are compared, so 1.2 equals 1.2.5.
    static bool IsAtLeast(Tarvik::String* a, Tarvik::String* b);
    static bool IsNewer(Tarvik::String* a, Tarvik::String* b);
    // ArgumentException for a value outside 0 to 8.
    static Tarvik::String* KindExtension(ContentKind kind);
    // The text holds the data-file prefix (ordinal, case ignored).
    static bool HasVersionPrefix(Tarvik::String* text);
    // The text holds the prefix followed by the six-digit identifier, and its leading number is the identifier.
    static bool MatchesVersion(Tarvik::String* text, int32_t number);
    // The digits of the file name's part before the first '_'; FormatException when there are none.
    static int32_t LeadingNumber(Tarvik::String* path);
    // The digits after the last '_'; 0 without '_' or digits.
    static int32_t TrailingNumber(Tarvik::String* text);
    static int32_t get_FormatGeneration() { return 2; }
};
} // namespace Game
