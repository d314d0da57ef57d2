/*
 * Keeps a list of events in memory and on disk and posts them one at a time to the configured
 * address from a background task. Report and Enqueue append and save under the queue lock; when
 * the length reaches a multiple of the batch size they call Flush, which decides on the caller's
 * thread whether SendBatchAsync may start. Accepted events leave the list and the rest wait for a
 * later batch. The queue lock covers only the list and its file, so events can be added while a
 * request is under way. Locks, cool-down, settings and the quit flag are shared by all clients.
 */
#include "game/boot/backend/BackendClient.h"

#include "game/boot/profile/GameFiles.h"
#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Convert.h"
#include "Tarvik/Directory.h"
#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/Format.h"
#include "Tarvik/HttpClient.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace Game
{
// The worker raises the first two flags when a batch ends, and the next Flush to get that far
// fills in the start time. The pause therefore counts from that Flush: if a batch ends at 100 s
// and the next such call comes at 130 s, it starts at 130 s.
std::atomic<bool> BackendClient::s_CoolDownActive{false};
std::atomic<bool> BackendClient::s_CoolDownStartPending{false};
std::atomic<float> BackendClient::s_CoolDownStart{0.0f};
Tarvik::SemaphoreSlim* BackendClient::s_QueueLock = nullptr;
Tarvik::SemaphoreSlim* BackendClient::s_SendLock = nullptr;
BackendSettings* BackendClient::s_Settings = nullptr;
// Kept apart from the pointer so that a load that found nothing is remembered and not repeated.
bool BackendClient::s_SettingsLoaded = false;
// Batches handed to a worker and not yet finished, over all clients; WaitUntilIdle polls it.
std::atomic<int32_t> BackendClient::s_Running{0};
std::atomic<bool> BackendClient::s_Quitting{false};

namespace
{
// Releases the queue's lock on every way out of the block that took it.
class QueueLockScope
{
public:
    QueueLockScope() { BackendClient::s_QueueLock->Wait(); }
    ~QueueLockScope() { BackendClient::s_QueueLock->Release(); }
    QueueLockScope(const QueueLockScope&) = delete;
    QueueLockScope& operator=(const QueueLockScope&) = delete;
};

void LogRefused(Tarvik::HttpResponseMessage* response)
{
    Tarvik::Object* args[2] = {Tarvik::Box(response->get_StatusCode()), response->get_ReasonPhrase()};
    ZorvaEngine::Debug::LogError(
        Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), BackendClient::kRefusedFormat, args, 2));
}

// The host of an absolute address from its authority (up to the path, query or fragment), without the port;
// empty when the authority carries credentials.
std::string HostOf(const std::string& text, size_t from)
{
    // Without a path, query or fragment the count becomes very large, and substr then simply takes
    // the rest of the text. For "host:8080/path" the authority is "host:8080" and the result
    // "host".
    const std::string authority = text.substr(from, text.find_first_of("/?#", from) - from);
    // Text before an @ is not the host: cutting "user:word@host" at its first colon would return
    // "user".
    if (authority.find('@') != std::string::npos)
        return std::string();
    // A bracketed IPv6 address has colons of its own, so it is cut after the bracket: "[::1]:80"
    // gives "[::1]". Without a closing bracket the result is empty.
    if (!authority.empty() && authority[0] == '[')
    {
        const size_t close = authority.find(']');
        return close == std::string::npos ? std::string() : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool IsLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    // A numeric address in 127.0.0.0/8, never a name that merely starts like one.
    return host.rfind("127.", 0) == 0 && host.find_first_not_of("0123456789.") == std::string::npos;
}
} // namespace

bool BackendClient::IsAllowedEndpoint(Tarvik::String* address)
{
    if (address == nullptr)
        return false;
    const std::string text = address->ToUtf8();
    constexpr std::string_view kSecure = "https://", kPlain = "http://";
    // The scheme is compared exactly, so one written in capitals is refused, and so is an address
    // without a host.
    if (text.rfind(kSecure, 0) == 0)
        return !HostOf(text, kSecure.size()).empty();
    // Events carry the player's identifiers: in the clear only to this device.
    return text.rfind(kPlain, 0) == 0 && IsLoopbackHost(HostOf(text, kPlain.size()));
}

