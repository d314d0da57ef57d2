#pragma once
// Game.LogViewerImages: the log viewer's pictures as a scene sets them: twenty icons, five backgrounds and the
// skin whose scroll bars the viewer copies. A picture the scene leaves empty is drawn by the viewer itself (a
// small flat picture in a colour of its own) so that every control keeps its size and its background.

#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include "Tarvik/List.h"
#include "Tarvik/Object.h"

namespace Game
{
class LogViewerImages final : public Tarvik::Object
{
    TARVIK_CLASS(LogViewerImages, Tarvik::Object)

public:
    LogViewerImages() = default;

    static constexpr int kIconCount = 20;
    enum Icon
    {
        kClear,
        kCollapse,
        kClearOnNewSceneLoaded,
        kTime,
        kScene,
        kUser,
        kMemory,
        kSoftware,
        kDate,
        kFps,
        kInfo,
        kSearch,
        kClose,
        kBuild,
        kDevice,
        kGraphics,
        kBack,
        kLog,
        kWarning,
        kError,
    };
    ZorvaEngine::Texture2D* Icon(int index) const;

    // Draws the pictures the scene left empty; the ones made here are listed in `made`, for the viewer to destroy.
    void FillMissing(Tarvik::List<ZorvaEngine::Texture2D*>* made);

    ZorvaEngine::Texture2D* clearImage = nullptr;
    ZorvaEngine::Texture2D* collapseImage = nullptr;
    ZorvaEngine::Texture2D* clearOnNewSceneImage = nullptr;
    ZorvaEngine::Texture2D* showTimeImage = nullptr;
    ZorvaEngine::Texture2D* showSceneImage = nullptr;
    ZorvaEngine::Texture2D* userImage = nullptr;
    ZorvaEngine::Texture2D* showMemoryImage = nullptr;
    ZorvaEngine::Texture2D* softwareImage = nullptr;
    ZorvaEngine::Texture2D* dateImage = nullptr;
    ZorvaEngine::Texture2D* showFpsImage = nullptr;
    ZorvaEngine::Texture2D* infoImage = nullptr;
    ZorvaEngine::Texture2D* searchImage = nullptr;
    ZorvaEngine::Texture2D* closeImage = nullptr;
    ZorvaEngine::Texture2D* buildFromImage = nullptr;
    ZorvaEngine::Texture2D* systemInfoImage = nullptr;
    ZorvaEngine::Texture2D* graphicsInfoImage = nullptr;
    ZorvaEngine::Texture2D* backImage = nullptr;
    ZorvaEngine::Texture2D* logImage = nullptr;
    ZorvaEngine::Texture2D* warningImage = nullptr;
    ZorvaEngine::Texture2D* errorImage = nullptr;

    ZorvaEngine::Texture2D* barImage = nullptr;
    ZorvaEngine::Texture2D* button_activeImage = nullptr;
    ZorvaEngine::Texture2D* even_logImage = nullptr;
    ZorvaEngine::Texture2D* odd_logImage = nullptr;
    ZorvaEngine::Texture2D* selectedImage = nullptr;

    ZorvaEngine::GUISkin* reporterScrollerSkin = nullptr;

    // The flat colours of the pictures drawn here, as 0-255 RGB: what tests and screenshots look for.
    static constexpr unsigned char kBarColour[3] = {190, 190, 200};
    static constexpr unsigned char kPressedColour[3] = {150, 180, 230};
    static constexpr unsigned char kEvenColour[3] = {228, 228, 232};
    static constexpr unsigned char kOddColour[3] = {204, 204, 212};
    static constexpr unsigned char kSelectedColour[3] = {40, 96, 168};
};
} // namespace Game
