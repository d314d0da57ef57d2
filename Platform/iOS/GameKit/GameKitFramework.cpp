/*
 * Keeps the pending completions and injected failures behind one mutex, next to the class table
 * and the installed flag. A framework call takes any failure set for its selector and queues its
 * completion; nothing runs until a test asks. The run functions remove entries under the lock and
 * execute them on new threads after releasing it, so a completion can itself queue further calls.
 * The installed flag affects only the lookup of classes by name: queueing and failures work
 * without it.
 */
#include "Platform/iOS/GameKit/GameKitFramework.h"

#include <atomic>
#include <deque>
#include <map>
#include <thread>
#include <utility>

namespace ios
{
namespace
{
// An entry whose run is empty stands for "nothing to run"; the run functions test for that instead
// of using a separate result flag.
struct PendingGameKitCompletion
{
    std::string name;
    std::function<void()> run;
};

struct GameKitState
{
    std::mutex mutex;
    std::deque<PendingGameKitCompletion> pending;
    // A multimap, so one selector can hold several failures, each used up by one call. The
    // transparent comparison lets a string_view be looked up without building a string.
    std::multimap<std::string, std::string, std::less<>> failures;
};

GameKitState& GameKitStateOf()
{
    static GameKitState s_State;
    return s_State;
}

std::atomic<bool> s_Installed{false};

// The table ends in a null pointer, which the loops over it rely on, so a new class goes before
// that entry. The objects are built on first use and keep their addresses, because players hold
// references to them. They are not const, since tests withdraw selectors from them.
GKClass* const* GameKitClassTable()
{
    static GKClass s_Score("GKScore", {"setValue:", "value", "formattedValue", "rank", "date", "player"});
    static GKClass s_Achievement("GKAchievement", {"setPercentComplete:", "setShowsCompletionBanner:",
                                                   "percentComplete", "isCompleted", "isHidden"});
    static GKClass s_Description("GKAchievementDescription", {"loadImageWithCompletionHandler:"});
    static GKClass s_Leaderboard("GKLeaderboard", {"setIdentifier:", "setTimeScope:", "setPlayerScope:", "setRange:",
                                                   "loadScoresWithCompletionHandler:", "isLoading"});
    static GKClass s_Player("GKPlayer", {"loadPhotoForSize:withCompletionHandler:", "isFriend"});
    static GKClass s_ViewController(
        "GKGameCenterViewController",
        {"setGameCenterDelegate:", "setViewState:", "leaderboardIdentifier",
         "setLeaderboardIdentifier:", "setLeaderboardCategory:", "setLeaderboardTimeScope:"});
    static GKClass s_LocalPlayer("GKLocalPlayer",
                                 {"loadPhotoForSize:withCompletionHandler:", "setAuthenticateHandler:",
                                  "loadFriendPlayersWithCompletionHandler:", "loadFriendsWithCompletionHandler:"});
    static GKClass* const s_Classes[] = {&s_Score,  &s_Achievement,    &s_Description, &s_Leaderboard,
                                         &s_Player, &s_ViewController, &s_LocalPlayer, nullptr};
    return s_Classes;
}

// Runs one completion on a thread of its own; the completion is destroyed there too, as a block is.
std::thread StartGameKitCompletion(PendingGameKitCompletion completion)
{
    return std::thread(
        [completion = std::move(completion)]() mutable
        {
            completion.run();
            // Done before the thread ends, so once join returns the closure no longer keeps its
            // captured objects alive.
            completion.run = nullptr;
        });
}

// Moves the entry out under the lock and leaves the running to the caller. Later entries shift
// down: taking index 1 from A, B, C leaves A, C, with C now at 1. An index past the end gives an
// entry with an empty run.
PendingGameKitCompletion TakeGameKitPending(size_t index)
{
    GameKitState& state = GameKitStateOf();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (index >= state.pending.size())
        return PendingGameKitCompletion();
    PendingGameKitCompletion completion = std::move(state.pending[index]);
    state.pending.erase(state.pending.begin() + static_cast<std::ptrdiff_t>(index));
    return completion;
}
} // namespace

// m_Selectors is copied from m_MadeSelectors, which must therefore stay declared before it in the
// class. The first never changes; the second is the set that tests narrow.
GKClass::GKClass(const char* name, std::vector<const char*> selectors)
    : FrameworkClass(name), m_MadeSelectors(selectors.begin(), selectors.end()), m_Selectors(m_MadeSelectors)
{
}

// Matches the exact text, colons included: GKScore answers "setValue:" but not "setValue".
bool GKClass::instancesRespondToSelector(std::string_view selector) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Selectors.find(selector) != m_Selectors.end();
}

// Takes effect at once for every object of the class, as they share this set. Withdrawing a
// selector that is not there does nothing.
void GKClass::withdrawSelector(const std::string& selector)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Selectors.erase(selector);
}

void GKClass::restore()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Selectors = m_MadeSelectors;
}