namespace
{
// The failure's class and message; never the request, which carries the player's identifiers.
void LogFailed(Tarvik::Exception* failure)
{
    Tarvik::String* message = failure->GetMessage();
    Tarvik::Object* args[1] = {Tarvik::String::New(std::string(failure->GetClass()->Name()) + ": " +
                                                   (message != nullptr ? message->ToUtf8() : std::string()))};
    ZorvaEngine::Debug::LogError(
        Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), BackendClient::kFailedFormat, args, 1));
}
} // namespace

Tarvik::String* BackendSettings::ResourcePath()
{
    return Tarvik::String::New("Settings/Backend");
}

BackendSettings* BackendClient::get_Settings()
{
    if (!s_SettingsLoaded)
    {
        s_Settings = Tarvik::As<BackendSettings>(
            ZorvaEngine::Resources::Load(BackendSettings::ResourcePath(), Tarvik::TypeOf<BackendSettings>()));
        s_SettingsLoaded = true;
    }
    return s_Settings;
}

// Passing null also clears the loaded flag, so the next get_Settings reads the resource again.
void BackendClient::set_Settings(BackendSettings* settings)
{
    s_Settings = settings;
    s_SettingsLoaded = settings != nullptr;
}

// Creates only what is missing, so later clients share the first one's locks. Each has a single
// slot and is not re-entrant: a holder that waits on it again hangs.
void BackendClient::EnsureLocks()
{
    if (s_QueueLock == nullptr)
        s_QueueLock = Tarvik::New<Tarvik::SemaphoreSlim>(1, 1);
    if (s_SendLock == nullptr)
        s_SendLock = Tarvik::New<Tarvik::SemaphoreSlim>(1, 1);
}

BackendClient::BackendClient(PlayerProfile* profile, bool isEnabled)
{
    EnsureLocks();
    queue = Tarvik::New<Tarvik::List<BackendEvent*>>();
    // A TimeSpan counts ticks of 100 ns, which makes 10,000 of them per millisecond.
    timeout = Tarvik::TimeSpan{kTimeoutMilliseconds * 10000};
    enabled = isEnabled;
    storePath = GameFiles::BackendStorePath();
    // A refused address leaves endpoint null. Events are still queued and saved, but a batch then
    // only logs the missing endpoint.
    if (BackendSettings* settings = get_Settings())
        endpoint = IsAllowedEndpoint(settings->EventsUrl) ? settings->EventsUrl : nullptr;
    try
    {
        if (Tarvik::File::Exists(storePath))
        {
            Tarvik::String* text = Tarvik::File::ReadAllText(storePath);
            auto* stored = Tarvik::Cast<Tarvik::List<BackendEvent*>>(Zorva::Kits::JsonConvert::DeserializeObject(
                text, Tarvik::TypeOf<Tarvik::List<BackendEvent*>>(),
                EventPropertiesConverter::AddTo(Tarvik::New<Zorva::Kits::JsonSerializerSettings>())));
            // Null entries carry nothing to send.
            for (int32_t i = 0; stored != nullptr && i < stored->Count(); ++i)
                if ((*stored)[i] != nullptr)
                    queue->Add((*stored)[i]);
        }
        else
            Tarvik::Directory::CreateDirectory(GameFiles::StateFolder());
    }
    catch (const Tarvik::ThrownException&)
    {
        // An unreadable or malformed store leaves the queue empty; the next enqueue rewrites the file.
        queue->Clear();
    }
    context = Tarvik::New<RequestContext>(profile);
}

// Builds an event without queueing it, whether or not the client is enabled. The caller's
// parameters are written last, so they win over values that BuildEvent put under the same key.
BackendEvent* BackendClient::CreateEvent(Tarvik::String* name, EventDictionary* parameters)
{
    BackendEvent* event = Tarvik::Ref<RequestContext>(context)->BuildEvent(name);
    if (parameters != nullptr)
        for (auto& entry : *parameters)
            event->get_parameters()->Set(entry.key, entry.value);
    return event;
}

// Adds and saves under one lock and returns the length right after this event was added, so the
// caller's batch check is not disturbed by other threads.
int32_t BackendClient::Append(BackendEvent* event)
{
    QueueLockScope locked;
    queue->Add(event);
    SaveQueue();
    return queue->Count();
}

void BackendClient::Enqueue(BackendEvent* event)
{
    if (!enabled)
        return;
    // Append has released the queue lock by now, which matters because Flush takes it again. With
    // a batch size of 10, say, lengths 10 and 20 start a flush and 11 does not.
    if (Append(event) % kBatchSize == 0)
        Flush(false);
}

