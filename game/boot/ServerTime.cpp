/*
 * Obtains the current time from a web endpoint or an NTP server and keeps it running from the real
 * time elapsed since. Sync starts SyncAsync, which requests the endpoint, polls until the request
 * is done and stores either ReadAnswer's result or, after a network error, GetNetworkTime's. The
 * state is static: s_serverTime and s_realtimeAtSync form a pair that Now combines, and
 * s_hasServerTime says whether the pair may be used. The Synced handlers are told the outcome,
 * whether it is a success or a failure.
 */
#include "game/boot/ServerTime.h"

#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"

#include "Tarvik/IOException.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"
#include "Tarvik/TypeOf.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace Game
{
namespace
{
using Tarvik::DateTime;

constexpr uint8_t kNtpClientRequest = 0x1B; // leap indicator 0, version 3, mode 3 (client)
// The transmit timestamp fills the last eight bytes of the 48-byte packet: seconds in 40 to 43,
// the fraction of a second in 44 to 47.
constexpr size_t kTransmitSeconds = 40;
constexpr size_t kTransmitFraction = 44;
constexpr int32_t kPollMilliseconds = 10;
// 1900-01-01 00:00:00 UTC, the NTP era's start.
const int64_t kNtpEpochTicks = DateTime::FromParts(1900, 1, 1, 0, 0, 0, DateTime::kUtc).Ticks();

void LogText(const std::string& text)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(text));
}

void LogFailure(const char* what, Tarvik::Exception* exception)
{
    // Takes the device's clock, not Now, and writes the parts without padding: five past nine
    // reads 9:5:0.
    const DateTime utc = TimeSource::Get().UtcNow();
    ZorvaEngine::Debug::LogError(Tarvik::String::New(
        std::string(what) + ": " + (exception != nullptr ? exception->GetMessage()->ToUtf8() : std::string()) +
        " at " + std::to_string(utc.Year()) + "-" + std::to_string(utc.Month()) + "-" + std::to_string(utc.Day()) +
        " " + std::to_string(utc.Hour()) + ":" + std::to_string(utc.Minute()) + ":" + std::to_string(utc.Second()) +
        " UTC"));
}

uint32_t ReadBigEndian(const uint8_t* bytes)
{
    uint32_t value;
    // Copied rather than read through a cast pointer, since a position inside a byte buffer need
    // not be aligned for a uint32_t. On a little-endian device the bytes 00 00 01 02 load as
    // 0x02010000, and the swap gives 0x00000102, which is 258.
    std::memcpy(&value, bytes, sizeof(value));
    return ServerTime::SwapEndianness(value);
}

// Closes the socket on every way out.
struct SocketHandle
{
    // Negative means no socket is held, so the destructor has nothing to close when socket()
    // failed.
    int fd = -1;
    ~SocketHandle()
    {
        if (fd >= 0)
            close(fd);
    }
};

[[noreturn]] void ThrowSocketError(const std::string& what)
{
    Tarvik::Throw<Tarvik::IOException>(what.c_str());
}
} // namespace

bool ServerTime::s_hasServerTime = false;
Tarvik::Action<bool>* ServerTime::s_Synced = nullptr;
DateTime ServerTime::s_serverTime{};
float ServerTime::s_realtimeAtSync = 0.0f;
Tarvik::Object* ServerTime::s_syncLock = nullptr;
ServerTimeSettings* ServerTime::s_Settings = nullptr;

Tarvik::String* ServerTimeSettings::ResourcePath()
{
    return Tarvik::String::New("Settings/ServerTime");
}

ServerTimeSettings* ServerTime::get_Settings()
{
    // A load that gives null is not remembered: the next call tries the resource again.
    if (s_Settings == nullptr)
        s_Settings = Tarvik::As<ServerTimeSettings>(ZorvaEngine::Resources::Load(
            ServerTimeSettings::ResourcePath(), Tarvik::TypeOf<ServerTimeSettings>()));
    return s_Settings;
}

void ServerTime::ResetForTests()
{
    s_hasServerTime = false;
    s_Synced = nullptr;
    s_serverTime = DateTime{};
    s_realtimeAtSync = 0.0f;
    s_Settings = nullptr;
}

void ServerTime::SynchroniseForTests(DateTime serverTime)
{
    s_hasServerTime = true;
    s_serverTime = serverTime;
    // The anchor is read together with the given time, so Now starts at serverTime and runs on
    // from there.
    s_realtimeAtSync = TimeSource::Get().RealtimeSinceStartup();
}

uint32_t ServerTime::SwapEndianness(uint32_t value)
{
    // Each byte moves to its mirrored place: 0x11223344 becomes 0x44332211. Applying it twice
    // gives the value back.
    return ((value & 0x000000ffu) << 24) | ((value & 0x0000ff00u) << 8) | ((value & 0x00ff0000u) >> 8) |
           ((value & 0xff000000u) >> 24);
}

