// One step of a 1,000-box pile on a static ground: the engine's 2D world against the library's own world on
// the same bodies, shapes, iterations and step length, in the same run. Sleeping is off in both, so every
// step solves the whole pile; each row prints its body and contact counts.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "bench/BenchmarkMain.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <memory>

namespace
{
constexpr int kPileColumns = 20;
constexpr int kPileRows = 50;
constexpr float kStep = 0.02f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr int kSettleSteps = 120;

// Box centres of the pile: staggered rows so that the pile leans on itself.
b2Vec2 PileBoxCentre(int column, int row)
{
    const float stagger = (row % 2) * 0.25f;
    return b2Vec2(-10.0f + 1.05f * float(column) + stagger, 0.5f + 1.0f * float(row));
}

template <class World, class BodyDef, class FixtureDef, class Static, class Dynamic>
void BuildPile(World& world, Static staticType, Dynamic dynamicType)
{
    b2PolygonShape groundBox;
    groundBox.SetAsBox(40.0f, 1.0f, b2Vec2(0.0f, -1.0f), 0.0f);
    BodyDef groundDef;
    groundDef.type = staticType;
    FixtureDef groundFixture;
    groundFixture.shape = &groundBox;
    world.CreateBody(&groundDef)->CreateFixture(&groundFixture);

    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    FixtureDef boxFixture;
    boxFixture.shape = &box;
    boxFixture.density = 1.0f;
    boxFixture.friction = 0.6f;
    for (int row = 0; row < kPileRows; ++row)
        for (int column = 0; column < kPileColumns; ++column)
        {
            BodyDef def;
            def.type = dynamicType;
            def.allowSleep = false;
            def.position = PileBoxCentre(column, row);
            world.CreateBody(&def)->CreateFixture(&boxFixture);
        }
    for (int i = 0; i < kSettleSteps; ++i)
        world.Step(kStep, kVelocityIterations, kPositionIterations);
}

void EngineWorldStep(benchmark::State& state)
{
    auto world = std::make_unique<zorva2d::b2World>(b2Vec2(0.0f, -9.81f));
    BuildPile<zorva2d::b2World, zorva2d::b2BodyDef, zorva2d::b2FixtureDef>(*world, zorva2d::b2_staticBody,
                                                                           zorva2d::b2_dynamicBody);
    for (auto _ : state)
        world->Step(kStep, kVelocityIterations, kPositionIterations);
    state.counters["bodies"] = world->GetBodyCount();
    state.counters["contacts"] = world->GetContactCount();
    state.SetItemsProcessed(state.iterations());
}

void LibraryWorldStep(benchmark::State& state)
{
    auto world = std::make_unique<::b2World>(b2Vec2(0.0f, -9.81f));
    BuildPile<::b2World, ::b2BodyDef, ::b2FixtureDef>(*world, ::b2_staticBody, ::b2_dynamicBody);
    for (auto _ : state)
        world->Step(kStep, kVelocityIterations, kPositionIterations);
    state.counters["bodies"] = world->GetBodyCount();
    state.counters["contacts"] = world->GetContactCount();
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(LibraryWorldStep)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineWorldStep)->Unit(benchmark::kMillisecond);

ZORVA_BENCHMARK_MAIN_WITH_RATIOS({"LibraryWorldStep", "EngineWorldStep"});
