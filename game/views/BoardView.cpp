#include "game/views/BoardView.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/ui/windows/PopupView.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

namespace Game
{
void BoardView::Show(LevelData* level)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(("Board:\n" + Print(level)).c_str()));
}

std::string BoardView::Print(LevelData* level)
{
    std::string out;
    BoardMap* map = level->get_Map();
    for (int32_t row = 0; map != nullptr && row < map->GetLength(0); ++row)
    {
        for (int32_t column = 0; column < map->GetLength(1); ++column)
        {
            BoardCell* cell = map->Get(row, column);
            std::string text = " ";
            if (cell != nullptr && cell->Element == nullptr)
                text = ".";
            else if (cell != nullptr && Tarvik::As<ColouredElement>(cell->Element) != nullptr)
                text = std::to_string(cell->Element->ColorId);
            else if (cell != nullptr)
                text = "u" + std::to_string(cell->Element->get_UnitId());
            out += (column > 0 ? " " : "") + text;
        }
        out += "\n";
    }
    return out;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(BoardView, kGameImage, "Game", "BoardView")
{
    r.Constructor<>();
    r.Field("resultPopup", &BoardView::resultPopup);
    r.Method("Bind", &BoardView::Bind);
    r.Method("Unbind", &BoardView::Unbind);
}
