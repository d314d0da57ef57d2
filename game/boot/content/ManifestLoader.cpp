/*
 * Produces a manifest either from a blocking file read or from an awaited HTTP request, and
 * applies the test group's overrides to the latter only. Both ways keep a caught exception, log it
 * after the handler and answer null.
 */
#include "game/boot/content/ManifestLoader.h"

#include "game/boot/content/ContentUrls.h"
#include "game/boot/content/ManifestOverrides.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/HttpClient.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
void LogFailure(const char* what, Tarvik::Exception* error)
{
    Tarvik::String* message = error->GetMessage();
    ZorvaEngine::Debug::Log(
        Tarvik::String::New(std::string(what) + (message != nullptr ? message->ToUtf8() : std::string())));
}
} // namespace

Tarvik::Async<ContentManifest*> ManifestLoader::LoadAsync(bool fromAppPackage)
{
    ContentManifest* manifest = nullptr;
    Tarvik::Exception* failure = nullptr;
    if (fromAppPackage)
    {
        try
        {
            // The file reader wants a plain path, hence the local path of the file address.
            Tarvik::String* text = Tarvik::File::ReadAllText(ContentUrls::ManifestUri(true)->get_LocalPath());
            manifest = Zorva::Kits::JsonConvert::DeserializeObject<ContentManifest>(text);
        }
        catch (const Tarvik::ThrownException& error)
        {
            failure = error.Get();
        }
        if (failure != nullptr)
        {
            LogFailure("Shipped content manifest unreadable: ", failure);
            co_return nullptr;
        }
        co_return manifest;
    }

    auto* client = Tarvik::New<Tarvik::HttpClient>();
    try
    {
        // TimeSpan counts ticks of 100 ns, 10000 to the millisecond: 15000 ms become 150000000
        // ticks. Widening to 64 bits first keeps settings above 214748 ms from overflowing.
        client->set_Timeout(
            Tarvik::TimeSpan{int64_t{ContentUrls::get_Settings()->ManifestTimeoutMilliseconds} * 10000});
        Tarvik::String* text = co_await client->GetStringAsync(ContentUrls::ManifestUri(false)->get_AbsoluteUri());
        manifest = Zorva::Kits::JsonConvert::DeserializeObject<ContentManifest>(text);
        // Raised explicitly so that a missing profile lands in the handler below like any other
        // failure.
        if (profile == nullptr)
            Tarvik::detail::ThrowNullReference();
        // Apply raises for a null manifest or a missing override list, so these also end as a
        // logged failure and a null answer.
        ManifestOverrides::Apply(manifest, profile->get_TestGroup());
    }
    catch (const Tarvik::ThrownException& error)
    {
        failure = error.Get();
    }
    // Placed after the handler so that the client is released on success and on a caught failure
    // alike.
    client->Dispose();
    if (failure != nullptr)
    {
        LogFailure("Content manifest not fetched: ", failure);
        co_return nullptr;
    }
    co_return manifest;
}
} // namespace Game

TARVIK_REGISTER(Game::IManifestLoader, Game::kGameImage, "Game", "IManifestLoader") {}
TARVIK_REGISTER(Game::ManifestLoader, Game::kGameImage, "Game", "ManifestLoader")
{
    r.Implements<Game::IManifestLoader>();
    // Only the server path reads the profile; loading from the application package works without
    // it.
    Zorva::Kits::InjectField(r, "profile", &Game::ManifestLoader::profile);
}
