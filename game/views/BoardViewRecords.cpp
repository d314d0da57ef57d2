#include "game/views/BoardViewRecords.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

TARVIK_REGISTER(EffectDestroyedSignal, kGameImage, "Game", "EffectDestroyedSignal")
{
    r.Field("Value", &EffectDestroyedSignal::Value);
}
TARVIK_REGISTER(BossViewState, kGameImage, "Game", "BossViewState")
{
    r.Field("m_Value", &BossViewState::m_Value);
    r.Field("m_Flag", &BossViewState::m_Flag);
    r.Method("get_Value", &BossViewState::get_Value);
    r.Method("set_Value", &BossViewState::set_Value);
    r.Method("get_Flag", &BossViewState::get_Flag);
    r.Method("set_Flag", &BossViewState::set_Flag);
}
