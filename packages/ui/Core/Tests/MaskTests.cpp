// Stencil masks: the reference, operation, comparison and masks each nesting level gets, the shared copies
// of the stencil material cache; rect masks: the intersection they clip to, culling outside the canvas,
// and the clip rectangle sent only when it or the targets changed.

#include "packages/ui/Core/Tests/GraphicTestSupport.h"

#include "Modules/UI/Canvas.h"

#include "Tarvik/Registration.h"

// A clippable that is not a graphic: it records what its rect mask sends.
class RecordingClippable final : public ZorvaEngine::UI::UIBehaviour, public ZorvaEngine::UI::IClippable
{
    TARVIK_CLASS(RecordingClippable, ZorvaEngine::UI::UIBehaviour)

public:
    RecordingClippable() = default;
    // Overrides the virtual getter that the interface calls through. The `Component::` qualifier
    // is needed because an unqualified call would recurse into this override.
    ZorvaEngine::GameObject* get_gameObject() override { return Component::get_gameObject(); }
    // Does no search for a parent mask, so a recorder joins a mask only through the explicit
    // `AddClippable` in `Recorder`.
    void RecalculateClipping() override {}
    void SetClipRect(ZorvaEngine::Rect value, bool validRect) override
    {
        ++calls;
        last = value;
        lastValid = validRect;
    }
    // Counts sends whether or not the rectangle was valid, so a test can tell a repeated send from
    // none, even if the values are equal.
    int32_t calls = 0;
    ZorvaEngine::Rect last = ZorvaEngine::Rect(0, 0, 0, 0);
    bool lastValid = false;
};

namespace
{
using ZorvaEngine::Rect;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::Mask;
using ZorvaEngine::UI::RawImage;
using ZorvaEngine::UI::RectMask2D;
using ZorvaEngine::UI::StencilMaterialCache;

struct Stencil
{
    // The order matters: the expected values are written as brace lists in it, and `StencilOf`
    // fills it the same way.
    int ref, op, comp, read, write, colorMask;
};

Stencil StencilOf(ZorvaEngine::Material* material)
{
    // Shader properties come back as floats. The values compared here are whole numbers up to 255,
    // which a float holds exactly, so the cast loses nothing.
    auto get = [&](const char* name) { return int(material->GetFloat(Tarvik::String::New(name))); };
    return Stencil{get("_Stencil"),         get("_StencilOp"),        get("_StencilComp"),
                   get("_StencilReadMask"), get("_StencilWriteMask"), get("_ColorMask")};
}

void ExpectStencil(const Stencil& expected, ZorvaEngine::Material* material, const char* what)
{
    // The assertion leaves only this helper, not the calling test. It keeps `StencilOf` from
    // reading through a null material, and the caller's later checks still run.
    ASSERT_NE(nullptr, material) << what;
    const Stencil s = StencilOf(material);
    EXPECT_EQ(expected.ref, s.ref) << what;
    EXPECT_EQ(expected.op, s.op) << what;
    EXPECT_EQ(expected.comp, s.comp) << what;
    EXPECT_EQ(expected.read, s.read) << what;
    EXPECT_EQ(expected.write, s.write) << what;
    EXPECT_EQ(expected.colorMask, s.colorMask) << what;
}

class MaskTest : public GraphicTest
{
protected:
    // A raw image with a mask on it.
    Mask* NewMask(const char* name, ZorvaEngine::GameObject* parent)
    {
        // The image goes on first because the mask works through the graphic on its own object,
        // which the tests reach by `get_graphic()`.
        RawImage* image = NewRawImage(name, parent);
        return image->get_gameObject()->AddComponent<Mask>();
    }
    // The material the renderer draws with in its first slot. It is current only after
    // `WillRender()` has rebuilt the graphic.
    static ZorvaEngine::Material* Rendered(ZorvaEngine::UI::Graphic* graphic)
    {
        return graphic->get_canvasRenderer()->GetMaterial(0);
    }
    // The pop material is drawn after the mask's children to take the mask's stencil bit away
    // again, so that later siblings are not clipped by it.
    static ZorvaEngine::Material* Unmask(ZorvaEngine::UI::Graphic* graphic)
    {
        return Script<ZorvaEngine::Material>(*NativeRenderer(graphic).GetPopMaterial(0));
    }
};

TEST_F(MaskTest, NestedMasksTakeOneStencilBitALevel)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    Mask* outer = NewMask("outer", canvas);
    RawImage* inOuter = NewRawImage("in outer", outer->get_gameObject());
    Mask* inner = NewMask("inner", outer->get_gameObject());
    RawImage* inBoth = NewRawImage("in both", inner->get_gameObject());
    WillRender();

