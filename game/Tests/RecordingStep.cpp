/*
 * Holds the single journal that steps append to, and registers the two test types, exposing the
 * step's Until field by name.
 */
#include "game/Tests/RecordingStep.h"

#include "Platform/Kits/Tests/KitsTestFixture.h"

#include "Tarvik/Registration.h"

std::vector<std::string>& steptest::Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

TARVIK_REGISTER(steptest::RecordingStep, kitstest::kTestImage, "GameTests", "RecordingStep")
{
    r.Field("Until", &steptest::RecordingStep::Until);
}
TARVIK_REGISTER(steptest::TestState, kitstest::kTestImage, "GameTests", "TestState") {}
