#pragma once
// Fetches the content manifest: read from the application package as shipped, or asked of the content
// server (with a time-out) and then given the overrides of the player's test group. Failures answer null and
// log one line; nothing is retried.

#include "game/boot/content/ContentRecords.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/Task.h"

namespace Game
{
class PlayerProfile;

class IManifestLoader
{
    TARVIK_INTERFACE(IManifestLoader)

public:
    virtual Tarvik::Async<ContentManifest*> LoadAsync(bool fromAppPackage) = 0;

protected:
    ~IManifestLoader() = default;
};

class ManifestLoader final : public Tarvik::Object, public IManifestLoader
{
    TARVIK_CLASS(ManifestLoader, Tarvik::Object)

public:
    ManifestLoader() = default;
    explicit ManifestLoader(PlayerProfile* profile) : profile(profile) {}

    Tarvik::Async<ContentManifest*> LoadAsync(bool fromAppPackage) override;

    PlayerProfile* profile = nullptr;
};
} // namespace Game
