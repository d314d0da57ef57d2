#pragma once
// The backend event client, the client state and the reminders on a running game: the persistent data path
// in a temporary folder, frames on a fake engine clock (routines and waits), the game's clocks set by hand,
// the device offline unless a test puts it online, and helpers that read the queue, the store file and the
// bodies the loopback backend received.

#include "game/Tests/FramesFixture.h"

#include "game/boot/backend/BackendClient.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/GameTime.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace backendtest
{
// The game's clocks: UTC and local wall time (local two hours ahead) and the real time since start-up.
class TestClock final : public Game::TimeSource
{
public:
    Tarvik::DateTime UtcNow() override { return utc; }
    Tarvik::DateTime LocalNow() override { return local; }
    float RealtimeSinceStartup() override { return realtime; }
    float DeltaTime() override { return 0.0f; }
    bool IsInternetReachable() override { return false; }

    void Advance(double seconds)
    {
        const auto ticks = static_cast<int64_t>(seconds * Tarvik::DateTime::kTicksPerSecond);
        utc = utc.AddTicks(ticks);
        local = local.AddTicks(ticks);
        realtime += static_cast<float>(seconds);
    }

    Tarvik::DateTime utc = Tarvik::DateTime::FromParts(2030, 5, 6, 12, 0, 0, Tarvik::DateTime::kUtc);
    Tarvik::DateTime local = Tarvik::DateTime::FromParts(2030, 5, 6, 14, 0, 0, Tarvik::DateTime::kLocal);
    float realtime = 100.0f;
};

class BackendTest : public gametest::FramesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static void SetOnline(bool online);
    // The client state's backend client (Initialize has run).
    static Game::BackendClient* Client();
    // The names of the queued events, oldest first.
    static std::vector<std::string> QueuedNames(Game::BackendClient* client);
    static std::vector<std::string> NamesIn(Tarvik::List<Game::BackendEvent*>* events);
    // The event as the upload writes it: compact JSON.
    static std::string Json(Game::BackendEvent* event);
    // The parameter keys after the 17 common ones, in order.
    static std::vector<std::string> OwnKeys(Game::BackendEvent* event);
    static Tarvik::Object* Parameter(Game::BackendEvent* event, const char* key);
    // The text of the Base64 body of a request.
    static std::string Decoded(const std::string& body);
    // The names of the events the store file holds, oldest first.
    std::vector<std::string> StoredNames() const;
    // Initialises the client state with the fixture's profile.
    Game::ClientState* Initialized(bool enabled = true);

    TestClock m_Time;
    Game::PlayerProfile* m_Profile = nullptr;
};
} // namespace backendtest
