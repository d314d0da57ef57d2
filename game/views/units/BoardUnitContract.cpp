#include "game/views/units/BoardUnitContract.h"

#include "game/util/GameImage.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/UnitViews.h"
#include "game/views/effects/EffectViews.h"
#include "game/views/pieces/BarView.h"
#include "game/views/units/CounterUnitViews.h"
#include "game/views/units/MultiCellUnitView.h"
#include "game/views/units/StaticCellViews.h"
#include "game/views/units/StaticUnitView.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
BarView* BoardUnitContract::AttachHealthBar(PooledView* owner, ChildViewCache* attachments, bool normalStyle)
{
    BarView* bar = Tarvik::Ref<BarView>(
                       ChildViewCache::GetOrCreate<BarView>(
                           attachments, UnitView::EffectPath(UnitView::kAttachmentsFolder, UnitView::kHealthBarName)))
                       .
                       operator->();
    bar->Setup(Tarvik::Box(normalStyle));
    bar->SetParent(
        Tarvik::Ref<ZorvaEngine::GameObject>(Tarvik::Ref<PooledView>(owner)->get_gameObject())->get_transform());
    bar->SetLocalPosition(ZorvaEngine::Vector3(0.0f, 0.5f, 0.0f));
    return bar;
}

void BoardUnitContract::ShowOnBar(BarView* bar, int32_t amount, int32_t second, float fraction)
{
    Tarvik::Ref<BarView> checked(bar);
    checked->SetActive(true);
    checked->SetValue(amount, second, fraction);
}

void BoardUnitContract::SetBarFraction(BarView* bar, float fraction)
{
    if (bar == nullptr)
        return;
    bar->SetActive(!ZorvaEngine::Mathf::Approximately(fraction, 1.0f));
    bar->SetValue(0, 0, fraction);
}

void BoardUnitContract::DetachHealthBar(ChildViewCache* attachments)
{
    Tarvik::Ref<ChildViewCache>(attachments)->Detach(Tarvik::String::New(UnitView::kHealthBarName));
}

PooledView* BoardUnitContract::SpawnEffect(Tarvik::String* path, ZorvaEngine::Vector3 point)
{
    PooledView* effect = Tarvik::Ref<PooledView>(ViewRegistry::Create<PooledView>(path, 1)).operator->();
    effect->SetPosition(point);
    return effect;
}

void BoardUnitContract::ShootProjectile(Tarvik::String* path, ZorvaEngine::Vector3 from, ZorvaEngine::Vector2 target,
                                        float duration)
{
    FlyingEffectView* projectile =
        Tarvik::Ref<FlyingEffectView>(ViewRegistry::Create<FlyingEffectView>(path, 1)).operator->();
    projectile->SetPosition(from);
    projectile->Fly(target.x, target.y, 0.0f, duration);
}

ZorvaEngine::Vector2 BoardUnitContract::CentreOf(ZorvaEngine::Vector2Int own,
                                                 Tarvik::List<ZorvaEngine::Vector2Int>* cells)
{
    Tarvik::List<ZorvaEngine::Vector2Int>* further =
        Tarvik::Ref<Tarvik::List<ZorvaEngine::Vector2Int>>(cells).operator->();
    ZorvaEngine::Vector2 sum = own;
    for (const ZorvaEngine::Vector2Int& at : *further)
        sum = sum + ZorvaEngine::Vector2(at);
    const float count = static_cast<float>(further->Count() + 1);
    return ZorvaEngine::Vector2(sum.x / count, sum.y / count);
}

void BoardUnitContract::PlaceOnCell(Tarvik::Object* view, ZorvaEngine::Vector2Int cell)
{
    const ZorvaEngine::Vector2 at(cell);
    if (auto* unit = Tarvik::As<UnitView>(view))
        unit->PlaceAt(at.x, at.y);
    else if (auto* sprite = Tarvik::As<StaticUnitView>(view))
    {
        sprite->set_Cell(cell);
        sprite->SetPosition(ZorvaEngine::Vector3(at.x, at.y, at.y));
    }
}

ZorvaEngine::Vector2 BoardUnitContract::PointOf(Tarvik::Object* view, ZorvaEngine::Vector2 fallback)
{
    if (auto* unit = Tarvik::As<UnitView>(view))
        return unit->get_Point();
    if (auto* sprite = Tarvik::As<StaticUnitView>(view))
        return sprite->GetCellPoint();
    return fallback;
}

void BoardUnitContract::ShowHit(Tarvik::Object* view, int32_t amount, int32_t second, float fraction)
{
    if (auto* unit = Tarvik::As<UnitView>(view))
        unit->ShowHit(amount, second, fraction);
    else if (auto* sprite = Tarvik::As<StaticUnitView>(view))
        sprite->ShowHit(amount, second, fraction);
}

void BoardUnitContract::ShowCount(Tarvik::Object* view, int32_t count)
{
    if (auto* counter = Tarvik::As<CounterUnitView>(view))
        counter->SetCount(static_cast<float>(count));
}

bool BoardUnitContract::GiveCells(Tarvik::Object* view, ZorvaEngine::Vector2Int own,
                                  Tarvik::List<ZorvaEngine::Vector2Int>* further)
{
    if (auto* skeletal = Tarvik::As<MultiCellUnitView>(view))
    {
        skeletal->set_Cell(own);
        skeletal->SetCells(further);
        return true;
    }
    if (auto* group = Tarvik::As<StaticCellGroupView>(view))
    {
        group->set_Cell(own);
        group->SetCells(further);
        return true;
    }
    if (auto* sprite = Tarvik::As<StaticMultiCellUnitView>(view))
    {
        sprite->set_Cell(own);
        sprite->SetCells(further);
        return true;
    }
    return false;
}
} // namespace Game

TARVIK_REGISTER(Game::BoardUnitContract, Game::kGameImage, "Game", "BoardUnitContract")
{
    r.Method("AttachHealthBar", &Game::BoardUnitContract::AttachHealthBar);
    r.Method("ShowOnBar", &Game::BoardUnitContract::ShowOnBar);
    r.Method("SetBarFraction", &Game::BoardUnitContract::SetBarFraction);
    r.Method("DetachHealthBar", &Game::BoardUnitContract::DetachHealthBar);
    r.Method("SpawnEffect", &Game::BoardUnitContract::SpawnEffect);
    r.Method("ShootProjectile", &Game::BoardUnitContract::ShootProjectile);
    r.Method("CentreOf", &Game::BoardUnitContract::CentreOf);
    r.Method("PlaceOnCell", &Game::BoardUnitContract::PlaceOnCell);
    r.Method("PointOf", &Game::BoardUnitContract::PointOf);
    r.Method("ShowHit", &Game::BoardUnitContract::ShowHit);
    r.Method("ShowCount", &Game::BoardUnitContract::ShowCount);
    r.Method("GiveCells", &Game::BoardUnitContract::GiveCells);
}
