/*
 * Binds the fields and accessors of three records to names in the script runtime, under
 * kGameImage. The signal offers plain fields only, while the other two records register each
 * backing field together with its get and set pair.
 */
#include "game/views/BoardViewRecords.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

TARVIK_REGISTER(EffectDestroyedSignal, kGameImage, "Game", "EffectDestroyedSignal")
{
    r.Field("Value", &EffectDestroyedSignal::Value);
    // Id stays -1 when the signal is built from a value alone, so -1 means that no Uid was given.
    r.Field("Id", &EffectDestroyedSignal::Id);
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
TARVIK_REGISTER(IntTriple, kGameImage, "Game", "IntTriple")
{
    r.Field("m_First", &IntTriple::m_First);
    r.Field("m_Second", &IntTriple::m_Second);
    r.Field("m_Third", &IntTriple::m_Third);
    r.Method("get_First", &IntTriple::get_First);
    r.Method("set_First", &IntTriple::set_First);
    r.Method("get_Second", &IntTriple::get_Second);
    r.Method("set_Second", &IntTriple::set_Second);
    r.Method("get_Third", &IntTriple::get_Third);
    r.Method("set_Third", &IntTriple::set_Third);
}
