#pragma once
// The sample UI screen over the first scene: an overlay canvas scaled to the screen against a reference of
// 800 x 600 (matching width and height halfway), holding a full-screen sliced frame panel (its open centre
// leaves the scene in view), a row of four simple icons, a radial filled ring, a plain white button with its
// label, a rich-text line and an input field with a placeholder (texts in the built-in font), with an
// event system on its own object and a graphic raycaster on the canvas so that taps reach the button. Its sprites come
// from the small PNG files of "<content>/ui", packed here into one atlas texture. The sprites are packed sprites
// without a texture of their own: the sample's atlas registrar on the canvas registers the atlas that lists them when
// the scene awakes, which binds them. All of it is written into the scene's own file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GameObject;
class Object;

namespace Zorva::Kits::Skeletons
{
class SkeletonDataAsset;
}

class SampleUiScreen
{
public:
    SampleUiScreen() = default;
    // The atlas, its texture and sprites go once the scene is written; the game objects go with the scene's roots.
    ~SampleUiScreen();
    SampleUiScreen(const SampleUiScreen&) = delete;
    SampleUiScreen& operator=(const SampleUiScreen&) = delete;

    // Appends the screen's game objects, components and assets to the scene's objects; false with `error`
    // when a sprite file is missing or unreadable or a script class is not listed. The texts use `font`; the
    // button's animated character is drawn from `character`.
    bool Add(const std::string& content, const std::vector<std::pair<int64_t, Object*>>& scripts, Object* font,
             Zorva::Kits::Skeletons::SkeletonDataAsset* character, std::vector<Object*>& objects, std::string& error);

private:
    bool AddTexts(const std::vector<std::pair<int64_t, Object*>>& scripts, Object* font, GameObject& panel,
                  GameObject& button, std::vector<Object*>& objects, std::string& error);
    bool AddDigitsField(const std::vector<std::pair<int64_t, Object*>>& scripts, GameObject& panel,
                        std::vector<Object*>& objects, std::string& error);

    std::vector<Object*> m_Assets;
};
