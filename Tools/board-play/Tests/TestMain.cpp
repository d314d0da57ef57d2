// Main of the board-play tool's tests: the engine core, the object model and the game's scripts come up once, in
// the order the tool brings them up, before any test runs.

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "game/util/GameImage.h"

#include <gtest/gtest.h>

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetConsoleLogCallback(&Quiet);
    BringUpScriptFields("Board Play Test Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    return RUN_ALL_TESTS();
}