const FrameworkClass* GameKitClassNamed(const std::string& name)
{
    if (!s_Installed.load(std::memory_order_acquire))
        return nullptr;
    for (GKClass* const* cls = GameKitClassTable(); *cls != nullptr; ++cls)
        if ((*cls)->className() == name)
            return *cls;
    return nullptr;
}

GKClass& GameKitClassOf(const char* name)
{
    for (GKClass* const* cls = GameKitClassTable(); *cls != nullptr; ++cls)
        if ((*cls)->className() == name)
            return **cls;
    // Only the framework's own files ask, with their own names.
    std::abort();
}

void InstallGameKit()
{
    s_Installed.store(true, std::memory_order_release);
}

void RemoveGameKit()
{
    // Pending completions are dropped and withdrawn selectors restored here, because clearing the
    // flag alone would leave them for the next install.
    ResetGameKit();
    s_Installed.store(false, std::memory_order_release);
}

bool IsGameKitInstalled()
{
    return s_Installed.load(std::memory_order_acquire);
}

// Pending completions are destroyed without being run. The installed flag is left as it was, so an
// installed framework stays installed.
void ResetGameKit()
{
    std::deque<PendingGameKitCompletion> dropped;
    {
        GameKitState& state = GameKitStateOf();
        std::lock_guard<std::mutex> lock(state.mutex);
        dropped.swap(state.pending);
        state.failures.clear();
    }
    // Outside the lock: a dropped completion may hold what ends a request of the caller's.
    dropped.clear();
    for (GKClass* const* cls = GameKitClassTable(); *cls != nullptr; ++cls)
        (*cls)->restore();
    ResetGameKitPlayers();
    ResetGameKitAchievements();
    ResetGameKitLeaderboards();
}

// The key is the bare selector, without the identifier that pending names may carry. A failure
// whose selector is never called waits until ResetGameKit clears it.
void FailNextGameKitCall(const std::string& selector, const std::string& description)
{
    GameKitState& state = GameKitStateOf();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.failures.emplace(selector, description);
}

// Framework calls use this when they are made, not when their completion runs, so a failure set
// after a call has been queued goes to the next call of that selector.
GKErrorRef TakeGameKitFailure(std::string_view selector)
{
    GameKitState& state = GameKitStateOf();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto found = state.failures.find(selector);
    if (found == state.failures.end())
        return nullptr;
    // The description is copied before the erase, which invalidates the iterator.
    GKErrorRef error = std::make_shared<GKError>(GKError{found->second});
    state.failures.erase(found);
    return error;
}

void EnqueueGameKitCompletion(std::string name, std::function<void()> completion)
{
    GameKitState& state = GameKitStateOf();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.pending.push_back(PendingGameKitCompletion{std::move(name), std::move(completion)});
}

// A snapshot whose positions are the indices the run functions take. New completions join at the
// end and leave them valid, but running one shifts those behind it.
std::vector<std::string> GameKitPendingCompletions()
{
    GameKitState& state = GameKitStateOf();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<std::string> names;
    for (const PendingGameKitCompletion& completion : state.pending)
        names.push_back(completion.name);
    return names;
}

void RunGameKitCompletion(size_t index)
{
    // An index past the end yields an empty run, and the call then returns without starting a
    // thread.
    PendingGameKitCompletion completion = TakeGameKitPending(index);
    if (completion.run)
        StartGameKitCompletion(std::move(completion)).join();
}

void RunGameKitCompletionsTogether(const std::vector<size_t>& indices)
{
    std::vector<PendingGameKitCompletion> taken;
    {
        GameKitState& state = GameKitStateOf();
        std::lock_guard<std::mutex> lock(state.mutex);
        // Entries are moved out without erasing, so all indices refer to the queue as it stood at
        // the call. With A, B, C, D pending, indices 2 and 0 take C and A, and B and D remain in
        // that order. Indices past the end are skipped.
        for (size_t index : indices)
            if (index < state.pending.size())
                taken.push_back(std::move(state.pending[index]));
        std::deque<PendingGameKitCompletion> kept;
        for (PendingGameKitCompletion& completion : state.pending)
            if (completion.run)
                kept.push_back(std::move(completion));
        state.pending.swap(kept);
    }
    // All threads start before the first join, so the completions can overlap and even wait for
    // one another. Joining inside the first loop would run them one after another.
    std::vector<std::thread> threads;
    for (PendingGameKitCompletion& completion : taken)
        if (completion.run)
            threads.push_back(StartGameKitCompletion(std::move(completion)));
    for (std::thread& thread : threads)
        thread.join();
}

void RunAllGameKitCompletions()
{
    for (;;)
    {
        // The queue is read afresh on each pass: if A queues B while running, B is taken next. A
        // completion that always queues another keeps this loop from ending.
        PendingGameKitCompletion completion = TakeGameKitPending(0);
        if (!completion.run)
            return;
        StartGameKitCompletion(std::move(completion)).join();
    }
}
} // namespace ios
