/*
 * Registers GridLayout and its one empty method with the script runtime.
 */
#include "ScriptAPI/Grid/GridLayout.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::GridLayout, ZorvaEngine::kGridModuleImage, "ZorvaEngine", "GridLayout")
{
    r.Method("DoNothing", &ZorvaEngine::GridLayout::DoNothing);
}
