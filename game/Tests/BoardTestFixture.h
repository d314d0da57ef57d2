#pragma once
// Board objects on a running game: a stats table in the shared game data of the content cache, and a log of
// the board's signals as "Name field field ..." lines in firing order.

#include "game/Tests/GameFilesFixture.h"

#include "game/board/model/UnitStatsTable.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Game
{
class GlobalEconomy;
}

namespace gametest
{
class BoardTest : public GameFilesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The stats table of the installed game data (made empty by SetUp).
    Game::UnitStatsTable* Stats() { return m_Stats; }
    static Tarvik::List<int32_t>* Ints(std::initializer_list<int32_t> values);
    // Takes the signals heard so far.
    std::vector<std::string> TakeHeard();

    // Installs the game data: its bundle file in the cache root, its asset among the application's resources,
    // which win over the bundle (SetUp does unless m_InstallGameData is cleared).
    void InstallGameData();

    std::vector<std::string> m_Heard;
    bool m_InstallGameData = true;

private:
    Game::GlobalEconomy* m_Economy = nullptr;
    Game::UnitStatsTable* m_Stats = nullptr;
};
} // namespace gametest
