/*
 * Finds the viewer's icons by number and draws plain pictures for the slots left empty. One table
 * of member pointers links an icon number to its field, and both the lookup and the filling go
 * through it. FillMissing makes discs for icons and flat squares for backgrounds, and lists what
 * it made, so that those textures can be told from the ones set in the scene.
 */
#include "game/util/logviewer/LogViewerImages.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cmath>

namespace Game
{
using ZorvaEngine::Color;
using ZorvaEngine::Texture2D;

namespace picturedetail
{
using ImageSlot = Texture2D* LogViewerImages::*;
// The order must match the Icon enum, whose value is the index here: kSearch is 11 and has to meet
// searchImage. The array size rejects a surplus entry at compile time, but a missing one would
// leave a null member pointer at the end.
constexpr ImageSlot kIcons[LogViewerImages::kIconCount] = {
    &LogViewerImages::clearImage,       &LogViewerImages::collapseImage,    &LogViewerImages::clearOnNewSceneImage,
    &LogViewerImages::showTimeImage,    &LogViewerImages::showSceneImage,   &LogViewerImages::userImage,
    &LogViewerImages::showMemoryImage,  &LogViewerImages::softwareImage,    &LogViewerImages::dateImage,
    &LogViewerImages::showFpsImage,     &LogViewerImages::infoImage,        &LogViewerImages::searchImage,
    &LogViewerImages::closeImage,       &LogViewerImages::buildFromImage,   &LogViewerImages::systemInfoImage,
    &LogViewerImages::graphicsInfoImage, &LogViewerImages::backImage,       &LogViewerImages::logImage,
    &LogViewerImages::warningImage,     &LogViewerImages::errorImage,
};

// Taking the array by reference keeps its length in the type, so an array that is not three bytes
// long does not compile. A byte of 190 becomes about 0.745.
Color FromBytes(const unsigned char (&rgb)[3], float alpha = 1)
{
    return Color(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha);
}

// One colour fills all 16 pixels, so stretching the picture over a control does not change its
// look. The texture is also put on `made`, which must not be null.
Texture2D* Flat(Color colour, Tarvik::List<Texture2D*>* made)
{
    auto* texture = Tarvik::New<Texture2D>(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            texture->SetPixel(x, y, colour);
    texture->Apply();
    made->Add(texture);
    return texture;
}

// An icon: a filled disc in the icon's colour on a clear ground.
Texture2D* Disc(Color colour, Tarvik::List<Texture2D*>* made)
{
    constexpr int32_t kSize = 16;
    auto* texture = Tarvik::New<Texture2D>(kSize, kSize);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            // The added half measures from pixel centres, which keeps the disc symmetric. The
            // radius is 5.6, so row 8 is filled from pixel 2 to pixel 13: pixel 2 lies about 5.52
            // from the middle, pixel 1 about 6.52.
            const float dx = x + 0.5f - kSize / 2.0f;
            const float dy = y + 0.5f - kSize / 2.0f;
            texture->SetPixel(x, y, std::sqrt(dx * dx + dy * dy) < kSize * 0.35f ? colour : Color(0, 0, 0, 0));
        }
    texture->Apply();
    made->Add(texture);
    return texture;
}

Color IconColour(int icon)
{
    switch (icon)
    {
    case LogViewerImages::kLog:
        return Color(0.9f, 0.9f, 0.9f, 1);
    case LogViewerImages::kWarning:
        return Color(0.95f, 0.8f, 0.2f, 1);
    case LogViewerImages::kError:
    case LogViewerImages::kClose:
        return Color(0.9f, 0.25f, 0.2f, 1);
    // Red rises and blue falls by 0.03 per icon: kClear gets 0.4 and 0.95, kBack, number 16, gets
    // 0.88 and 0.47.
    default:
        // The other icons in a row of hues, so that neighbouring buttons tell apart.
        return Color(0.4f + 0.03f * float(icon), 0.7f, 0.95f - 0.03f * float(icon), 1);
    }
}
} // namespace picturedetail
using namespace picturedetail;

// An index outside 0 to 19 gives null, and so does a slot that is still empty, so callers have to
// test the result.
Texture2D* LogViewerImages::Icon(int index) const
{
    return index >= 0 && index < kIconCount ? this->*kIcons[index] : nullptr;
}

void LogViewerImages::FillMissing(Tarvik::List<Texture2D*>* made)
{
    const struct
    {
        Texture2D* LogViewerImages::*slot;
        const unsigned char (&rgb)[3];
    } backgrounds[] = {
        {&LogViewerImages::barImage, kBarColour},       {&LogViewerImages::button_activeImage, kPressedColour},
        {&LogViewerImages::even_logImage, kEvenColour}, {&LogViewerImages::odd_logImage, kOddColour},
        {&LogViewerImages::selectedImage, kSelectedColour},
    };
    // The try spans both loops: the first failure ends the filling, slots filled by then keep
    // their pictures and the rest stay empty.
    try
    {
        for (int icon = 0; icon < kIconCount; ++icon)
            if (!ZorvaEngine::Object::op_Implicit(this->*kIcons[icon]))
                this->*kIcons[icon] = Disc(IconColour(icon), made);
        for (const auto& background : backgrounds)
            if (!ZorvaEngine::Object::op_Implicit(this->*background.slot))
                this->*background.slot = Flat(FromBytes(background.rgb), made);
    }
    catch (const Tarvik::ThrownException& e)
    {
        // Without textures (no graphics device) the viewer still keeps and lists the log; its controls draw
        // without pictures.
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New("Log viewer: its pictures cannot be made: " +
                                                           e.Get()->ToString()->ToUtf8()));
    }
}
} // namespace Game

