#pragma once
// Where content comes from: the content server (a setting) or a folder of the application package (the
// streaming-assets path followed by a folder setting), each holding the manifest, the shared packages and a
// folder per chapter. A package's address is built from its chapter, kind and version only, never from a
// name in a manifest, so a downloaded manifest cannot send a request anywhere but the configured server.

#include "game/boot/content/ContentRecords.h"

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"
#include "Tarvik/Uri.h"

#include <cstdint>
#include <string>

namespace Game
{
// "Settings/Content" of the built-in resources.
class ContentSettings final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(ContentSettings, ZorvaEngine::ScriptableObject)

public:
    static Tarvik::String* ResourcePath();

    // The content server's absolute base address; its folder ends with '/'.
    Tarvik::String* ServerBaseUrl = nullptr;
    // Appended to the streaming-assets path as it is.
    Tarvik::String* AppPackageFolder = nullptr;
    // How long the server's manifest may take.
    int32_t ManifestTimeoutMilliseconds = 15000;
    // The most a package whose answer declares no length may bring (256 MiB).
    int64_t MaxPackageBytes = int64_t{256} << 20;
};

class ContentUrls final : public Tarvik::Object
{
    TARVIK_CLASS(ContentUrls, Tarvik::Object)

public:
    static constexpr const char* kPlatformName = "iOS";
    static constexpr const char* kServerManifestName = "manifest.json";
    static constexpr const char* kAppPackageManifestName = "manifest.json";

    static Tarvik::Uri* BaseUri(bool fromAppPackage);
    static Tarvik::Uri* ManifestUri(bool fromAppPackage);
    static Tarvik::Uri* ChapterUri(int32_t chapter, bool fromAppPackage);
    // ArgumentException for kind 4 (it only arrives inside chapter archives) and for kinds that do not exist.
    static Tarvik::Uri* PackageUri(int32_t chapter, ContentKind kind, int32_t version, bool fromAppPackage);
    static Tarvik::String* ChapterPackageName(Tarvik::String* platform, int32_t chapter, ContentKind kind,
                                              int32_t version);
    // The package's place below either base, as PackageUri resolves it; what the data builder lays out.
    // Empty for the kinds PackageUri refuses.
    static std::string RelativePackagePath(int32_t chapter, ContentKind kind, int32_t version);

    // The kind's enumerator name ("ChapterInfo"); its number for a value that names no kind.
    static std::string KindName(ContentKind kind);

    // The settings in use: loaded from the built-in resources on first use unless set.
    static ContentSettings* get_Settings();
    static void set_Settings(ContentSettings* settings);
    // Forgets the bases and the settings (tests start afresh).
    static void Reset();

private:
    static ContentSettings* s_Settings;
    static Tarvik::Uri* s_ServerBase;
    static Tarvik::Uri* s_AppPackageBase;
};
} // namespace Game
