/*
 * Appends one text to Calls for each result reported, and nothing here empties the list.
 */
#include "game/board/ui/ResultRecorder.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
void ResultRecorder::OnFrontierWon()
{
    Calls->Add(Tarvik::String::New("OnFrontierWon"));
}

void ResultRecorder::OnFrontierLost(int32_t chapter, int32_t first, int32_t second)
{
    // Chapter 2 with the numbers 5 and 0 is noted as OnFrontierLost(2,5,0), with no spaces, so
    // text compared with it must match exactly.
    const std::string call = "OnFrontierLost(" + std::to_string(chapter) + "," + std::to_string(first) + "," +
                             std::to_string(second) + ")";
    Calls->Add(Tarvik::String::New(call.c_str()));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ResultRecorder, kGameImage, "Game", "ResultRecorder")
{
    r.Constructor<>();
    r.Field("Calls", &ResultRecorder::Calls);
    r.Method("OnFrontierWon", &ResultRecorder::OnFrontierWon);
    r.Method("OnFrontierLost", &ResultRecorder::OnFrontierLost);
}
