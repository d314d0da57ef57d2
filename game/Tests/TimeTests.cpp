// Network time (the HTTP endpoint, then NTP on a loopback port), the per-second clock, the game clock's
// calendar rules, the tier multipliers and the cached feature switch.

#include "game/Tests/GameFilesFixture.h"

#include "game/boot/SecondClock.h"
#include "game/boot/ServerTime.h"
#include "game/boot/content/ContentRecords.h"
#include "game/boot/profile/GameClock.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/meta/GameTime.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/meta/timedquests/TimedQuestFactory.h"

#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "Tests/Support/LoopbackHttpServer.h"

#include "Tarvik/Task.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace timetest
{
using Tarvik::DateTime;

// Every clock the time rules read, set by the test.
class FixedTimeSource final : public Game::TimeSource
{
public:
    DateTime UtcNow() override { return utc; }
    DateTime LocalNow() override { return local; }
    float RealtimeSinceStartup() override { return realtime; }
    float DeltaTime() override { return delta; }
    // Counts each question as well as answering it, so a test can prove that a rule gave its
    // result without reading the reachability.
    bool IsInternetReachable() override
    {
        ++reachabilityAsks;
        return reachable;
    }

    // The UTC and local values lie two hours apart on the same day, so a rule that reads the wrong
    // one of the two gives a visibly different result.
    DateTime utc = DateTime::FromParts(2030, 5, 6, 7, 8, 9, DateTime::kUtc);
    DateTime local = DateTime::FromParts(2030, 5, 6, 9, 8, 9, DateTime::kLocal);
    // Starts above zero, so elapsed time comes out right only when the reading taken at the
    // synchronisation is subtracted. The tests move it by hand; it does not run on its own.
    float realtime = 100.0f;
    float delta = 0.0f;
    bool reachable = true;
    int reachabilityAsks = 0;
};

// Answers every datagram on a loopback port with the given bytes.
class FakeNtpServer
{
public:
    // Binds to port 0, which lets the system pick a free port, then reads the chosen number back
    // with getsockname so a test can pass it on through Port().
    explicit FakeNtpServer(std::vector<uint8_t> answer) : m_Answer(std::move(answer))
    {
        m_Fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        // A receive gives up after 100 ms. Without this limit Serve would block in recvfrom while
        // no datagram arrives, and the join in the destructor would never return.
        timeval wait{0, 100000};
        setsockopt(m_Fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        // Started last, because Serve uses the socket and its timeout from its first pass.
        m_Thread = std::thread([this] { Serve(); });
    }
    ~FakeNtpServer()
    {
        // The order matters: raise the flag, wait for the loop to notice it (up to about 100 ms
        // when idle), and only then close the socket the thread was reading from.
        m_Stopping = true;
        m_Thread.join();
        close(m_Fd);
    }
    uint16_t Port() const { return m_Port; }
    int Requests() const { return m_Requests; }

private:
    void Serve()
    {
        while (!m_Stopping)
        {
            uint8_t request[64];
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t got = recvfrom(m_Fd, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&from), &length);
            // A timeout returns -1 and an empty datagram 0. Both go back to the loop condition,
            // which is where a stop request is seen.
            if (got <= 0)
                continue;
            // Only a 48-byte datagram starting with 0x1B counts as a request. Anything else that
            // carries data still gets the answer but leaves the count alone.
            if (got == 48 && request[0] == 0x1B)
                ++m_Requests;
            sendto(m_Fd, m_Answer.data(), m_Answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    std::vector<uint8_t> m_Answer;
    int m_Fd = -1;
    uint16_t m_Port = 0;
    // The test thread writes the stop flag and reads the request count while the server thread
    // does the reverse, hence the atomics.
    std::atomic<bool> m_Stopping{false};
    std::atomic<int> m_Requests{0};
    std::thread m_Thread;
};

// A 48-byte answer with the transmit time.
std::vector<uint8_t> NtpAnswer(uint32_t seconds, uint32_t fraction, size_t size = 48)
{
    // Starts from zeros, then writes seconds at bytes 40 to 43 and the fraction at 44 to 47, high
    // byte first. 3913056000 is 0xE93C7F00, so bytes 40 to 43 become E9 3C 7F 00. The size must be
    // at least 1 for the first byte.
    std::vector<uint8_t> packet(size, 0);
    packet[0] = 0x24;
    // The size check in both loops lets a caller ask for a truncated packet: with size 40 neither
    // loop writes anything.
    for (int i = 0; i < 4 && 40 + i < static_cast<int>(size); ++i)
        packet[40 + i] = static_cast<uint8_t>(seconds >> (24 - 8 * i));
    for (int i = 0; i < 4 && 44 + i < static_cast<int>(size); ++i)
        packet[44 + i] = static_cast<uint8_t>(fraction >> (24 - 8 * i));
    return packet;
}

// A loopback port where nothing listens.
uint16_t ClosedPort()
{
    // Borrows a free TCP port from the system, notes its number and closes the socket without ever
    // listening, so an HTTP connection to that number is refused at once.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The callbacks are free functions with no fixture to write to, so their results go into
// function-local statics. These outlive a test, which is why SetUp empties them.
std::vector<int>& SyncResults()
{
    static std::vector<int> s_Results;
    return s_Results;
}
void OnSynced(bool synced)
{
    SyncResults().push_back(synced ? 1 : 0);
}

std::vector<DateTime>& Ticks()
{
    static std::vector<DateTime> s_Ticks;
    return s_Ticks;
}
void OnTicked(DateTime now)
{
    Ticks().push_back(now);
}
} // namespace timetest

namespace
{
using namespace Game;
using Tarvik::DateTime;
using timetest::FixedTimeSource;

// Puts the time rules on a hand-set clock and the task waits on a virtual one, and records what
// ServerTime reports. TearDown must undo all of it, since these hooks are global and point into
// this object.
class TimeTest : public gametest::GameFilesTest
{
protected:
    void SetUp() override
    {
        GameFilesTest::SetUp();
        // Web requests run their steps on the background queue and complete through its main-thread jobs.
        if (GetBackgroundJobQueue() == nullptr)
        {
            // Created only when none exists, and remembered, so that TearDown destroys just the
            // queue this fixture made.
            CreateBackgroundJobQueue();
            m_OwnsBackgroundQueue = true;
        }
        TimeSource::Set(&m_Time);
        Tarvik::SetTaskClock(&m_TaskClock);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        timetest::SyncResults().clear();
        timetest::Ticks().clear();
        // ServerTime::ResetForTests drops this subscription, so a test that resets halfway and
        // wants to see another report has to subscribe again.
        ServerTime::add_Synced(Tarvik::Action<bool>::Create(&timetest::OnSynced));
    }
    void TearDown() override
    {
        // Reset comes first, while the settings objects handed to ServerTime still exist; they are
        // destroyed right after.
        ServerTime::ResetForTests();
        for (ServerTimeSettings* settings : m_Settings)
            ZorvaEngine::Object::DestroyImmediate(settings);
        // The feature switch is cached for the whole run, so a value read in one test would
        // otherwise carry over into the next.
        FeatureFlags::ResetForTests();
        // Both clocks are members of this fixture. The global pointers to them must be cleared
        // before the object goes, or later code would read freed memory.
        TimeSource::Set(nullptr);
        Tarvik::SetTaskClock(nullptr);
        if (m_OwnsBackgroundQueue)
        {
            // A request reads as done before its worker hands the completion to the main thread: take that
            // hand-over too, so the operation it holds is released before the queue goes.
            for (int i = 0; i < 50; ++i)
            {
                // Fifty rounds with a 2 ms sleep give a worker at least 100 ms to post its last
                // job.
                GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            DestroyBackgroundJobQueue();
        }
        GameFilesTest::TearDown();
    }

    // Points ServerTime at the given HTTP address and at NTP on the loopback host. It may be
    // called more than once in a test: each settings object is kept in m_Settings until TearDown.
    void Configure(const std::string& endpoint, uint16_t ntpPort)
    {
        auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<ServerTimeSettings>();
        m_Settings.push_back(settings);
        settings->TimeEndpoint = Tarvik::String::New(endpoint);
        settings->NtpHost = Tarvik::String::New("127.0.0.1");
        settings->NtpPort = ntpPort;
        ServerTime::set_Settings(settings);
    }

    // Runs the main thread's waits until the synchronisation reports, at most a few seconds.
    void SyncAndWait()
    {
        // Remembers the count rather than clearing the list, so one test can synchronise several
        // times and check the whole history of results.
        const size_t before = timetest::SyncResults().size();
        ServerTime::Sync();
        for (int i = 0; i < 2000 && timetest::SyncResults().size() == before; ++i)
        {
            // Moves virtual time on by 10 each round, so timed waits inside the synchronisation
            // run out without the test having to sit through them.
            m_TaskClock.Advance(10);
            // The player loop's web request poll and main-thread jobs, then the task queue.
            if (PlayerLoopFunction poll =
                    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_ZorvaWebRequestUpdate])
                poll();
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
            // The request workers and loopback servers run on real threads, so real time has to
            // pass too: 2000 rounds of 2 ms make a limit of at least four seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Fails on a missing report and on a doubled one. A failed ASSERT in a helper leaves only
        // the helper; the calling test carries on with its own checks.
        ASSERT_EQ(before + 1, timetest::SyncResults().size()) << "the synchronisation never reported";
    }

    // Extra ticks add parts of a second: there are 10,000,000 ticks in one, so 5000000 is half a
    // second.
    static DateTime Utc(int year, int month, int day, int hour, int minute, int second, int64_t extraTicks = 0)
    {
        return DateTime::FromParts(year, month, day, hour, minute, second, DateTime::kUtc).AddTicks(extraTicks);
    }
    static DateTime Local(int year, int month, int day, int hour, int minute, int second)
    {
        return DateTime::FromParts(year, month, day, hour, minute, second, DateTime::kLocal);
    }

    FixedTimeSource m_Time;
    Tarvik::VirtualTaskClock m_TaskClock;
    bool m_OwnsBackgroundQueue = false;
    std::vector<ServerTimeSettings*> m_Settings;
};

TEST_F(TimeTest, NtpAnswersDecodeToUtcAndShortOrEmptyAnswersAreRefused)
{
    // NTP counts seconds from 1900, which puts 3913056000 at 2024-01-01 00:00:00. The fraction is
    // in units of 1/2^32 second, so 0x80000000 adds 0.5 s, or 5000000 ticks.
    const std::vector<uint8_t> answer = timetest::NtpAnswer(3913056000u, 0x80000000u);
    const DateTime time = ServerTime::FromNtpAnswer(answer.data(), answer.size());
    EXPECT_EQ(Utc(2024, 1, 1, 0, 0, 0, 5000000).Ticks(), time.Ticks());
    EXPECT_EQ(DateTime::kUtc, time.GetKind());
    EXPECT_EQ(0x78563412u, ServerTime::SwapEndianness(0x12345678u));

    // Forty bytes end exactly where the transmit time would begin, so the decoder has to check the
    // length before it reads.
    const std::vector<uint8_t> shortAnswer = timetest::NtpAnswer(3913056000u, 0, 40);
    EXPECT_EQ("FormatException", RaisedBy([&] { ServerTime::FromNtpAnswer(shortAnswer.data(), 40); }).substr(0, 15));
    // Full length but with a transmit time of zero: this is refused as no answer instead of being
    // decoded as the year 1900.
    const std::vector<uint8_t> empty = timetest::NtpAnswer(0, 0);
    EXPECT_EQ("FormatException", RaisedBy([&] { ServerTime::FromNtpAnswer(empty.data(), 48); }).substr(0, 15));
}

TEST_F(TimeTest, HttpAnswerSetsTheTimeAndALaterSyncKeepsNowContinuous)
{
    EXPECT_EQ(m_Time.utc.Ticks(), ServerTime::Now().Ticks()) << "device time before any synchronisation";
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                              { connection.Send(LoopbackHttpServer::Response(200, R"({"dateTime":"2024-01-01T00:00:00Z"})")); });
    // Nothing answers on the NTP port, so a successful result can only have come from the HTTP
    // endpoint.
    Configure(server.Url("/time"), timetest::ClosedPort());

    SyncAndWait();
    EXPECT_EQ(std::vector<int>{1}, timetest::SyncResults());
    EXPECT_TRUE(ServerTime::HasServerTime());
    // The device's UTC value stays put while only the realtime counter moves, from 100 to 102.5.
    // The expected 00:00:02.5 is therefore the server time plus the realtime elapsed since the
    // synchronisation.
    m_Time.realtime += 2.5f;
    EXPECT_EQ(Utc(2024, 1, 1, 0, 0, 2, 5000000).Ticks(), ServerTime::Now().Ticks());

    // A second synchronisation finds the time known: no request, no new anchor.
    m_Time.realtime += 10.0f;
    SyncAndWait();
    EXPECT_EQ((std::vector<int>{1, 1}), timetest::SyncResults());
    // 2.5 s and 10 s since the first anchor make 12.5 s. Had the second call anchored again on the
    // endpoint's fixed answer, the time would have jumped back to 00:00:00.
    EXPECT_EQ(Utc(2024, 1, 1, 0, 0, 12, 5000000).Ticks(), ServerTime::Now().Ticks());
    EXPECT_EQ(1u, server.GetRequests().size());
    m_Time.reachable = false;
    EXPECT_EQ(ServerTime::Now().Ticks(), GameTime::Now().Ticks()) << "a synchronised time wins offline too";
}

// The game's now for each pairing of a synchronisation and the reachability; the reachability (a read of the
// network interfaces on a device) is never needed for the answer, so it is never asked.
TEST_F(TimeTest, GameNowFollowsTheSynchronisationWithoutAskingTheReachability)
{
    const DateTime server = Utc(2024, 1, 1, 0, 0, 0);
    struct Case
    {
        bool synchronised;
        bool reachable;
        int64_t expected;
    };
    // Without a synchronisation the device's UTC time is expected, with one the server time plus
    // the three seconds between realtime 100 and 103. Reachability changes neither.
    const Case cases[] = {
        {false, false, m_Time.utc.Ticks()},
        {false, true, m_Time.utc.Ticks()},
        {true, false, server.AddTicks(3 * DateTime::kTicksPerSecond).Ticks()},
        {true, true, server.AddTicks(3 * DateTime::kTicksPerSecond).Ticks()},
    };
    for (const Case& c : cases)
    {
        // Clears the synchronisation left by the previous case. Realtime must then be back at 100
        // before the new one, because that reading becomes its anchor.
        ServerTime::ResetForTests();
        m_Time.realtime = 100.0f;
        if (c.synchronised)
            ServerTime::SynchroniseForTests(server);
        m_Time.realtime = 103.0f;
        m_Time.reachable = c.reachable;
        m_Time.reachabilityAsks = 0;
        EXPECT_EQ(c.expected, GameTime::Now().Ticks()) << c.synchronised << c.reachable;
        EXPECT_EQ(0, m_Time.reachabilityAsks) << c.synchronised << c.reachable;
    }
}

TEST_F(TimeTest, RefusedHttpFallsBackToNtpAndABadNtpAnswerLeavesTheDeviceClock)
{
    timetest::FakeNtpServer ntp(timetest::NtpAnswer(3913056000u, 0x80000000u));
    // The refused connection counts as a network error, the one kind of HTTP failure that leads on
    // to NTP.
    Configure("http://127.0.0.1:" + std::to_string(timetest::ClosedPort()) + "/time", ntp.Port());
    SyncAndWait();
    EXPECT_EQ(std::vector<int>{1}, timetest::SyncResults());
    EXPECT_EQ(1, ntp.Requests());
    EXPECT_EQ(Utc(2024, 1, 1, 0, 0, 0, 5000000).Ticks(), ServerTime::Now().Ticks());

    // Forgets the time from the first half. With it still known, the next synchronisation would
    // report success without asking anyone.
    ServerTime::ResetForTests();
    timetest::SyncResults().clear();
    ServerTime::add_Synced(Tarvik::Action<bool>::Create(&timetest::OnSynced));
    // The HTTP step is refused again, and the 40-byte NTP answer is too short to decode, so both
    // sources fail and the report is false.
    timetest::FakeNtpServer shortNtp(timetest::NtpAnswer(3913056000u, 0, 40));
    Configure("http://127.0.0.1:" + std::to_string(timetest::ClosedPort()) + "/time", shortNtp.Port());
    SyncAndWait();
    EXPECT_EQ(std::vector<int>{0}, timetest::SyncResults());
    EXPECT_FALSE(ServerTime::HasServerTime());
    EXPECT_EQ(m_Time.utc.Ticks(), ServerTime::Now().Ticks());
    m_Time.reachable = false;
    EXPECT_EQ(m_Time.utc.Ticks(), GameTime::Now().Ticks());
}

TEST_F(TimeTest, AnUnreadableHttpAnswerFailsWithoutNtp)
{
    // This server holds a perfectly good answer, so the failure below shows that it was not asked,
    // not that it could not help.
    timetest::FakeNtpServer ntp(timetest::NtpAnswer(3913056000u, 0));
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                              { connection.Send(LoopbackHttpServer::Response(500, "<html>down</html>")); });
    Configure(server.Url("/time"), ntp.Port());
    SyncAndWait();
    EXPECT_EQ(std::vector<int>{0}, timetest::SyncResults());
    EXPECT_EQ(0, ntp.Requests()) << "only a network error falls back to NTP";
    EXPECT_FALSE(ServerTime::HasServerTime());
}

// Steps of 0.25 add up exactly in floating point, so the fourth and eighth frames reach a full
// second without rounding doubts.
TEST_F(TimeTest, SecondClockTicksOncePerSecondOfFrameTimeAndDropsTheRemainder)
{
    auto* clock = Tarvik::New<SecondClock>();
    clock->add_Ticked(Tarvik::Action<DateTime>::Create(&timetest::OnTicked));
    m_Time.delta = 0.25f;
    std::vector<int> tickedFrames;
    for (int frame = 1; frame <= 9; ++frame)
    {
        const size_t before = timetest::Ticks().size();
        clock->Tick();
        if (timetest::Ticks().size() > before)
            tickedFrames.push_back(frame);
    }
    EXPECT_EQ((std::vector<int>{4, 8}), tickedFrames);
    EXPECT_EQ(m_Time.utc.Ticks(), timetest::Ticks().back().Ticks());

    timetest::Ticks().clear();
    // A new clock is needed because the first one still carries the 0.25 s of frame 9.
    auto* fresh = Tarvik::New<SecondClock>();
    fresh->add_Ticked(Tarvik::Action<DateTime>::Create(&timetest::OnTicked));
    // A frame of 2.5 s gives one tick, not two, and the 1.5 s left over is thrown away. If it were
    // kept, the next 0.5 s would bring the sum to 2.0 and cause a second tick.
    m_Time.delta = 2.5f;
    fresh->Tick();
    m_Time.delta = 0.5f;
    fresh->Tick();
    EXPECT_EQ(1u, timetest::Ticks().size());
}

TEST_F(TimeTest, CalendarRulesOfTheGameDayWeekAndReminders)
{
    // Daytime runs from 08:00 up to, but not including, 23:00. Outside it the hour becomes 8 and
    // the minutes stay: 07:59 moves to 08:59 the same day, while 23:40 on 31 December moves to
    // 08:40 on 1 January of the next year.
    const struct
    {
        DateTime in, out;
    } daytime[] = {
        {Local(2030, 5, 6, 7, 59, 0), Local(2030, 5, 6, 8, 59, 0)},   {Local(2030, 5, 6, 8, 0, 0), Local(2030, 5, 6, 8, 0, 0)},
        {Local(2030, 5, 6, 22, 59, 0), Local(2030, 5, 6, 22, 59, 0)}, {Local(2030, 5, 6, 23, 0, 0), Local(2030, 5, 7, 8, 0, 0)},
        {Local(2030, 5, 6, 0, 30, 0), Local(2030, 5, 6, 8, 30, 0)},   {Local(2030, 12, 31, 23, 40, 0), Local(2031, 1, 1, 8, 40, 0)},
    };
    for (const auto& c : daytime)
        EXPECT_EQ(c.out.Ticks(), GameClock::ClampToDaytime(c.in).Ticks()) << c.in.Hour() << ":" << c.in.Minute();

    // 2030-05-05 is a Sunday.
    const struct
    {
        // The game day ends at 03:59:59, so 03:59:58 still belongs to the previous day and
        // 04:00:00 opens a new one. The week ends on a Monday at 03:59:59: Sunday the 5th gives
        // Monday the 6th, whereas any time on Monday the 6th, even before four, gives the 13th.
        DateTime in, day, week;
    } ends[] = {
        {Local(2030, 5, 6, 3, 59, 58), Local(2030, 5, 6, 3, 59, 59), Local(2030, 5, 13, 3, 59, 59)},
        {Local(2030, 5, 6, 4, 0, 0), Local(2030, 5, 7, 3, 59, 59), Local(2030, 5, 13, 3, 59, 59)},
        {Local(2030, 5, 5, 23, 0, 0), Local(2030, 5, 6, 3, 59, 59), Local(2030, 5, 6, 3, 59, 59)},
        {Local(2030, 5, 6, 10, 0, 0), Local(2030, 5, 7, 3, 59, 59), Local(2030, 5, 13, 3, 59, 59)},
        {Local(2030, 5, 7, 12, 0, 0), Local(2030, 5, 8, 3, 59, 59), Local(2030, 5, 13, 3, 59, 59)},
        {Local(2030, 5, 11, 1, 0, 0), Local(2030, 5, 11, 3, 59, 59), Local(2030, 5, 13, 3, 59, 59)},
    };
    for (const auto& c : ends)
    {
        EXPECT_EQ(c.day.Ticks(), GameClock::EndOfGameDay(c.in).Ticks()) << c.in.Day() << " " << c.in.Hour();
        EXPECT_EQ(c.week.Ticks(), GameClock::EndOfGameWeek(c.in).Ticks()) << c.in.Day() << " " << c.in.Hour();
    }

    // The local clock reads 09:08:09. A time already past is lifted to three hours from now,
    // 12:08:09, while one five hours ahead, 14:08:09, is far enough and comes back unchanged.
    const DateTime past = Local(2030, 5, 6, 1, 0, 0);
    EXPECT_EQ(m_Time.local.AddTicks(3 * DateTime::kTicksPerHour).Ticks(), GameClock::AtLeastHoursAhead(past, 3.0).Ticks());
    const DateTime later = m_Time.local.AddTicks(5 * DateTime::kTicksPerHour);
    EXPECT_EQ(later.Ticks(), GameClock::AtLeastHoursAhead(later, 3.0).Ticks());

    auto* questTemplate = Tarvik::New<TimedQuestTemplate>();
    questTemplate->Type = 1;
    TimedQuest* item = TimedQuestFactory::Create(nullptr, Tarvik::New<TimedQuestState>(questTemplate, 1), 0);
    // A quest whose expiry was never set has no time left to report, so asking raises an exception
    // instead of returning zero.
    EXPECT_EQ("InvalidOperationException", RaisedBy([&] { GameClock::TimeLeft(item, past); }).substr(0, 25));
    item->State->SetExpiresAt(past);
    // One hour after the expiry the result is minus one hour. It is not cut off at zero, so
    // callers must expect negative values.
    EXPECT_EQ(-DateTime::kTicksPerHour, GameClock::TimeLeft(item, past.AddTicks(DateTime::kTicksPerHour))._ticks);
}

TEST_F(TimeTest, AnEarlyLowerPriorityEntryOnTheSameDayBlocksAReminder)
{
    // Builds a stored entry with just the two fields the rule compares.
    auto entry = [](DateTime fire, int32_t priority)
    {
        auto* record = Tarvik::New<NotificationRecord>();
        record->FireTime = fire;
        record->Priority = priority;
        return record;
    };
    NotificationData request{};
    request.FireTime = Local(2030, 5, 6, 18, 0, 0);
    request.Priority = 5;
    // An entry blocks when three things hold together: its priority number is below the request's
    // 5, its hour is before 9, and its day number equals the request's. Thus 08:59 with priority 4
    // blocks, but 09:00 with priority 1 does not.
    const struct
    {
        NotificationRecord* entry;
        bool blocks;
    } cases[] = {
        {entry(Local(2030, 5, 6, 8, 59, 0), 4), true},
        {entry(Local(2030, 5, 6, 6, 0, 0), 5), false},  // not lower
        {entry(Local(2030, 5, 6, 9, 0, 0), 1), false},  // not early
        {entry(Local(2030, 6, 6, 7, 0, 0), 1), true},   // same day of the month, as the rule reads
        {entry(Local(2030, 5, 7, 7, 0, 0), 1), false},  // another day, same hour
    };
    for (const auto& c : cases)
    {
        // Each case gets a list of its own, so a blocking entry from one case cannot decide the
        // next.
        auto* list = Tarvik::New<Tarvik::List<NotificationRecord*>>();
        list->Add(c.entry);
        EXPECT_EQ(c.blocks, GameClock::ExistsLowerEarlyEntry(request, list)) << c.entry->FireTime.Day();
    }
}

TEST_F(TimeTest, TierMultipliersAndTheFeatureSwitchKeptForTheRun)
{
    // Tiers count from 1, hence the index tier - 1. The two tables differ only at tier 3, where
    // the reward is 3 and the target 4, so swapped tables would show up there.
    const int32_t rewards[] = {1, 2, 3, 5};
    const int32_t targets[] = {1, 2, 4, 5};
    for (int32_t tier = 1; tier <= 4; ++tier)
    {
        EXPECT_EQ(rewards[tier - 1], TierMultipliers::Reward(tier));
        EXPECT_EQ(targets[tier - 1], TierMultipliers::Target(tier));
    }
    // The nearest values outside the range on either side; the message has to name the rejected
    // tier.
    for (int32_t tier : {0, 5})
    {
        const std::string raised = RaisedBy([&] { TierMultipliers::Target(tier); });
        EXPECT_EQ("ArgumentOutOfRangeException", raised.substr(0, 27));
        EXPECT_NE(std::string::npos, raised.find("Tier " + std::to_string(tier))) << raised;
    }

    WriteData("chapterflags.json", R"([{"chapter":1,"flag":true}])");
    EXPECT_TRUE(ContentManifest::IsEnabled()) << "the quests read the same entry";
    EXPECT_TRUE(FeatureFlags::FirstFeatureEnabled());
    // The file now says false, but the switch keeps its first answer until the reset below makes
    // it read the file again.
    WriteData("chapterflags.json", R"([{"chapter":1,"flag":false}])");
    EXPECT_TRUE(FeatureFlags::FirstFeatureEnabled()) << "read once per run";
    FeatureFlags::ResetForTests();
    EXPECT_FALSE(FeatureFlags::FirstFeatureEnabled());
    EXPECT_FALSE(ContentManifest::IsEnabled());
}

TEST_F(TimeTest, TheStartRemindersFallADayAndSixDaysAheadInDaytime)
{
    // Stored records outlast a single ReminderSetup, so they are cleared before the test and again
    // at its end to keep them from other tests.
    LocalNotificationScheduler::ClearStoredRecords();
    auto* reminders = Tarvik::New<ReminderSetup>();
    // Reads the records afresh on each call, so the same helper shows the state after the first
    // scheduling and after the second.
    const auto fireTimes = [reminders]
    {
        std::vector<int64_t> times;
        for (NotificationRecord* record : *reminders->scheduler->platform->get_Records())
            times.push_back(record->FireTime.Ticks());
        return times;
    };
    // One day and six days ahead give 23:30 on the 7th and the 12th. Both are outside daytime, so
    // they move to 08:30 the next morning, the 8th and the 13th.
    m_Time.local = Local(2030, 5, 6, 23, 30, 0);
    reminders->ScheduleReturnReminders();
    EXPECT_EQ((std::vector<int64_t>{Local(2030, 5, 8, 8, 30, 0).Ticks(), Local(2030, 5, 13, 8, 30, 0).Ticks()}),
              fireTimes());
    // A later start replaces both.
    m_Time.local = Local(2030, 5, 6, 10, 0, 0);
    // From 10:00 both times already fall in daytime and stay as they are. Comparing the whole list
    // also proves that the two earlier records are gone.
    reminders->ScheduleReturnReminders();
    EXPECT_EQ((std::vector<int64_t>{Local(2030, 5, 7, 10, 0, 0).Ticks(), Local(2030, 5, 12, 10, 0, 0).Ticks()}),
              fireTimes());
    LocalNotificationScheduler::ClearStoredRecords();
}
} // namespace
