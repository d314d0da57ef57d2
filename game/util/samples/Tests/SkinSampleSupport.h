#pragma once
// The skin samples' test character and item sprites. The character has three slots: a red body left of the
// root, a hand holding a green gun right of it, a blue visor above it, all on the kit rig's page of flat red,
// green and blue squares. Items are readable, point-sampled 4 x 4 textures of one colour, as whole-texture
// sprites at 8 pixels per unit (half a unit square), pivot at the centre.

#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace skinsampletest
{
// The gun sits in the default skin and, as a template, in "base"; "plain" has a visor but no gun, "alt" a
// blue gun. "hide" keys the hand empty from its first frame.
inline const char* const kCharacter = R"({
  "skeleton": {"width": 1.5, "height": 1},
  "bones": [{"name": "root"}, {"name": "hand", "parent": "root"}],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "hand", "bone": "hand", "attachment": "gun"},
    {"name": "visor", "bone": "root", "attachment": "visor"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"body": {"path": "red", "x": -0.5, "width": 0.5, "height": 0.5}},
      "hand": {"gun": {"path": "green", "x": 0.5, "width": 0.5, "height": 0.25}},
      "visor": {"visor": {"path": "blue", "y": 0.625, "width": 0.5, "height": 0.25}}
    }},
    {"name": "base", "attachments": {
      "hand": {"gun": {"path": "green", "x": 0.5, "width": 0.5, "height": 0.25}},
      "visor": {"visor": {"path": "blue", "y": 0.625, "width": 0.5, "height": 0.25}}
    }},
    {"name": "plain", "attachments": {
      "visor": {"visor": {"path": "blue", "y": 0.625, "width": 0.5, "height": 0.25}}
    }},
    {"name": "alt", "attachments": {
      "hand": {"gun": {"path": "blue", "x": 0.5, "width": 0.5, "height": 0.25}}
    }}
  ],
  "animations": {"hide": {"slots": {"hand": {"attachment": [{"time": 0, "name": null}]}}}}
})";

// A second atlas over the same page: its "bluegun" is the page's blue square.
inline const char* const kOtherAtlas = "\n"
                                       "rig.png\n"
                                       "size: 12, 4\n"
                                       "bluegun\n"
                                       "  xy: 8, 0\n"
                                       "  size: 4, 4\n";

inline Tarvik::String* Text(const char* text)
{
    return Tarvik::String::New(text);
}

// The caller destroys the sprite and its texture.
inline ZorvaEngine::Sprite* FlatSprite(uint8_t r, uint8_t g, uint8_t b)
{
    auto* texture = Tarvik::New<ZorvaEngine::Texture2D>(4, 4, ZorvaEngine::TextureFormat::RGBA32, false);
    auto* pixels = Tarvik::Array<ZorvaEngine::Color>::New(16);
    for (int32_t i = 0; i < 16; ++i)
        (*pixels)[i] = ZorvaEngine::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1);
    texture->SetPixels(pixels);
    texture->set_filterMode(0);
    texture->Apply();
    ZorvaEngine::Sprite* sprite =
        ZorvaEngine::Sprite::Create(texture, ZorvaEngine::Rect(0, 0, 4, 4), ZorvaEngine::Vector2(0.5f, 0.5f), 8);
    if (sprite != nullptr)
        sprite->set_name(Text("item"));
    return sprite;
}
} // namespace skinsampletest