    // Depth 0 owns bit 1. Nothing encloses it, so the comparison is always (8), and replace (2)
    // writes reference 1 where the graphic draws.
    ExpectStencil({1, 2, 8, 255, 255, 15}, Rendered(outer->get_graphic()), "outer mask: replace, always");
    ExpectStencil({1, 1, 8, 255, 255, 0}, Unmask(outer->get_graphic()), "outer unmask: zero");
    // A plain graphic only tests: keep (0), equal (3), and write mask 0 leave the stencil
    // untouched. Read mask 1 looks at the outer bit alone.
    ExpectStencil({1, 0, 3, 1, 0, 15}, Rendered(inOuter), "a graphic in the outer mask");
    // Depth 1 adds bit 2, giving reference 1 | 2 = 3. Read mask 1 compares only the outer bit (3 &
    // 1 = 1), so the inner mask marks pixels only where the outer one already did, and writes 3
    // there.
    ExpectStencil({3, 2, 3, 1, 3, 15}, Rendered(inner->get_graphic()), "inner mask");
    // Undoing the inner mask must not undo the outer one. It replaces with 1 rather than zeroing:
    // with write mask 3 a stored 3 becomes 1 again. Colour mask 0 keeps this pass invisible.
    ExpectStencil({1, 2, 3, 1, 3, 0}, Unmask(inner->get_graphic()), "inner unmask");
    // Both bits must be set: a pixel holding only the outer mask's 1 fails against 3 under read
    // mask 3.
    ExpectStencil({3, 0, 3, 3, 0, 15}, Rendered(inBoth), "a graphic in both");
    EXPECT_TRUE(NativeRenderer(inner->get_graphic()).GetHasPopInstruction());

    outer->set_showMaskGraphic(false);
    WillRender();
    // Only the colour mask drops from 15 to 0. The stencil write stays, so children are still
    // clipped to the hidden shape.
    ExpectStencil({1, 2, 8, 255, 255, 0}, Rendered(outer->get_graphic()), "a hidden mask graphic writes no colour");
}

