/*
 * Gives a gradient its four corner colours, from the shared white default, from one colour or from
 * four, and registers the class and its fields by name with the runtime. No constructor here sets
 * colorMode, so it keeps the value from its declaration.
 */
#include "packages/text/assets/RGX_ColorGradient.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
ZorvaEngine::Color RGX_ColorGradient::s_defaultColor{1, 1, 1, 1};

void RGX_ColorGradient::InitializeClass()
{
    s_defaultColor = ZorvaEngine::Color{1, 1, 1, 1};
}

RGX_ColorGradient::RGX_ColorGradient()
{
    // The default is a static that the class initializer assigns, so the initializer must have run
    // before it is read. The constructors that are given colours do not read it and skip this
    // step.
    Tarvik::EnsureClassInitialized<RGX_ColorGradient>();
    topLeft = topRight = bottomLeft = bottomRight = s_defaultColor;
}

RGX_ColorGradient::RGX_ColorGradient(ZorvaEngine::Color color)
    : topLeft(color), topRight(color), bottomLeft(color), bottomRight(color)
{
}

RGX_ColorGradient::RGX_ColorGradient(ZorvaEngine::Color tl, ZorvaEngine::Color tr, ZorvaEngine::Color bl,
                                     ZorvaEngine::Color br)
    : topLeft(tl), topRight(tr), bottomLeft(bl), bottomRight(br)
{
}
} // namespace Zorva::Text

using Zorva::Text::RGX_ColorGradient;

TARVIK_REGISTER(RGX_ColorGradient, Zorva::Text::kTextImage, "Zorva.Text", "RGX_ColorGradient")
{
    r.StaticConstructor(&RGX_ColorGradient::InitializeClass);
    r.StaticField("s_defaultColor", &RGX_ColorGradient::s_defaultColor);
    r.Field("colorMode", &RGX_ColorGradient::colorMode);
    r.Field("topLeft", &RGX_ColorGradient::topLeft);
    r.Field("topRight", &RGX_ColorGradient::topRight);
    r.Field("bottomLeft", &RGX_ColorGradient::bottomLeft);
    r.Field("bottomRight", &RGX_ColorGradient::bottomRight);
}
