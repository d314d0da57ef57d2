#pragma once
// The test rig: a root bone with a red body region left of it and a child bone at the root's origin with a
// green arm region right of it, on a 12 x 4 page of three flat 4 x 4 colours (red, green, blue). Skin "alt"
// gives the arm the blue region. "turn" turns the child bone 90 degrees over one second; "wave" moves the
// root up 0.5 over one second; "blink" hides the body at 0.5 s.

#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"

#include <gtest/gtest.h>

#include <string>

namespace skeletontest
{
inline const char* const kAtlas = "\n"
                                  "rig.png\n"
                                  "size: 12, 4\n"
                                  "format: RGBA8888\n"
                                  "filter: Nearest, Nearest\n"
                                  "repeat: none\n"
                                  "red\n"
                                  "  rotate: false\n"
                                  "  xy: 0, 0\n"
                                  "  size: 4, 4\n"
                                  "  orig: 4, 4\n"
                                  "  offset: 0, 0\n"
                                  "  index: -1\n"
                                  "green\n"
                                  "  xy: 4, 0\n"
                                  "  size: 4, 4\n"
                                  "blue\n"
                                  "  bounds: 8, 0, 4, 4\n";

inline const char* const kJson = R"({
  "skeleton": {"width": 1.5, "height": 0.5},
  "bones": [
    {"name": "root"},
    {"name": "child", "parent": "root", "length": 0.5}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "arm", "bone": "child", "attachment": "arm"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"body": {"path": "red", "x": -0.5, "width": 0.5, "height": 0.5}},
      "arm": {"arm": {"path": "green", "x": 0.5, "width": 0.5, "height": 0.25}}
    }},
    {"name": "alt", "attachments": {
      "arm": {"arm": {"path": "blue", "x": 0.5, "width": 0.5, "height": 0.25}}
    }},
    {"name": "third"}
  ],
  "events": {"hit": {"int": 3}},
  "animations": {
    "turn": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}}},
    "wave": {"bones": {"root": {"translate": [{"time": 0}, {"time": 1, "y": 0.5}]}},
             "events": [{"time": 0.5, "name": "hit"}]},
    "blink": {"slots": {"body": {"attachment": [{"time": 0.5, "name": null}]}}}
  }
})";

// The rig read at scale 1; fails the test when it does not read.
inline Zorva::Kits::Skeletons::LoadedSkeleton LoadRig(Tarvik::Array<ZorvaEngine::Material*>* materials = nullptr)
{
    std::string error;
    Zorva::Kits::Skeletons::LoadedSkeleton loaded =
        Zorva::Kits::Skeletons::LoadSkeleton(kJson, kAtlas, materials, 1.0f, error);
    EXPECT_NE(nullptr, loaded.data) << error;
    return loaded;
}

// The rig's json with one text replaced (the first place it stands).
inline std::string RigWith(const std::string& from, const std::string& to)
{
    std::string json = kJson;
    const size_t at = json.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        json.replace(at, from.size(), to);
    return json;
}
} // namespace skeletontest
