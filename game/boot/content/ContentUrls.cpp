/*
 * Builds the addresses of manifests, chapter folders and packages by resolving relative texts
 * against one of two base addresses. The bases are made on first use from the settings and kept in
 * statics; replacing the settings drops both, so the next address follows the new ones. PackageUri
 * and RelativePackagePath take their file texts from the same helpers, which keeps the requested
 * address and the laid-out path in step.
 */
#include "game/boot/content/ContentUrls.h"

#include "game/boot/content/ContentNames.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace Game
{
// Null in any of these three means not built yet, and the getters fill them on demand.
ContentSettings* ContentUrls::s_Settings = nullptr;
Tarvik::Uri* ContentUrls::s_ServerBase = nullptr;
Tarvik::Uri* ContentUrls::s_AppPackageBase = nullptr;

namespace
{
// The per-kind file texts; {chapter}, {version} and the platform name filled in.
std::string ChapterArchiveName(int32_t version, int32_t chapter)
{
    // The version comes first in this parameter list but last in ChapterBundleName, and both
    // numbers are int32_t, so the compiler does not notice a swap. Chapter 3 at version 12 gives
    // "chapter3_v12" and the extension.
    return "chapter" + std::to_string(chapter) + "_v" + std::to_string(version) + ContentNames::kArchiveExtension;
}

std::string ChapterBundleName(const std::string& platform, int32_t chapter, ContentKind kind, int32_t version)
{
    // The kind's name is both a folder and the start of the file name: iOS, chapter 3,
    // ChapterInfo, version 12 gives "iOS/ChapterInfo/v12/ChapterInfo3" and the extension. Changing
    // a text in KindName therefore moves the packages of that kind.
    const std::string name = ContentUrls::KindName(kind);
    return platform + "/" + name + "/v" + std::to_string(version) + "/" + name + std::to_string(chapter) +
           ContentNames::kBundleExtension;
}

std::string SharedName(ContentKind kind, int32_t version)
{
    const std::string v = "v" + std::to_string(version) + "/";
    switch (kind)
    {
    case ContentKind::GameData:
        return std::string(ContentUrls::kPlatformName) + "/" + v + ContentNames::kGameDataAsset +
               ContentNames::kBundleExtension;
    case ContentKind::SharedData:
        // The + 1 skips the constant's first character. This package has no platform folder in its
        // path, unlike the other two shared ones.
        return v + std::string(ContentNames::kChapterFlagsFile + 1) + ContentNames::kDataExtension;
    case ContentKind::SharedArt:
        return std::string(ContentUrls::kPlatformName) + "/" + v + ContentNames::kSharedArtAsset +
               ContentNames::kBundleExtension;
    default:
        // Empty text stands for "no such package": PackageUri turns it into an exception,
        // RelativePackagePath hands it on.
        return {};
    }
}

std::string ChapterFolderText(int32_t chapter)
{
    // The closing slash matters, because resolving a relative address replaces whatever follows
    // the base's last slash; without it the chapter number would be lost.
    return std::string(ContentNames::kChaptersFolder) + "/" + std::to_string(chapter) + "/";
}

bool IsChapterBundle(ContentKind kind)
{
    // ChapterData is left out on purpose of the dispatch: it then reaches SharedName, gets the
    // empty text and is refused.
    return kind == ContentKind::ChapterInfo || kind == ContentKind::ChapterBoard ||
           kind == ContentKind::ChapterEconomy || kind == ContentKind::ChapterExtras;
}

[[noreturn]] void ThrowUnknownKind(ContentKind kind)
{
    Tarvik::Throw<Tarvik::ArgumentException>(
        ("No package address for content kind " + ContentUrls::KindName(kind)).c_str(), "kind");
}
} // namespace

std::string ContentUrls::KindName(ContentKind kind)
{
    // The enumerator's number is the index, so the entries must stay in the enumeration's order
    // and the bound of 9 below must change with the table.
    static const char* const kNames[] = {"ChapterArchive", "ChapterInfo", "ChapterBoard",
                                         "ChapterEconomy", "ChapterData", "GameData",
                                         "ChapterExtras",  "SharedData",  "SharedArt"};
    const auto index = static_cast<int32_t>(kind);
    return index >= 0 && index < 9 ? kNames[index] : std::to_string(index);
}

Tarvik::String* ContentSettings::ResourcePath()
{
    return Tarvik::String::New("Settings/Content");
}

ContentSettings* ContentUrls::get_Settings()
{
    // A failed load leaves the static null, so the exception below is not final: the next call
    // tries the resources again.
    if (s_Settings == nullptr)
        s_Settings = Tarvik::As<ContentSettings>(
            ZorvaEngine::Resources::Load(ContentSettings::ResourcePath(), Tarvik::TypeOf<ContentSettings>()));
    if (s_Settings == nullptr)
        Tarvik::Throw<Tarvik::InvalidOperationException>("No content settings in the resources.");
    return s_Settings;
}

void ContentUrls::set_Settings(ContentSettings* settings)
{
    // Both bases were derived from the old settings and must go with them. Changing a field of the
    // settings object in place does not reach a base already built; passing the object in again
    // does.
    s_Settings = settings;
    s_ServerBase = nullptr;
    s_AppPackageBase = nullptr;
}

void ContentUrls::Reset()
{
    set_Settings(nullptr);
}

Tarvik::Uri* ContentUrls::BaseUri(bool fromAppPackage)
{
    if (fromAppPackage)
    {
        if (s_AppPackageBase == nullptr)
        {
            // Folder and root are joined without a separator, so the setting has to bring its own:
            // "/app/Raw" and "Content/" would become "/app/RawContent/". A null part counts as
            // empty.
            ContentSettings* settings = get_Settings();
            Tarvik::String* root = ZorvaEngine::Application::get_streamingAssetsPath();
            const std::string folder =
                (root != nullptr ? root->ToUtf8() : std::string()) +
                (settings->AppPackageFolder != nullptr ? settings->AppPackageFolder->ToUtf8() : std::string());
            s_AppPackageBase = Tarvik::New<Tarvik::Uri>(Tarvik::String::New(Tarvik::Uri::FromFilePath(folder)));
        }
        return s_AppPackageBase;
    }
    if (s_ServerBase == nullptr)
    {
        ContentSettings* settings = get_Settings();
        // Raised before anything is stored, so a later call with an address set still succeeds.
        // The application package's base never needs this setting.
        if (settings->ServerBaseUrl == nullptr)
            Tarvik::Throw<Tarvik::InvalidOperationException>("No content server address is set.");
        s_ServerBase = Tarvik::New<Tarvik::Uri>(settings->ServerBaseUrl);
    }
    return s_ServerBase;
}

Tarvik::Uri* ContentUrls::ManifestUri(bool fromAppPackage)
{
    return Tarvik::New<Tarvik::Uri>(
        BaseUri(fromAppPackage), Tarvik::String::New(fromAppPackage ? kAppPackageManifestName : kServerManifestName));
}

Tarvik::Uri* ContentUrls::ChapterUri(int32_t chapter, bool fromAppPackage)
{
    return Tarvik::New<Tarvik::Uri>(BaseUri(fromAppPackage), Tarvik::String::New(ChapterFolderText(chapter)));
}

Tarvik::String* ContentUrls::ChapterPackageName(Tarvik::String* platform, int32_t chapter, ContentKind kind,
                                                int32_t version)
{
    return Tarvik::String::New(
        ChapterBundleName(platform != nullptr ? platform->ToUtf8() : std::string(), chapter, kind, version));
}

Tarvik::Uri* ContentUrls::PackageUri(int32_t chapter, ContentKind kind, int32_t version, bool fromAppPackage)
{
    Tarvik::String* platform = Tarvik::String::New(kPlatformName);
    // The archive lies directly in the chapter's folder, while the bundles lie deeper, below
    // platform, kind and version.
    if (kind == ContentKind::ChapterArchive)
        return Tarvik::New<Tarvik::Uri>(ChapterUri(chapter, fromAppPackage),
                                        Tarvik::String::New(ChapterArchiveName(version, chapter)));
    if (IsChapterBundle(kind))
        return Tarvik::New<Tarvik::Uri>(ChapterUri(chapter, fromAppPackage),
                                        ChapterPackageName(platform, chapter, kind, version));
    // From here on the chapter number plays no part, since shared packages resolve against the
    // base itself.
    const std::string shared = SharedName(kind, version);
    if (shared.empty())
        ThrowUnknownKind(kind);
    return Tarvik::New<Tarvik::Uri>(BaseUri(fromAppPackage), Tarvik::String::New(shared));
}

std::string ContentUrls::RelativePackagePath(int32_t chapter, ContentKind kind, int32_t version)
{
    // The cases must stay the same as in PackageUri, or the files laid out would not be where they
    // are asked for.
    if (kind == ContentKind::ChapterArchive)
        return ChapterFolderText(chapter) + ChapterArchiveName(version, chapter);
    if (IsChapterBundle(kind))
        return ChapterFolderText(chapter) + ChapterBundleName(kPlatformName, chapter, kind, version);
    return SharedName(kind, version);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ContentSettings, kGameImage, "Game", "ContentSettings")
{
    r.Field("ServerBaseUrl", &ContentSettings::ServerBaseUrl);
    r.Field("AppPackageFolder", &ContentSettings::AppPackageFolder);
    r.Field("ManifestTimeoutMilliseconds", &ContentSettings::ManifestTimeoutMilliseconds);
    r.Field("MaxPackageBytes", &ContentSettings::MaxPackageBytes);
}
TARVIK_REGISTER(ContentUrls, kGameImage, "Game", "ContentUrls")
{
    r.Method("BaseUri", &ContentUrls::BaseUri);
    r.Method("ManifestUri", &ContentUrls::ManifestUri);
    r.Method("ChapterUri", &ContentUrls::ChapterUri);
    r.Method("PackageUri", &ContentUrls::PackageUri);
    r.Method("ChapterPackageName", &ContentUrls::ChapterPackageName);
}
