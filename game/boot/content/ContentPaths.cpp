/*
 * Turns a chapter number, a package name and a kind into a file path, and turns version texts and
 * data-file names into numbers that can be compared. Each path is built from CacheRoot, which asks
 * the engine again on every call, so nothing is cached and a missing data path throws before a
 * path exists. PackagePath also checks the manifest's name before joining it to a folder.
 * UnpackArchive is the one method here that works on files, and it finds its archive through
 * PackagePath. The version and name helpers keep no state.
 */
#include "game/boot/content/ContentPaths.h"

#include "game/boot/content/ContentNames.h"
#include "game/boot/content/NativeWrappers.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/File.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"

#include <cctype>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
namespace
{
// Without a persistent data path every cache path would be relative to the process's current folder, where
// a commit or a clear must not act.
std::string CacheRoot()
{
    std::string root = ZorvaEngine::Application::get_persistentDataPath()->ToUtf8();
    if (root.empty())
        Tarvik::Throw<Tarvik::InvalidOperationException>("The content cache has no persistent data path");
    return root;
}

std::string ChaptersRootUtf8()
{
    return Tarvik::Path::CombineUtf8(CacheRoot(), ContentNames::kChaptersFolder);
}

std::string ChapterFolderUtf8(int32_t chapter)
{
    return Tarvik::Path::CombineUtf8(ChaptersRootUtf8(), std::to_string(chapter));
}

// The switch has no default, so a number cast to ContentKind that matches none of the cases falls
// through to the throw and never gets a wrong extension.
const char* KindExtensionUtf8(ContentKind kind)
{
    switch (kind)
    {
    case ContentKind::ChapterArchive:
        return ContentNames::kArchiveExtension;
    case ContentKind::ChapterData:
    case ContentKind::SharedData:
        return ContentNames::kDataExtension;
    case ContentKind::ChapterInfo:
    case ContentKind::ChapterBoard:
    case ContentKind::ChapterEconomy:
    case ContentKind::GameData:
    case ContentKind::ChapterExtras:
    case ContentKind::SharedArt:
        return ContentNames::kBundleExtension;
    }
    Tarvik::Throw<Tarvik::ArgumentException>(
        ("No content file has the kind " + std::to_string(static_cast<int32_t>(kind))).c_str());
}

// Shared kinds belong to no chapter: PackagePath puts them straight into the cache root and
// ignores its chapter argument.
bool IsSharedKind(ContentKind kind)
{
    return kind == ContentKind::GameData || kind == ContentKind::SharedData || kind == ContentKind::SharedArt;
}

// A package name is a file name in its folder and nothing more.
void CheckPackageName(std::string_view name)
{
    // Any ".." is refused, even inside a longer name such as "a..b", which is stricter than path
    // rules need but keeps the test simple.
    const bool climbs = name == "." || name == ".." || name.find("..") != std::string_view::npos;
    // A zero byte is refused too, because file calls that take C strings would stop there and open
    // a different name from the one checked.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || climbs)
        Tarvik::Throw<Tarvik::ArgumentException>(
            ("Content package name refused, it would leave the cache: \"" + std::string(name) + "\"").c_str());
}

// Splits at every '.' and ','; an empty part counts as 0.
std::vector<int32_t> VersionParts(Tarvik::String* text)
{
    if (text == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("version");
    const std::string utf8 = text->ToUtf8();
    std::vector<int32_t> parts;
    size_t start = 0;
    // The loop runs one step past the last character so that the final part is stored as well.
    // "1..2" gives 1, 0, 2, and an empty text gives a single 0.
    for (size_t i = 0; i <= utf8.size(); ++i)
    {
        if (i < utf8.size() && utf8[i] != '.' && utf8[i] != ',')
            continue;
        const std::string_view part(utf8.data() + start, i - start);
        int32_t value = 0;
        if (!part.empty())
        {
            // std::from_chars takes a minus but no plus, so one leading plus is cut off first. A
            // lone "+" leaves no digits and raises the FormatException below.
            const std::string_view digits = part.front() == '+' ? part.substr(1) : part;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // Parsing must use up the whole part: "3b" stops early at 'b' and is refused, as is a
            // number too large for 32 bits.
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
                Tarvik::Throw<Tarvik::FormatException>(
                    ("Version part is not a number: \"" + std::string(part) + "\"").c_str());
        }
        parts.push_back(value);
        start = i + 1;
    }
    return parts;
}

// -1, 0 or 1 over the parts both versions have.
int CompareVersions(Tarvik::String* a, Tarvik::String* b)
{
    const std::vector<int32_t> left = VersionParts(a);
    const std::vector<int32_t> right = VersionParts(b);
    // The first differing part decides, compared as a number and not as text: 1.10 against 1.9
    // gives 1, since 10 is greater than 9.
    for (size_t i = 0; i < left.size() && i < right.size(); ++i)
        if (left[i] != right[i])
            return left[i] > right[i] ? 1 : -1;
    return 0;
}

std::string Digits(std::string_view text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    return digits;
}

// The digits as a number; false when there are none or they overflow.
bool ParseDigits(const std::string& digits, int32_t& value)
{
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
}

std::string ToLower(std::string text)
{
    // std::tolower is undefined for negative values, and bytes of non-ASCII UTF-8 can be negative
    // as char, hence the cast to unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ContainsIgnoringCase(const std::string& text, const std::string& part)
{
    return ToLower(text).find(ToLower(part)) != std::string::npos;
}

std::string SixDigits(int32_t number)
{
    // Sixteen bytes hold any 32-bit number with its sign and end mark. 1002 becomes "001002"; a
    // number longer than six digits is written in full, not cut.
    char text[16];
    std::snprintf(text, sizeof(text), "%06d", number);
    return text;
}
} // namespace

Tarvik::String* ContentPaths::get_CacheRoot()
{
    return Tarvik::String::New(CacheRoot());
}

Tarvik::String* ContentPaths::get_ChaptersRoot()
{
    return Tarvik::String::New(ChaptersRootUtf8());
}

Tarvik::String* ContentPaths::ChapterFolder(int32_t chapter)
{
    return Tarvik::String::New(ChapterFolderUtf8(chapter));
}

// Chapter 3, name "chapterinfo3" and kind ChapterInfo give chapters/3/chapterinfo3.bundle under
// the cache root. A null name, an unknown kind or a refused name throws before any path is joined.
Tarvik::String* ContentPaths::PackagePath(int32_t chapter, Tarvik::String* name, ContentKind kind, bool temporary)
{
    if (name == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("name");
    const std::string_view extension = KindExtensionUtf8(kind);
    const std::string utf8 = name->ToUtf8();
    CheckPackageName(utf8);
    const std::string folder = IsSharedKind(kind) ? CacheRoot() : ChapterFolderUtf8(chapter);
    std::string path = Tarvik::Path::ChangeExtensionUtf8(Tarvik::Path::CombineUtf8(folder, utf8), &extension);
    // The suffix is added after the extension has been replaced, giving "name.bundle.part"; added
    // earlier, it would itself be taken for the extension and lost.
    if (temporary)
        path += ContentNames::kTemporarySuffix;
    return Tarvik::String::New(path);
}

// Works on the ".part" file directly, so the archive needs no final name. The deletion comes last:
// if unpacking throws, the archive is still there. Old files in the chapter folder are not removed
// here.
void ContentPaths::UnpackArchive(int32_t chapter, Tarvik::String* name)
{
    Tarvik::String* archive = PackagePath(chapter, name, ContentKind::ChapterArchive, true);
    ZipArchiveBridge::Unzip(archive, ChapterFolder(chapter));
    Tarvik::File::Delete(archive);
    ZorvaEngine::Debug::Log(Tarvik::String::New("Content archive unpacked: " + archive->ToUtf8()));
}

Tarvik::String* ContentPaths::get_ManifestPath()
{
    const std::string_view extension = ContentNames::kDataExtension;
    return Tarvik::String::New(Tarvik::Path::ChangeExtensionUtf8(
        Tarvik::Path::CombineUtf8(CacheRoot(), ContentNames::kManifestName), &extension));
}

// Because extra parts are ignored, 1.2 is at least 1.2.5 and 1.2.5 is at least 1.2, while IsNewer
// is false both ways. A null text throws in both methods.
bool ContentVersion::IsAtLeast(Tarvik::String* a, Tarvik::String* b)
{
    return CompareVersions(a, b) >= 0;
}

bool ContentVersion::IsNewer(Tarvik::String* a, Tarvik::String* b)
{
    return CompareVersions(a, b) > 0;
}

Tarvik::String* ContentVersion::KindExtension(ContentKind kind)
{
    return Tarvik::String::New(KindExtensionUtf8(kind));
}

// The prefix may stand anywhere in the text, folder names included; null answers false.
bool ContentVersion::HasVersionPrefix(Tarvik::String* text)
{
    return text != nullptr && ContainsIgnoringCase(text->ToUtf8(), ContentNames::kLevelFilePrefix);
}

bool ContentVersion::MatchesVersion(Tarvik::String* text, int32_t number)
{
    // This test comes first so that a name without the prefix, such as "readme.json", answers
    // false and never reaches LeadingNumber, which throws when it finds no digits.
    if (text == nullptr ||
        !ContainsIgnoringCase(text->ToUtf8(), ContentNames::kLevelFilePrefix + SixDigits(number)))
        return false;
    // The text test alone would let longer numbers through: "level0010021_3.json" contains
    // "level001002", but its leading number is 10021, not 1002.
    return LeadingNumber(text) == number;
}

// For "chapters/1/level001002_3.json" the folders are dropped, the part before '_' is
// "level001002", its digits are "001002" and the result is 1002. Only '/' counts as a folder
// separator.
int32_t ContentVersion::LeadingNumber(Tarvik::String* path)
{
    if (path == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("path");
    const std::string utf8 = path->ToUtf8();
    const size_t slash = utf8.find_last_of('/');
    std::string fileName = slash == std::string::npos ? utf8 : utf8.substr(slash + 1);
    // Without a '_' the whole file name is kept, so digits in its extension would count as well.
    fileName = fileName.substr(0, fileName.find('_'));
    int32_t value = 0;
    if (!ParseDigits(Digits(fileName), value))
        Tarvik::Throw<Tarvik::FormatException>(("No number leads the name \"" + fileName + "\"").c_str());
    return value;
}

// "level001002_3.json" gives 3, from the digits of "3.json". Unlike LeadingNumber it never throws
// for null or a missing number, so a result of 0 can mean either no number or a real "_0"; an
// overflowing number also gives 0.
int32_t ContentVersion::TrailingNumber(Tarvik::String* text)
{
    if (text == nullptr)
        return 0;
    const std::string utf8 = text->ToUtf8();
    const size_t underscore = utf8.find_last_of('_');
    int32_t value = 0;
    if (underscore == std::string::npos || !ParseDigits(Digits(utf8.substr(underscore + 1)), value))
        return 0;
    return value;
}
} // namespace Game

TARVIK_REGISTER(Game::ContentPaths, Game::kGameImage, "Game", "ContentPaths")
{
    r.Method("get_CacheRoot", &Game::ContentPaths::get_CacheRoot);
    r.Method("get_ChaptersRoot", &Game::ContentPaths::get_ChaptersRoot);
    r.Method("ChapterFolder", &Game::ContentPaths::ChapterFolder);
    r.Method("PackagePath", &Game::ContentPaths::PackagePath);
    r.Method("UnpackArchive", &Game::ContentPaths::UnpackArchive);
    r.Method("get_ManifestPath", &Game::ContentPaths::get_ManifestPath);
}
TARVIK_REGISTER(Game::ContentVersion, Game::kGameImage, "Game", "ContentVersion")
{
    r.Method("IsAtLeast", &Game::ContentVersion::IsAtLeast);
    r.Method("IsNewer", &Game::ContentVersion::IsNewer);
    r.Method("KindExtension", &Game::ContentVersion::KindExtension);
    r.Method("HasVersionPrefix", &Game::ContentVersion::HasVersionPrefix);
    r.Method("MatchesVersion", &Game::ContentVersion::MatchesVersion);
    r.Method("LeadingNumber", &Game::ContentVersion::LeadingNumber);
    r.Method("TrailingNumber", &Game::ContentVersion::TrailingNumber);
    r.Method("get_FormatGeneration", &Game::ContentVersion::get_FormatGeneration);
}
