#pragma once
// The game's scripts on a running engine: the kits' test set-up with the game's assembly opened as well, a
// resource manager for the built-in resources, and helpers to catch script exceptions and to look ahead at
// the engine's random numbers.

#include "Platform/Kits/Tests/KitsTestFixture.h"

#include "Runtime/Misc/ResourceManager.h"

#include "Tarvik/Object.h"

#include <functional>
#include <string>

namespace gametest
{
class GameTest : public kitstest::KitsTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    const char* ExtraImage() const override;
    // Content comes in asset bundles.
    const char* ExtraModuleImage() const override;

    // Lists the engine object as a built-in resource under the path.
    void AddResource(const char* path, Tarvik::Object* scriptObject);

    // "Class: message" of the script exception the call raises; "" when it raises none.
    static std::string RaisedBy(const std::function<void()>& call);
    // Runs the main thread's queued work a few rounds, so continuations that queue more also run.
    static void Drain();

    ResourceManager* m_Resources = nullptr;
};
} // namespace gametest
