// The small view behaviours on real sprites on Mesa: a press through the UI event system lights a piece in the
// highlight colour until the release, a property-block flash shows its colour for one interval at a time, and
// a sprite's part of its texture is copied out only when the sprite is narrower than the texture.

#include "game/views/effects/PressHighlight.h"
#include "game/views/effects/PropertyBlockFlash.h"
#include "game/views/effects/SmallViews.h"
#include "game/views/effects/Tests/EffectViewFixture.h"

#include "Platform/Kits/Gestures/PressGesture.h"
#include "ScriptAPI/Core/Texture.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/ExecuteEvents.h"

#include <vector>

namespace smallviewtest
{
using namespace effectviewtest;
using ZorvaEngine::UI::ExecuteEvents;
using ZorvaEngine::UI::PointerEventData;

// The tests read the screen back at world point (1, 1), where Piece puts its sprite, so each
// expectation is about a drawn pixel and not just about component state.
class SmallViewTest : public BoardItemViewTest
{
protected:
    void SetUp() override
    {
        BoardItemViewTest::SetUp();
        // PressGesture is listed beside the two views because the press test adds it by hand, and
        // the highlight has nothing to listen to without it.
        UseComponents({Zorva::Kits::PressGesture::StaticClass(), Game::PressHighlight::StaticClass(),
                       Game::PropertyBlockFlash::StaticClass()});
    }
    // A white unit sprite at (1, 1) drawn with the material.
    ZorvaEngine::GameObject* Piece(Material* material)
    {
        // The renderer gets its material here, before a caller adds further components. The press
        // test relies on that order: it reads a non-null savedMaterial straight after adding
        // PressHighlight.
        ZorvaEngine::GameObject* go = Object("Piece");
        auto* renderer = go->AddComponent<ZorvaEngine::SpriteRenderer>();
        renderer->set_sharedMaterial(
            ZorvaEngine::FromScriptingObject<ZorvaEngine::Material>(GetOrCreateScriptingWrapper(material)));
        renderer->set_sprite(m_Sprites[4]);
        go->get_transform()->set_position(ZorvaEngine::Vector3(1.0f, 1.0f, 0.0f));
        return go;
    }
    Material* FlashMaterial()
    {
        // A new material on each call, so the cases of the flash test do not share one.
        Material* material = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Flash.shader"), 0);
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
    // White is the neutral result: the sprite is white, so this pixel means that neither a tint
    // nor a flash is showing.
    static constexpr Pixel kWhite{255, 255, 255, 255};
};

TEST_F(SmallViewTest, APressLightsThePieceInTheHighlightColourUntilTheRelease)
{
    ZorvaEngine::GameObject* go = Piece(m_SpritesDefault);
    // The gesture goes on before the highlight, which hooks itself to the gesture's Pressed and
    // Released.
    go->AddComponent<Zorva::Kits::PressGesture>();
    auto* highlight = go->AddComponent<Game::PressHighlight>();
    highlight->HighlightColour = ZorvaEngine::Color(0, 0, 1, 1);
    ZorvaEngine::Material* shared = highlight->savedMaterial;
    ASSERT_NE(nullptr, shared);
    // One event object serves all the presses and releases of the test; it is built without an
    // event system because the handlers are executed directly on the piece.
    auto* data = Tarvik::New<PointerEventData>(nullptr);

    EXPECT_EQ(kWhite, PixelAt(1.0f, 1.0f));
    ASSERT_TRUE(ExecuteEvents::Execute<ZorvaEngine::UI::IPointerDownHandler>(go, data,
                                                                            ExecuteEvents::get_pointerDownHandler()));
    EXPECT_EQ(kBlue, PixelAt(1.0f, 1.0f)) << "white sprite times the highlight colour";
    auto* renderer = go->GetComponent<ZorvaEngine::SpriteRenderer>();
    EXPECT_NE(shared, renderer->get_sharedMaterial()) << "an instance of its own is tinted";
    // A tint written to the shared material would colour every other sprite drawn with it, so its
    // colour has to stay white during the press.
    EXPECT_EQ(ZorvaEngine::Color(1, 1, 1, 1), shared->get_color()) << "the shared material stays as it was";

    ASSERT_TRUE(
        ExecuteEvents::Execute<ZorvaEngine::UI::IPointerUpHandler>(go, data, ExecuteEvents::get_pointerUpHandler()));
    // The release must put back the very same material object; an equal copy would still draw
    // white but would leave the renderer with a material of its own.
    EXPECT_EQ(shared, renderer->get_sharedMaterial());
    EXPECT_EQ(kWhite, PixelAt(1.0f, 1.0f));

    // A second press and release: one instance at a time, none left after the release.
    Frame(0.05);
    // The baseline is taken after a frame has run, so anything from the first press whose
    // destruction waits for the end of a frame is no longer counted.
    const size_t before = Object::GetLoadedObjectCount();
    ExecuteEvents::Execute<ZorvaEngine::UI::IPointerDownHandler>(go, data, ExecuteEvents::get_pointerDownHandler());
    EXPECT_EQ(kBlue, PixelAt(1.0f, 1.0f));
    // Exactly one more object: a second one would mean that the press made more than its one
    // material instance.
    EXPECT_EQ(before + 1, Object::GetLoadedObjectCount());
    ExecuteEvents::Execute<ZorvaEngine::UI::IPointerUpHandler>(go, data, ExecuteEvents::get_pointerUpHandler());
    Frame(0.05);
    EXPECT_EQ(before, Object::GetLoadedObjectCount()) << "the press's instance is gone";

    // Once destroyed, the highlight hears no more of the gesture.
    auto* gesture = go->GetComponent<Zorva::Kits::PressGesture>();
    // DestroyImmediate takes effect during the call, so the delegates can be checked on the next
    // lines without running a frame. A delegate that loses its last handler becomes null, hence
    // null means that the highlight removed itself from both.
    ZorvaEngine::Object::DestroyImmediate(highlight);
    EXPECT_EQ(nullptr, gesture->Pressed);
    EXPECT_EQ(nullptr, gesture->Released);
    // The gesture is still on the piece and still gets the press, but nobody listens, so the piece
    // stays white.
    ExecuteEvents::Execute<ZorvaEngine::UI::IPointerDownHandler>(go, data, ExecuteEvents::get_pointerDownHandler());
    EXPECT_EQ(kWhite, PixelAt(1.0f, 1.0f));
}

TEST_F(SmallViewTest, AFlashShowsItsColourOneIntervalAtATimeAsOftenAsAsked)
{
    struct Case
    {
        int32_t count;
        int32_t flashes;
    };
    // A count of -1 is expected to give three flashes and not an endless series, 0 gives none, and
    // a positive count is taken as it is.
    for (const Case& c : {Case{-1, 3}, Case{0, 0}, Case{2, 2}})
    {
        ZorvaEngine::GameObject* go = Piece(FlashMaterial());
        auto* flash = go->AddComponent<Game::PropertyBlockFlash>();
        flash->FlashCount = c.count;
        flash->FlashColour = ZorvaEngine::Color(1, 0, 0, 1);
        flash->FlashInterval = 0.1f;
        EXPECT_EQ(kWhite, PixelAt(1.0f, 1.0f)) << c.count << ": amount 0 before any flash";
        flash->Flash();
        // Frames of 0.05 s: each phase lasts two or three of them.
        std::vector<Pixel> seen{PixelAt(1.0f, 1.0f)};
        // Thirty frames are 1.5 s. Three flashes with their gaps take at most 3 * (3 + 3) = 18
        // frames, so the rest of the samples show that no further flash follows.
        for (int i = 0; i < 30; ++i)
        {
            Frame(0.05);
            seen.push_back(PixelAt(1.0f, 1.0f));
        }
        int32_t flashes = 0, redFrames = 0;
        for (size_t i = 0; i < seen.size(); ++i)
        {
            // Only the two pure colours may appear: the flash switches on and off and does not
            // fade.
            EXPECT_TRUE(seen[i] == kRed || seen[i] == kWhite) << c.count << ": frame " << i;
            redFrames += seen[i] == kRed;
            // Counts the starts of red runs, so white, red, red, white, red gives two flashes and
            // three red frames. The test for i == 0 comes first because the first sample has no
            // predecessor; it was taken right after Flash(), before any frame.
            flashes += seen[i] == kRed && (i == 0 || seen[i - 1] != kRed);
        }
        EXPECT_EQ(c.flashes, flashes) << c.count;
        // An interval of 0.1 s covers two frames of 0.05 s, or three when the wait ends just after
        // a frame. Two flashes therefore give 4 to 6 red frames, and for a count of 0 both bounds
        // force zero.
        EXPECT_GE(redFrames, 2 * c.flashes) << c.count << ": each flash lasts its interval";
        EXPECT_LE(redFrames, 3 * c.flashes) << c.count;
        EXPECT_EQ(kWhite, seen.back()) << c.count << ": the flash ends at amount 0";
        // The piece of the next case stands at the same point, so this one is hidden to keep it
        // out of the next samples.
        go->SetActive(false);
    }
}

TEST_F(SmallViewTest, ASpriteIsCopiedOutOfItsTextureOnlyWhenItIsNarrower)
{

    // Columns in red, green, blue, yellow, two each; rows all alike.
    using ZorvaEngine::Color;
    const Color columns[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1)};
    auto* texture = Tarvik::New<ZorvaEngine::Texture2D>(8, 8);
    auto* texels = Tarvik::Array<Color>::New(64);
    // The row does not matter, just the column: i = 13 is column 5, and 5 / 2 = 2 picks blue.
    for (int32_t i = 0; i < 64; ++i)
        (*texels)[i] = columns[(i % 8) / 2];
    texture->SetPixels(texels);
    texture->Apply();
    auto* whole = ZorvaEngine::Sprite::Create(texture, ZorvaEngine::Rect(0, 0, 8, 8), ZorvaEngine::Vector2(0.5f, 0.5f),
                                              8, 0);
    // A sprite as wide as its texture gets the texture itself back, so the result is not a new
    // object that the caller may destroy on its own.
    EXPECT_EQ(texture, Game::SpriteTextureCopy::ToTexture(whole));

