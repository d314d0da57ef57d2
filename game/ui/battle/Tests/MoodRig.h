#pragma once
// The two-region test rig with a character skin view's two moods and one other animation, its skins named by
// the skin values' text.

#include "game/ui/menu/CharacterSkinView.h"

#include "Platform/Kits/Skeleton/Tests/SkeletonTestRig.h"

#include <string>

namespace battletest
{
inline std::string MoodRig()
{
    std::string animations;
    for (const char* name : {Game::CharacterSkinView::kNormalMood, Game::CharacterSkinView::kHappyMood, "wave"})
        animations += std::string(animations.empty() ? "" : ",") + "\"" + name +
                      R"(": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 0}]}}})";
    std::string json = skeletontest::RigWith(R"({"name": "alt")", R"({"name": "7")");
    const size_t at = json.find("\"animations\"");
    return json.substr(0, at) + "\"animations\": {" + animations + "}\n}";
}
} // namespace battletest
