#pragma once
// The network time, asked once per run: first from the backend's time endpoint (a JSON document), and when
// that request fails with a network error, from an NTP server over UDP. After a synchronisation "now" is the
// synchronised time plus the real time elapsed since the synchronisation started; before it, the device's
// universal time. The addresses are settings of the built-in resources.

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

#include <cstddef>
#include <cstdint>

namespace Game
{
// "Settings/ServerTime" of the built-in resources.
class ServerTimeSettings final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(ServerTimeSettings, ZorvaEngine::ScriptableObject)

public:
    static Tarvik::String* ResourcePath();

    Tarvik::String* TimeEndpoint = nullptr;
    Tarvik::String* NtpHost = nullptr;
    int32_t NtpPort = 123;
};

// The time endpoint's answer: its first member is the time.
class ServerTimeAnswer final : public Tarvik::Object
{
    TARVIK_CLASS(ServerTimeAnswer, Tarvik::Object)

public:
    Tarvik::DateTime dateTime{};
};

class ServerTime final : public Tarvik::Object
{
    TARVIK_CLASS(ServerTime, Tarvik::Object)

public:
    static constexpr size_t kNtpPacketSize = 48;
    static constexpr int32_t kNtpReceiveTimeoutMs = 3000;

    // Starts a synchronisation and returns at once; Synced tells how it went.
    static void Sync();
    static Tarvik::DateTime Now();
    static bool HasServerTime() { return s_hasServerTime; }
    static void add_Synced(Tarvik::Action<bool>* handler) { Tarvik::AddHandler(s_Synced, handler); }
    static void remove_Synced(Tarvik::Action<bool>* handler) { Tarvik::RemoveHandler(s_Synced, handler); }
    // Blocks for at most the receive time-out. IOException when the exchange fails, FormatException when the
    // answer holds no time.
    static Tarvik::DateTime GetNetworkTime();
    // The transmit time of an NTP answer as UTC; FormatException for an answer shorter than a packet or one
    // whose transmit time is zero.
    static Tarvik::DateTime FromNtpAnswer(const uint8_t* answer, size_t length);
    static uint32_t SwapEndianness(uint32_t value);
    // The time endpoint's JSON answer; the JSON kit's errors for text that is no answer.
    static Tarvik::DateTime ReadAnswer(Tarvik::String* text);
    // The routine Sync starts; the returned task ends with the failure when the synchronisation fails.
    static Tarvik::Async<> SyncAsync();

    // The settings in use: loaded from the built-in resources on first use unless set.
    static ServerTimeSettings* get_Settings();
    static void set_Settings(ServerTimeSettings* settings) { s_Settings = settings; }
    // Forgets the synchronisation, the handlers and the settings, as a new run would.
    static void ResetForTests();
    // As a synchronisation that received the time just now would leave it.
    static void SynchroniseForTests(Tarvik::DateTime serverTime);

private:
    static bool s_hasServerTime;
    static Tarvik::Action<bool>* s_Synced;
    static Tarvik::DateTime s_serverTime;
    static float s_realtimeAtSync;
    static Tarvik::Object* s_syncLock;
    static ServerTimeSettings* s_Settings;
};
} // namespace Game