DateTime ServerTime::FromNtpAnswer(const uint8_t* answer, size_t length)
{
    // A short answer would leave the request's zero bytes where the time belongs, which reads as 1900.
    if (answer == nullptr || length < kNtpPacketSize)
        Tarvik::Throw<Tarvik::FormatException>("The NTP answer is shorter than a packet.");
    // Widened to 64 bits before the arithmetic below: the seconds times 1000 would overflow 32
    // bits.
    const uint64_t seconds = ReadBigEndian(answer + kTransmitSeconds);
    const uint64_t fraction = ReadBigEndian(answer + kTransmitFraction);
    if (seconds == 0 && fraction == 0)
        Tarvik::Throw<Tarvik::FormatException>("The NTP answer holds no transmit time.");
    // The fraction counts in units of 1/2^32 second, so 0x80000000 becomes 500 ms; anything below
    // a millisecond is cut off. A millisecond is 10000 ticks. As an example, 2208988800 seconds
    // with a zero fraction is 1970-01-01 00:00:00 UTC.
    const uint64_t milliseconds = seconds * 1000 + (fraction * 1000) / 0x100000000ull;
    return DateTime::FromTicks(kNtpEpochTicks + static_cast<int64_t>(milliseconds) * 10000, DateTime::kUtc);
}

DateTime ServerTime::ReadAnswer(Tarvik::String* text)
{
    auto* answer = Zorva::Kits::JsonConvert::DeserializeObject<ServerTimeAnswer>(text);
    // The deserializer can yield null without throwing; turning that into an exception lets
    // SyncAsync treat it like any other failure.
    if (answer == nullptr)
        Tarvik::Throw<Tarvik::FormatException>("The server time answer is empty.");
    return answer->dateTime;
}

