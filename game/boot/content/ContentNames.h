#pragma once
// The fixed texts of the content cache, in one place: the package files' extensions, the names of the
// manifest, the chapters folder and the shared files, the temporary suffix, the chapter assets' prefixes and
// the patterns that find data files. The shipped content and the content server use the same names.
//
// Two kinds of shared names: asset names (what a bundle is asked for, what the manifest names a package and
// what ClearAll deletes) are bare names, so that PackagePath never sees a rooted name; file names that the
// shared loaders append to the persistent data path by plain concatenation begin with a separator.

namespace Game::ContentNames
{
constexpr const char* kArchiveExtension = ".zip";
constexpr const char* kDataExtension = ".json";
constexpr const char* kBundleExtension = ".bundle";

constexpr const char* kManifestName = "manifest";
constexpr const char* kChaptersFolder = "chapters";
constexpr const char* kTemporarySuffix = ".part";

// Chapter assets: the prefix followed directly by the chapter number names the asset and its file.
constexpr const char* kChapterInfoPrefix = "chapterinfo";
constexpr const char* kChapterBoardPrefix = "chapterboard";
constexpr const char* kChapterEconomyPrefix = "chaptereconomy";
constexpr const char* kChapterExtrasPrefix = "chapterextras";

// The shared bundles of kinds 5 and 8 and the shared data file of kind 7.
constexpr const char* kGameDataAsset = "gamedata";
constexpr const char* kGameDataFile = "/gamedata";
constexpr const char* kSharedArtAsset = "sharedart";
constexpr const char* kSharedArtFile = "/sharedart";
constexpr const char* kChapterFlagsFile = "/chapterflags";

// Data files of a chapter: "level" followed by the six-digit level identifier, then '_' and the file's own
// number ("level001002_3.json"). Everything but digits is dropped before a name part is read as a number.
constexpr const char* kLevelFilePrefix = "level";
constexpr const char* kDataFilePattern = "*.json";
// What a new chapter archive replaces in the chapter folder before it is unpacked.
constexpr const char* kArchiveCleanPattern = "*.json";
} // namespace Game::ContentNames
