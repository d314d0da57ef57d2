// The recording text's class registration, so that game objects can add it as a component.

#include "packages/text/layout/Tests/LayoutTestSupport.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(layouttest::RecordingText, Zorva::Text::kTextImage, "Zorva.Text.Tests", "RecordingText")
{
    r.Constructor<>();
}