DateTime ServerTime::GetNetworkTime()
{
    ServerTimeSettings* settings = get_Settings();
    if (settings == nullptr || settings->NtpHost == nullptr)
        Tarvik::Throw<Tarvik::InvalidOperationException>("No NTP host is set.");
    uint8_t packet[kNtpPacketSize] = {};
    packet[0] = kNtpClientRequest;

    addrinfo hints{};
    // IPv4 only, to match the AF_INET socket opened below.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const std::string host = settings->NtpHost->ToUtf8();
    const std::string port = std::to_string(settings->NtpPort);
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        ThrowSocketError("Cannot resolve the NTP host " + host);
    // The first address found is copied out so that the list can be freed here, before the steps
    // that may throw.
    sockaddr_storage endpoint{};
    const socklen_t endpointLength = found->ai_addrlen;
    std::memcpy(&endpoint, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);

    // From here on each throw closes the socket through the handle's destructor.
    SocketHandle socketHandle;
    socketHandle.fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (socketHandle.fd < 0)
        ThrowSocketError(std::string("Cannot open a socket: ") + std::strerror(errno));
    // Connecting a datagram socket sends nothing. It fixes the peer, so send and recv need no
    // address and datagrams from other senders are not delivered.
    if (connect(socketHandle.fd, reinterpret_cast<const sockaddr*>(&endpoint), endpointLength) != 0)
        ThrowSocketError(std::string("Cannot reach the NTP host: ") + std::strerror(errno));
    // Splits milliseconds into whole seconds and microseconds: 3000 gives 3 and 0, 2500 would give
    // 2 and 500000. UDP does not report a lost datagram, so without a limit recv could wait
    // forever.
    timeval timeout{kNtpReceiveTimeoutMs / 1000, (kNtpReceiveTimeoutMs % 1000) * 1000};
    setsockopt(socketHandle.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (send(socketHandle.fd, packet, sizeof(packet), 0) != static_cast<ssize_t>(sizeof(packet)))
        ThrowSocketError(std::string("Cannot send the NTP request: ") + std::strerror(errno));
    const ssize_t received = recv(socketHandle.fd, packet, sizeof(packet), 0);
    // Must come before the cast below: -1 as a size_t is a huge length that would pass
    // FromNtpAnswer's size check.
    if (received < 0)
        ThrowSocketError(std::string("No NTP answer: ") + std::strerror(errno));
    return FromNtpAnswer(packet, static_cast<size_t>(received));
}

namespace
{
// The failure a step raises, or null. Coroutine bodies here hold no handlers of their own: some compilers
// cannot lay out a handler around a suspension point.
template <class F> Tarvik::Exception* FailureOf(F&& step)
{
    try
    {
        step();
    }
    catch (const Tarvik::ThrownException& e)
    {
        return e.Get();
    }
    return nullptr;
}
} // namespace

Tarvik::Async<> ServerTime::SyncAsync()
{
    if (s_syncLock == nullptr)
        s_syncLock = Tarvik::New<Tarvik::Object>();
    Tarvik::Monitor::Enter(s_syncLock);
    ZorvaEngine::Networking::ZorvaWebRequest* request = nullptr;
    // A failure is kept here rather than thrown at once, so that the request is disposed, the lock
    // released and the handlers told before it ends the task.
    Tarvik::Exception* failure = nullptr;
    // With the time already known no request is made; the handlers are still called, with true.
    if (!s_hasServerTime)
    {
        failure = FailureOf(
            [&]
            {
                // The anchor is taken only when a synchronisation really starts, so a later Sync that finds
                // the time known keeps Now continuous.
                s_realtimeAtSync = TimeSource::Get().RealtimeSinceStartup();
                ServerTimeSettings* settings = get_Settings();
                if (settings == nullptr || settings->TimeEndpoint == nullptr)
                    Tarvik::Throw<Tarvik::InvalidOperationException>("No time endpoint is set.");
                request = ZorvaEngine::Networking::ZorvaWebRequest::Get(settings->TimeEndpoint);
                LogText("Asking the server time");
                request->SendWebRequest();
            });
        if (failure == nullptr)
        {
            while (!request->get_isDone())
                co_await Tarvik::Task::Delay(kPollMilliseconds);
            failure = FailureOf(
                [&]
                {
                    // Only a network error leads to NTP. Any other finished request goes to
                    // ReadAnswer, and text it cannot read becomes the failure.
                    if (request->get_isNetworkError())
                    {
                        Tarvik::String* error = request->get_error();
                        LogText("Server time request failed: " + (error != nullptr ? error->ToUtf8() : std::string()));
                        LogText("Asking the NTP server");
                        s_serverTime = GetNetworkTime();
                    }
                    else
                    {
                        Tarvik::String* text = request->get_downloadHandler()->get_text();
                        LogText("Server time answer: " + text->ToUtf8());
                        s_serverTime = ReadAnswer(text);
                    }
                    // Set last, after the time is stored: if either source throws, the flag stays
                    // false and Now keeps to the device's clock, ignoring the anchor already
                    // taken.
                    s_hasServerTime = true;
                });
        }
        // Null when the settings were missing and the step failed before creating a request.
        if (request != nullptr)
            request->Dispose();
    }
    Tarvik::Monitor::Exit(s_syncLock);
    if (s_Synced != nullptr)
        s_Synced->Invoke(failure == nullptr && s_hasServerTime);
    if (failure != nullptr)
        Tarvik::Raise(failure);
}

void ServerTime::Sync()
{
    try
    {
        // Nobody waits for the routine: it reports through Synced.
        Tarvik::Task* routine = SyncAsync();
        (void)routine;
    }
    catch (const Tarvik::ThrownException& e)
    {
        // Covers a call that throws by itself; a failure inside the routine is carried by its task
        // instead. The handlers are called here too, so that listeners are not left waiting.
        LogFailure("Server time synchronisation could not start", e.Get());
        if (s_Synced != nullptr)
            s_Synced->Invoke(s_hasServerTime);
    }
}

DateTime ServerTime::Now()
{
    if (!s_hasServerTime)
        return TimeSource::Get().UtcNow();
    // With an anchor of 10.0 s and a reading of 12.5 s, the result is the synchronised time plus
    // 2.5 s, or 25,000,000 ticks. The device's calendar clock plays no part once a time is stored.
    const double elapsed = TimeSource::Get().RealtimeSinceStartup() - s_realtimeAtSync;
    return s_serverTime.AddTicks(std::llround(elapsed * DateTime::kTicksPerSecond));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ServerTimeSettings, kGameImage, "Game", "ServerTimeSettings")
{
    r.Field("TimeEndpoint", &ServerTimeSettings::TimeEndpoint);
    r.Field("NtpHost", &ServerTimeSettings::NtpHost);
    r.Field("NtpPort", &ServerTimeSettings::NtpPort);
}
TARVIK_REGISTER(ServerTimeAnswer, kGameImage, "Game", "ServerTimeAnswer")
{
    r.Field("dateTime", &ServerTimeAnswer::dateTime);
}
TARVIK_REGISTER(ServerTime, kGameImage, "Game", "ServerTime")
{
    // The registered names are what a lookup by name must use: Now is found as get_Now, like a
    // property's getter.
    r.Method("Sync", &ServerTime::Sync);
    r.Method("get_Now", &ServerTime::Now);
    r.Method("add_Synced", &ServerTime::add_Synced);
    r.Method("remove_Synced", &ServerTime::remove_Synced);
    r.Method("GetNetworkTime", &ServerTime::GetNetworkTime);
    r.Method("SwapEndianness", &ServerTime::SwapEndianness);
}