TEST_F(MaskTest, ASortingCanvasRestartsTheCountAndTheNinthMaskDrawsPlain)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    Mask* outer = NewMask("outer", canvas);
    ZorvaEngine::GameObject* nested = UIObject("nested", outer->get_gameObject());
    // Overriding the sorting makes this canvas a stopping point for the count of enclosing masks,
    // so the depth below it starts at 0 although `outer` is still an ancestor.
    AddComponent<UI::Canvas>(*Native(nested)).SetOverrideSorting(true);
    RawImage* inNested = NewRawImage("in nested", nested);
    Mask* restarted = NewMask("restarted", nested);
    WillRender();
    EXPECT_EQ(Rendered(inNested), ZorvaEngine::UI::Graphic::s_DefaultUI) << "the outer mask is not counted";
    ExpectStencil({1, 2, 8, 255, 255, 15}, Rendered(restarted->get_graphic()), "depth 0 again");

    ZorvaEngine::GameObject* parent = canvas;
    std::vector<Mask*> chain;
    // Each mask becomes the parent of the next, so `chain[i]` sits at depth i. The chain hangs
    // from the root canvas, outside `outer`.
    for (int i = 0; i < 9; ++i)
    {
        chain.push_back(NewMask("level", parent));
        parent = chain.back()->get_gameObject();
    }
    WillRender();
    // Depth 7 takes the last of eight stencil bits: reference 127 | 128 = 255, while read mask 127
    // tests the seven enclosing levels.
    ExpectStencil({255, 2, 3, 127, 255, 15}, Rendered(chain[7]->get_graphic()), "the eighth level");
    // Depth 8 has no bit left in an 8-bit stencil, so the graphic keeps its unmodified material.
    EXPECT_EQ(ZorvaEngine::UI::Graphic::s_DefaultUI, Rendered(chain[8]->get_graphic()));
    bool warned = false;
    for (const LogCapture::Entry& entry : m_Log->Entries())
        warned = warned || entry.message.find("depth") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(MaskTest, TheCacheSharesCopiesByUseAndReturnsTheBaseWhenNothingChanges)
{
    ZorvaEngine::Material* base = ZorvaEngine::UI::Graphic::s_DefaultUI;
    // Reference 0, keep, always and full colour ask for nothing the base does not do already, so
    // no copy is made or counted.
    EXPECT_EQ(base, StencilMaterialCache::Add(base, 0, 0, 8, 15));
    EXPECT_EQ(0, StencilMaterialCache::Entries()->Count());
    // The colour mask alone differs here, which is enough to need a copy.
    ZorvaEngine::Material* noColour = StencilMaterialCache::Add(base, 0, 0, 8, 0);
    EXPECT_NE(base, noColour);
    EXPECT_EQ(1, StencilMaterialCache::Entries()->Count());
    StencilMaterialCache::Remove(noColour);
    EXPECT_EQ(0, StencilMaterialCache::Entries()->Count());

    // A material whose shader has no stencil properties stays as it is, with a warning naming it.
    ZorvaEngine::Material* plain = Script<ZorvaEngine::Material>(*NewMaterial());
    plain->set_name(Tarvik::String::New("Plain"));
    EXPECT_EQ(plain, StencilMaterialCache::Add(plain, 1, 2, 8, 15));
    EXPECT_EQ(0, StencilMaterialCache::Entries()->Count());
    bool named = false;
    for (const LogCapture::Entry& entry : m_Log->Entries())
        named = named || (entry.message.find("Plain") != std::string::npos &&
                          entry.message.find("_Stencil") != std::string::npos);
    EXPECT_TRUE(named);

    ZorvaEngine::GameObject* canvas = CanvasObject();
    Mask* mask = NewMask("mask", canvas);
    RawImage* first = NewRawImage("first", mask->get_gameObject());
    RawImage* second = NewRawImage("second", mask->get_gameObject());
    WillRender();
    ZorvaEngine::Material* shared = Rendered(first);
    EXPECT_EQ(shared, Rendered(second));
    ZorvaEngine::UI::StencilMaterialEntry* entry = nullptr;
    // Searched by material, not by index, because the mask's own materials can have entries in the
    // same list.
    for (int32_t i = 0; i < StencilMaterialCache::Entries()->Count(); ++i)
        if ((*StencilMaterialCache::Entries())[i]->customMat == shared)
            entry = (*StencilMaterialCache::Entries())[i];
    ASSERT_NE(nullptr, entry);
    // One use for each of the two images. Disabling an image gives its use back at once, without a
    // render pass.
    EXPECT_EQ(2, entry->count);
    first->set_enabled(false);
    EXPECT_EQ(1, entry->count);
    // Taken before the last release and compared as a difference, since other entries may remain.
    // `entry` is not read again after its last user has gone.
    const int32_t before = StencilMaterialCache::Entries()->Count();
    second->set_enabled(false);
    EXPECT_EQ(before - 1, StencilMaterialCache::Entries()->Count()) << "gone with its last user";
}

class RectMaskTest : public GraphicTest
{
protected:
    RectMask2D* NewRectMask(const char* name, ZorvaEngine::GameObject* parent, Vector2 size, Vector2 position)
    {
        return UIObject(name, parent, size, position)->AddComponent<RectMask2D>();
    }
    RecordingClippable* Recorder(RectMask2D* mask)
    {
        auto* recorder = UIObject("recorder", mask->get_gameObject())->AddComponent<RecordingClippable>();
        // Registered by hand, as the recorder never looks for its mask itself.
        mask->AddClippable(recorder);
        return recorder;
    }
};