// A new icon needs a line here as well as its place in the enum, in kIcons and in kIconCount.
TARVIK_REGISTER(Game::LogViewerImages, Game::kGameImage, "Game", "LogViewerImages")
{
    using Game::LogViewerImages;
    r.Field("clearImage", &LogViewerImages::clearImage);
    r.Field("collapseImage", &LogViewerImages::collapseImage);
    r.Field("clearOnNewSceneImage", &LogViewerImages::clearOnNewSceneImage);
    r.Field("showTimeImage", &LogViewerImages::showTimeImage);
    r.Field("showSceneImage", &LogViewerImages::showSceneImage);
    r.Field("userImage", &LogViewerImages::userImage);
    r.Field("showMemoryImage", &LogViewerImages::showMemoryImage);
    r.Field("softwareImage", &LogViewerImages::softwareImage);
    r.Field("dateImage", &LogViewerImages::dateImage);
    r.Field("showFpsImage", &LogViewerImages::showFpsImage);
    r.Field("infoImage", &LogViewerImages::infoImage);
    r.Field("searchImage", &LogViewerImages::searchImage);
    r.Field("closeImage", &LogViewerImages::closeImage);
    r.Field("buildFromImage", &LogViewerImages::buildFromImage);
    r.Field("systemInfoImage", &LogViewerImages::systemInfoImage);
    r.Field("graphicsInfoImage", &LogViewerImages::graphicsInfoImage);
    r.Field("backImage", &LogViewerImages::backImage);
    r.Field("logImage", &LogViewerImages::logImage);
    r.Field("warningImage", &LogViewerImages::warningImage);
    r.Field("errorImage", &LogViewerImages::errorImage);
    r.Field("barImage", &LogViewerImages::barImage);
    r.Field("button_activeImage", &LogViewerImages::button_activeImage);
    r.Field("even_logImage", &LogViewerImages::even_logImage);
    r.Field("odd_logImage", &LogViewerImages::odd_logImage);
    r.Field("selectedImage", &LogViewerImages::selectedImage);
    r.Field("reporterScrollerSkin", &LogViewerImages::reporterScrollerSkin);
}