void BackendClient::Report(Tarvik::String* name, EventDictionary* parameters)
{
    if (!enabled)
        return;
    if (Append(CreateEvent(name, parameters)) % kBatchSize == 0)
        Flush(false);
}

// The caller must hold the queue lock, as Append and SendBatchAsync do; taking it here as well
// would hang. The whole list is written each time.
void BackendClient::SaveQueue()
{
    GameFiles::WriteReplacing(
        storePath, Zorva::Kits::JsonConvert::SerializeObject(queue, GameFiles::CreateJsonSettings())->ToUtf8());
}

// Lets the batch walk a fixed list without holding the lock during requests. Events added in the
// meantime wait for a later batch.
Tarvik::List<BackendEvent*>* BackendClient::CopyQueue()
{
    auto* copy = Tarvik::New<Tarvik::List<BackendEvent*>>();
    QueueLockScope locked;
    copy->AddRange(queue);
    return copy;
}

// The body is one event as JSON, in UTF-8 and then Base64, so 30 bytes become 40 characters.
Tarvik::String* BackendClient::RequestBody(BackendEvent* event)
{
    return Tarvik::String::New(Tarvik::Convert::ToBase64(Zorva::Kits::JsonConvert::SerializeObject(event)->ToUtf8()));
}

// Starts a batch if the conditions allow it. Force skips only the batch-size check; an empty
// queue, a running batch, quitting and the cool-down still hold it back.
void BackendClient::Flush(bool force)
{
    int32_t count;
    {
        // The worker removes delivered events under the lock, so the length is read under it too.
        QueueLockScope locked;
        count = queue->Count();
    }
    if (count == 0)
        return;
    if (!force && count % kBatchSize != 0)
        return;
    // Read here, on the caller's thread, and left in an atomic for the worker.
    reachability.store(ZorvaEngine::Application::get_internetReachability(), std::memory_order_release);
    if (sending.load(std::memory_order_acquire) || s_Quitting.load(std::memory_order_acquire))
        return;
    if (s_CoolDownActive.load(std::memory_order_acquire))
    {
        const float now = TimeSource::Get().RealtimeSinceStartup();
        if (s_CoolDownStartPending.load(std::memory_order_acquire))
        {
            s_CoolDownStartPending.store(false, std::memory_order_release);
            s_CoolDownStart.store(now, std::memory_order_release);
        }
        // When the start time was set just above, the difference is 0 and this call returns. A
        // difference of exactly the cool-down length still waits.
        if (now - s_CoolDownStart.load(std::memory_order_acquire) <= kCoolDownSeconds)
            return;
        s_CoolDownActive.store(false, std::memory_order_release);
    }
    // Both are set before the task is started, so a second Flush sees the batch at once and the
    // wait at quit cannot miss a task that has not begun.
    sending.store(true, std::memory_order_release);
    s_Running.fetch_add(1, std::memory_order_acq_rel);
    // Entered once: equal handlers remove each other.
    Tarvik::Action<>* quitWait = Tarvik::Action<>::Create(&BackendClient::WaitForUploadsAtQuit);
    ZorvaEngine::Application::remove_quitting(quitWait);
    ZorvaEngine::Application::add_quitting(quitWait);
    Tarvik::Task::Run(Tarvik::Func<Tarvik::Task*>::FromLambda([this] { return SendBatchAsync().Get(); }));
}