TEST_F(RectMaskTest, NestedMasksClipToTheirIntersectionAndNewTargetsGetItAtOnce)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    RectMask2D* outer = NewRectMask("outer", canvas, Vector2(100, 100), Vector2(0, 0));
    RectMask2D* inner = NewRectMask("inner", outer->get_gameObject(), Vector2(100, 100), Vector2(30, 20));
    RecordingClippable* first = Recorder(inner);
    WillRender();
    // Around the canvas centre the outer mask spans -50 to 50 on both axes, the inner one x -20 to
    // 80 and y -30 to 70. They share x -20 to 50 and y -30 to 50: origin (-20, -30), size 70 by
    // 80.
    const Rect expected(-20, -30, 70, 80);
    EXPECT_EQ(1, first->calls);
    EXPECT_TRUE(first->lastValid);
    EXPECT_EQ(expected, first->last);
    RecordingClippable* later = Recorder(inner);
    WillRender();
    EXPECT_EQ(1, later->calls) << "forced although the rectangle stayed";
    EXPECT_EQ(expected, later->last);
    // The forced send goes to the mask's existing targets too, not just the new one, hence the
    // second call for `first`.
    EXPECT_EQ(2, first->calls);
    WillRender();
    EXPECT_EQ(2, first->calls) << "nothing changed: nothing sent";

    // No render pass follows: the removal itself sends the invalid rectangle, without which the
    // target would stay clipped by a mask it has left.
    inner->RemoveClippable(first);
    EXPECT_EQ(3, first->calls);
    EXPECT_FALSE(first->lastValid) << "clipping off at once";
}

TEST_F(RectMaskTest, AMaskOffTheScreenCullsItsGraphicsOnlyOnScreenSpaceCanvases)
{
    struct Case
    {
        int32_t mode;
        bool culled;
    };
    for (const Case& c : {Case{UI::kRenderModeScreenSpaceOverlay, true}, Case{UI::kRenderModeWorldSpace, false}})
    {
        SCOPED_TRACE(c.mode);
        ZorvaEngine::GameObject* canvas = CanvasObject(c.mode);
        // The canvas reaches from -200 to 200 across, while the mask lies at 975 to 1025, so the
        // two cannot overlap.
        RectOf(canvas)->set_sizeDelta(Vector2(400, 300));
        RectMask2D* mask = NewRectMask("mask", canvas, Vector2(50, 50), Vector2(1000, 0));
        RawImage* image = NewRawImage("image", mask->get_gameObject(), Vector2(50, 50));
        RecordingClippable* recorder = Recorder(mask);
        WillRender();
        EXPECT_EQ(c.culled, !recorder->lastValid);
        if (c.culled)
        {
            EXPECT_EQ(Rect(0, 0, 0, 0), recorder->last);
        }
        EXPECT_EQ(c.culled, NativeRenderer(image).GetCull());
        // Switches this case's mask off before the next case builds its own canvas and mask.
        mask->get_gameObject()->SetActive(false);
    }
}

TEST_F(RectMaskTest, AMovedGraphicIsCulledAgainAndAMaskOnItsOwnObjectDoesNotClipIt)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    RectMask2D* mask = NewRectMask("mask", canvas, Vector2(100, 100), Vector2(0, 0));
    RawImage* image = NewRawImage("image", mask->get_gameObject(), Vector2(20, 20));
    RecordingClippable* recorder = Recorder(mask);
    WillRender();
    RunCanvasFrame();
    EXPECT_FALSE(NativeRenderer(image).GetCull());
    // Remembers the count so far, because the check concerns further sends and not how many the
    // setup took.
    const int32_t sent = recorder->calls;
    // The image now spans x 490 to 510 against the mask's -50 to 50. Culling has to be worked out
    // again for a moved target even when the clip rectangle is unchanged.
    RectOf(image->get_gameObject())->set_anchoredPosition(Vector2(500, 0));
    WillRender();
    EXPECT_EQ(sent, recorder->calls) << "the rectangle did not change";
    EXPECT_TRUE(NativeRenderer(image).GetCull()) << "moved out of the mask";

    RawImage* masked = NewRawImage("own", canvas);
    masked->get_gameObject()->AddComponent<RectMask2D>();
    // Runs the parent search directly once the mask component is on the object. The search has to
    // skip that mask, and the canvas above holds none, so the result is null.
    masked->RecalculateClipping();
    EXPECT_EQ(nullptr, masked->m_ParentMask);
    // The counterpart: `image` is a child of the mask's object, so the same search does find it.
    EXPECT_EQ(mask, ZorvaEngine::UI::MaskSearch::GetRectMaskForClippable(image));
}
} // namespace

TARVIK_REGISTER(RecordingClippable, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI.Tests", "RecordingClippable")
{
    r.Constructor<>();
    // Declares the interface to the runtime's type data in addition to the C++ base class.
    r.Implements<ZorvaEngine::UI::IClippable>();
}
