#include "game/views/BoardView.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/ui/windows/PopupView.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <charconv>

namespace Game
{
void BoardView::Show(LevelData* level)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(("Board:\n" + Print(level)).c_str()));
}

std::string BoardView::Print(LevelData* level)
{
    // Written straight into one string: the board-play traces hash the print of every turn.
    std::string out;
    BoardMap* map = level->get_Map();
    // A cell takes two or three characters (a unit id more): room for a board in one go rather than by doubling.
    if (map != nullptr && map->GetLength(0) > 0 && map->GetLength(1) > 0)
        out.reserve(static_cast<std::size_t>(map->GetLength(0)) * (3 * static_cast<std::size_t>(map->GetLength(1)) + 1));
    const auto number = [&out](int32_t value)
    {
        char digits[16];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
        out.append(digits, end.ptr);
    };
    for (int32_t row = 0; map != nullptr && row < map->GetLength(0); ++row)
    {
        for (int32_t column = 0; column < map->GetLength(1); ++column)
        {
            if (column > 0)
                out += ' ';
            BoardCell* cell = map->Get(row, column);
            if (cell == nullptr)
                out += ' ';
            else if (cell->Element == nullptr)
                out += '.';
            else if (Tarvik::As<ColouredElement>(cell->Element) != nullptr)
                number(cell->Element->ColorId);
            else
            {
                out += 'u';
                number(cell->Element->get_UnitId());
            }
        }
        out += '\n';
    }
    return out;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(BoardView, kGameImage, "Game", "BoardView")
{
    r.Constructor<>();
}
