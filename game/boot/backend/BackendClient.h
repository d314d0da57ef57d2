#pragma once
// The client that carries the game's events to its backend: every event is stamped with the common
// parameters, kept in a queue that survives restarts (a JSON file in the state folder) and uploaded in
// batches, one HTTP POST per event to the configured address, on a worker task. An event leaves the queue
// only when the backend answered it with a 2xx status.
//
// Batches start when the queue reaches a multiple of 10 events or on a forced flush, one at a time, and not
// within 60 seconds of the previous one (counted from the first flush after it). queueLock guards the queue
// and its file; sendLock makes batches strictly sequential; when both are held, sendLock is taken first.
// The flags the main thread and the upload worker share are atomics: written with release, read with
// acquire.

#include "game/boot/backend/BackendEvent.h"
#include "game/boot/backend/RequestContext.h"
#include "game/boot/profile/PlayerProfile.h"

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/List.h"
#include "Tarvik/SemaphoreSlim.h"
#include "Tarvik/Task.h"

#include <atomic>
#include <cstdint>

namespace Game
{
// "Settings/Backend" of the built-in resources.
class BackendSettings final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(BackendSettings, ZorvaEngine::ScriptableObject)

public:
    static Tarvik::String* ResourcePath();

    // The absolute https address every event is posted to (plain http only to this device); the only address
    // the client speaks to.
    Tarvik::String* EventsUrl = nullptr;
};

class IBackendClient
{
    TARVIK_INTERFACE(IBackendClient)

public:
    // Starts an upload when one is due.
    virtual void Flush(bool force) = 0;
    // A new event with the common parameters, then the given ones (null: none), queued.
    virtual void Report(Tarvik::String* name, EventDictionary* parameters) = 0;
    virtual void Enqueue(BackendEvent* event) = 0;
    // The same event as Report makes, not queued.
    virtual BackendEvent* CreateEvent(Tarvik::String* name, EventDictionary* parameters) = 0;

protected:
    ~IBackendClient() = default;
};

class BackendClient final : public Tarvik::Object, public IBackendClient
{
    TARVIK_CLASS(BackendClient, Tarvik::Object)

public:
    static constexpr int32_t kBatchSize = 10;
    static constexpr float kCoolDownSeconds = 60.0f;
    static constexpr int64_t kTimeoutMilliseconds = 3000;
    // How long a quit waits for a batch in flight: its last lines reach the log while the script runtime stands.
    static constexpr int32_t kQuitWaitMilliseconds = 2000;
    static constexpr const char* kMediaType = "text/plain";
    // The status code and the reason phrase of a refused event.
    static constexpr const char* kRefusedFormat = "Backend: an event upload was answered {0} {1}";
    // What went wrong: a time-out, no connection, an event that cannot be written.
    static constexpr const char* kFailedFormat = "Backend: the event upload failed: {0}";
    static constexpr const char* kNoEndpointMessage =
        "Backend: no usable address is set for events (https, or http to this device); they stay queued";

    BackendClient() = default;
    // Reads the queue the store file holds (an unreadable file leaves it empty), then builds the request
    // context, which counts the launch. enabled false drops every later report and enqueue.
    BackendClient(PlayerProfile* profile, bool enabled);

    void Flush(bool force) override;
    void Report(Tarvik::String* name, EventDictionary* parameters) override;
    void Enqueue(BackendEvent* event) override;
    BackendEvent* CreateEvent(Tarvik::String* name, EventDictionary* parameters) override;

    // Writes the whole queue to the store file; the caller holds queueLock.
    void SaveQueue();
    // The events waiting, oldest first, copied under queueLock.
    Tarvik::List<BackendEvent*>* CopyQueue();
    bool get_IsSending() const { return sending.load(std::memory_order_acquire); }

    // An https address, or an http one to this device (loopback): events carry the player's identifiers.
    static bool IsAllowedEndpoint(Tarvik::String* address);
    // What an event's request carries: the standard Base64 text of the UTF-8 bytes of its compact JSON.
    static Tarvik::String* RequestBody(BackendEvent* event);

    // The settings in use: loaded from the built-in resources on first use unless set; null when absent.
    static BackendSettings* get_Settings();
    static void set_Settings(BackendSettings* settings);

    // Waits up to the milliseconds for the running batch to end; true when none runs.
    static bool WaitUntilIdle(int32_t milliseconds);
    // The application's quitting: no batch starts from then on, the batch in flight sends no further event, and
    // the quit waits up to kQuitWaitMilliseconds for it to end; what was not sent stays queued for the next run.
    static void WaitForUploadsAtQuit();
    // Tests: the class-level state as a new process has it (no batch may run).
    static void ResetForTests();

    Tarvik::List<BackendEvent*>* queue = nullptr;
    Tarvik::String* storePath = nullptr;
    RequestContext* context = nullptr;
    bool enabled = false;
    std::atomic<bool> sending{false};
    // Recorded by the last flush that got past the queue checks; 0 is "not reachable".
    std::atomic<int32_t> reachability{0};
    Tarvik::TimeSpan timeout{};
    // From the settings, when the client was built; null when they hold no allowed address.
    Tarvik::String* endpoint = nullptr;

    static std::atomic<bool> s_CoolDownActive;
    static std::atomic<bool> s_CoolDownStartPending;
    static std::atomic<float> s_CoolDownStart;
    static Tarvik::SemaphoreSlim* s_QueueLock;
    static Tarvik::SemaphoreSlim* s_SendLock;

private:
    // Appends under queueLock and writes the file; the queue's new length.
    int32_t Append(BackendEvent* event);
    Tarvik::Async<> SendBatchAsync();
    static void EnsureLocks();

    static BackendSettings* s_Settings;
    static bool s_SettingsLoaded;
    // Batches started and not yet ended, so that a quit (and a test) can wait for them.
    static std::atomic<int32_t> s_Running;
    // Set when the application quits: no batch starts, and the running one sends no further event.
    static std::atomic<bool> s_Quitting;
};
} // namespace Game
