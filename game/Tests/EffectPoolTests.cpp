// The board's passing effects (the swap's, the matches' and the bonus throws') go back to the view pool when
// they are over, so that a played level reuses a few effect views instead of making new ones every turn.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/StreakCounter.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/util/KeyedListMap.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "Tools/board-play/BoardDriver.h"

#include "Tarvik/TypeOf.h"

#include <cstddef>
#include <set>
#include <string>

namespace
{
using namespace Game;

class EffectPoolTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        StreakCounter::Reset();
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        if (!container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
            container->Bind<PlayerProfile>()->AsSingle();
        // Strong enemies and weak pieces: the level goes on for every turn the test plays.
        Stats()->DefaultHealth = Ints({1000});
        for (int32_t colour = 1; colour <= 6; ++colour)
            Stats()->FriendlyDamage->Add(FriendlyDamageData{0, colour, Ints({1})});
        UnitView::Journal().clear();
    }
    void TearDown() override
    {
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(StreakCounter::kPrefsKey));
        UnitView::Journal().clear();
        BoardTest::TearDown();
    }
    // The journal's spawns of views under the key.
    static std::size_t Spawns(const std::string& key)
    {
        std::size_t count = 0;
        for (const std::string& line : UnitView::Journal())
            if (line == key + " spawn 1")
                ++count;
        return count;
    }
    // The views pooled under the key, taken out; a view queued twice counts once.
    static std::size_t Pooled(const std::string& key, std::size_t& queued)
    {
        std::set<Tarvik::Object*> views;
        queued = 0;
        Tarvik::String* name = Tarvik::String::New(key);
        while (Tarvik::Object* view = ViewRegistry::get_Pool()->Take(name))
        {
            views.insert(view);
            ++queued;
        }
        return views.size();
    }
};

TEST_F(EffectPoolTest, EffectsOfAPlayedLevelGoBackToThePoolAndAreUsedAgain)
{
    std::string error;
    LevelData* level = BoardDriver::ReadLevel(
        std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json", error);
    ASSERT_NE(nullptr, level) << error;
    // Seed 1's third move makes a line of four, whose bonus strikes throw pieces.
    constexpr int32_t kTurns = 6;
    const BoardRun run = BoardDriver::Autoplay(level, 1, 1, kTurns);
    ASSERT_EQ("", run.error);
    ASSERT_TRUE(run.waitsForMove) << "the board waits for the next move";
    ASSERT_EQ(static_cast<std::size_t>(kTurns), run.turns.size());

    struct Case
    {
        const char* key;
        std::size_t mostAtOnce; // no more of them are out together in these turns
        bool reused;            // spawned in more than one turn
    };
    for (const Case& c : {Case{"Effects/Swap", 1, true}, Case{"Effects/MatchSmall", 30, true},
                          Case{"Effects/MatchLarge", 30, false}, Case{"Effects/Throw", 3, false}})
    {
        SCOPED_TRACE(c.key);
        const std::size_t spawns = Spawns(c.key);
        std::size_t queued = 0;
        const std::size_t views = Pooled(c.key, queued);
        EXPECT_EQ(views, queued) << "no view is pooled twice";
        ASSERT_GT(spawns, 0u);
        EXPECT_GE(views, 1u) << "every effect is back in the pool once the board waits";
        EXPECT_LE(views, c.mostAtOnce);
        if (c.reused)
        {
            EXPECT_LT(views, spawns) << "later turns take the pooled views";
        }
    }
}
} // namespace
