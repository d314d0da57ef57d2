#pragma once
// The graphic on an input field's caret object. The input field writes the caret and selection geometry into the
// object's canvas renderer itself, so the graphic's own geometry update is empty: a rebuild of the graphic must
// not replace what the input field drew.

#include "packages/text/core/TextImage.h"
#include "packages/ui/Core/MaskableGraphic.h"

namespace Zorva::Text
{
class RGX_CaretGraphic final : public ZorvaEngine::UI::MaskableGraphic
{
    TARVIK_CLASS(RGX_CaretGraphic, ZorvaEngine::UI::MaskableGraphic)

public:
    RGX_CaretGraphic() = default;

protected:
    void UpdateGeometry() override {}
};
} // namespace Zorva::Text