// Sends the events in order and stops at the first refusal or failure. If the second of three is
// refused, the first is removed and the next batch begins with the second. The cool-down follows
// in each case, even when the network was unreachable and nothing was sent.
Tarvik::Async<> BackendClient::SendBatchAsync()
{
    // One batch at a time over all clients; sending guards only this one.
    co_await s_SendLock->WaitAsync();
    auto* delivered = Tarvik::New<Tarvik::List<BackendEvent*>>();
    if (reachability.load(std::memory_order_acquire) != 0 && endpoint == nullptr)
        ZorvaEngine::Debug::LogError(Tarvik::String::New(kNoEndpointMessage));
    else if (reachability.load(std::memory_order_acquire) != 0)
    {
        Tarvik::List<BackendEvent*>* snapshot = CopyQueue();
        try
        {
            for (int32_t i = 0; i < snapshot->Count() && !s_Quitting.load(std::memory_order_acquire); ++i)
            {
                BackendEvent* event = (*snapshot)[i];
                auto* content = Tarvik::New<Tarvik::StringContent>(RequestBody(event), Tarvik::String::New(kMediaType));
                auto* client = Tarvik::New<Tarvik::HttpClient>();
                client->set_Timeout(timeout);
                Tarvik::HttpResponseMessage* response = nullptr;
                try
                {
                    response = co_await client->PostAsync(endpoint, content);
                }
                catch (const Tarvik::ThrownException&)
                {
                    // The client is released before the exception goes on to the outer handler,
                    // which logs it. Events accepted earlier are already in delivered and are
                    // still removed below.
                    client->Dispose();
                    throw;
                }
                const bool accepted = response->get_IsSuccessStatusCode();
                if (!accepted)
                    LogRefused(response);
                response->Dispose();
                client->Dispose();
                if (!accepted)
                    break;
                delivered->Add(event);
            }
        }
        catch (const Tarvik::ThrownException& failure)
        {
            LogFailed(failure.Get());
        }
    }
    {
        // Removal goes by event and not by position, as the queue may have grown since the copy.
        // Until the file is saved it still lists the delivered events, so a run that ends before
        // that loads and sends them again next time.
        QueueLockScope locked;
        for (int32_t i = 0; i < delivered->Count(); ++i)
            queue->Remove((*delivered)[i]);
        if (delivered->Count() > 0)
        {
            // A file that cannot be written must not keep both locks taken for the rest of the run.
            try
            {
                SaveQueue();
            }
            catch (const Tarvik::ThrownException& failure)
            {
                LogFailed(failure.Get());
            }
        }
    }
    s_SendLock->Release();
    s_CoolDownActive.store(true, std::memory_order_release);
    s_CoolDownStartPending.store(true, std::memory_order_release);
    // Cleared after the cool-down flags, so a Flush of this client that finds no batch running
    // also finds the pause in force. The running count drops last, so an idle result means that
    // all of this is done.
    sending.store(false, std::memory_order_release);
    s_Running.fetch_sub(1, std::memory_order_acq_rel);
}

// Polls about once a millisecond and returns false if batches are still running at the deadline.
// With 0 milliseconds it reports the present state at once.
bool BackendClient::WaitUntilIdle(int32_t milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (s_Running.load(std::memory_order_acquire) != 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The flag goes up first: Flush then starts nothing new and a running batch stops after its
// current request. The wait is bounded and its result ignored, so quitting goes on even if a
// request hangs.
void BackendClient::WaitForUploadsAtQuit()
{
    s_Quitting.store(true, std::memory_order_release);
    WaitUntilIdle(kQuitWaitMilliseconds);
}

// Leaves s_Running alone, so it must be called only when no batch is under way. It drops the locks
// as well, so a new client has to be constructed before any queue is used again.
void BackendClient::ResetForTests()
{
    s_Quitting.store(false);
    s_CoolDownActive.store(false);
    s_CoolDownStartPending.store(false);
    s_CoolDownStart.store(0.0f);
    s_QueueLock = nullptr;
    s_SendLock = nullptr;
    s_Settings = nullptr;
    s_SettingsLoaded = false;
}
} // namespace Game

TARVIK_REGISTER(Game::BackendSettings, Game::kGameImage, "Game", "BackendSettings")
{
    r.Field("EventsUrl", &Game::BackendSettings::EventsUrl);
}
TARVIK_REGISTER(Game::IBackendClient, Game::kGameImage, "Game", "IBackendClient")
{
    using Game::IBackendClient;
    r.Method("Flush", &IBackendClient::Flush);
    r.Method("Report", &IBackendClient::Report);
    r.Method("Enqueue", &IBackendClient::Enqueue);
    r.Method("CreateEvent", &IBackendClient::CreateEvent);
}
TARVIK_REGISTER(Game::BackendClient, Game::kGameImage, "Game", "BackendClient")
{
    using Game::BackendClient;
    r.Implements<Game::IBackendClient>();
    r.Field("queue", &BackendClient::queue);
    r.Field("storePath", &BackendClient::storePath);
    r.Field("context", &BackendClient::context);
    r.Field("enabled", &BackendClient::enabled);
    r.Field("timeout", &BackendClient::timeout);
    r.Field("endpoint", &BackendClient::endpoint);
    r.Method("Flush", &BackendClient::Flush);
    r.Method("Report", &BackendClient::Report);
    r.Method("Enqueue", &BackendClient::Enqueue);
    r.Method("CreateEvent", &BackendClient::CreateEvent);
    r.Method("SaveQueue", &BackendClient::SaveQueue);
}