    // The green and blue columns, rows 1 to 6.
    auto* part = ZorvaEngine::Sprite::Create(texture, ZorvaEngine::Rect(2, 1, 4, 6), ZorvaEngine::Vector2(0.5f, 0.5f),
                                             8, 0);
    // The rectangle starts at column 2 and is four wide, so it covers texture columns 2 to 5.
    ZorvaEngine::Texture2D* copy = Game::SpriteTextureCopy::ToTexture(part);
    ASSERT_NE(texture, copy);
    ASSERT_EQ(4, copy->get_width());
    ASSERT_EQ(6, copy->get_height());
    Tarvik::Array<ZorvaEngine::Color>* pixels = copy->GetPixels();
    ASSERT_EQ(24, pixels->Length());
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // Column 0 of the copy is column 2 of the texture: x = 1 comes from column 3, which is
            // green, and x = 2 from column 4, which is blue.
            const Color expected = x < 2 ? columns[1] : columns[2];
            EXPECT_EQ(expected, (*pixels)[y * 4 + x]) << x << "," << y;
        }
    // The copy belongs to the test and goes first; the sprites go before the texture they were cut
    // from.
    ZorvaEngine::Object::DestroyImmediate(copy);
    ZorvaEngine::Object::DestroyImmediate(part);
    ZorvaEngine::Object::DestroyImmediate(whole);
    ZorvaEngine::Object::DestroyImmediate(texture);
}
} // namespace smallviewtest
