#pragma once
// The script image of the text package: every class of packages/text registers under it.

namespace Zorva::Text
{
constexpr const char* kTextImage = "Zorva.Text.dll";
} // namespace Zorva::Text
