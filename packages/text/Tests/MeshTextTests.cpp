// The 3D text component: how it awakes on its object, queues itself in the text package's rebuild manager and
// rebuilds (and is queued again after a rebuild that raised), hands its material to its renderer, switches its mask
// keywords, sets its render queue, and walks its sub-mesh objects up to the first empty entry.

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "Tests/Support/ScriptExceptionCapture.h"
#include "packages/text/Tests/MeshTextTestSupport.h"
#include "packages/text/Tests/RaisingTextListener.h"
#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/components/RGX_MeshText.h"
#include "packages/text/components/RGX_RebuildManager.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace meshtexttest
{
using namespace Zorva::Text;
using ZorvaEngine::Vector3;
using ZorvaEngine::Vector4;

// Fixture for the tests of this namespace. Each test gets its own script scope, rebuild manager,
// settings and metric font, so the exact queue counts below start from zero. Objects made through
// NewObject are remembered by instance ID rather than by pointer, so that teardown can cope with
// those a test has already destroyed.
class MeshTextTest : public texttest::TextAssetTest
{
protected:
    void SetUp() override
    {
        TextAssetTest::SetUp();
        // The 3D text keeps the graphic's canvas renderer: the UI module is open too.
        m_Scripts.reset();
        // The scope opened by the base set-up is closed by the reset above before this one is
        // built. A plain assignment would construct the new scope while the old one was still
        // open.
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Mesh Text Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kTextCoreModuleImage, ZorvaEngine::kTextRenderingModuleImage,
                                               ZorvaEngine::kUIModuleImage});
        // The manager is a static that would outlive a test together with its queues. Clearing it
        // makes the next get_instance() start over, which the counts of queued elements rely on.
        RGX_RebuildManager::s_instance = nullptr;
        RGX_ShaderProps::InitPropertyIds();
        m_settings = InstallSettings();
        // The font covers just H, i, C and space, so the texts in these tests stay within those
        // characters. Its default material is the one a new text hands to its renderer.
        m_font = Kept(texttest::MetricFont(u"HiC ", MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName)));
    }
    void TearDown() override
    {
        // Newest first: SubMeshOver and the saved sub-mesh test create children after their
        // parent, so the children go before it. An ID whose object is already gone gives null and
        // is skipped.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object);
        RGX_RebuildManager::s_instance = nullptr;
        TextAssetTest::TearDown();
    }
    // Creates the native object with a RectTransform and returns its script wrapper. Every object
    // a test needs should come from here, since teardown destroys only what is listed in m_Made.
    ZorvaEngine::GameObject* NewObject(const char* name)
    {
        ::GameObject& object = CreateGameObject(name, "RectTransform", nullptr);
        m_Made.push_back(object.GetInstanceID());
        return reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
    }
    // A 3D text awake over the metric font (or none), "Hi" at size 10.
    RGX_MeshText* NewText(bool withFont = true)
    {
        // Must be set before AddComponent: the component awakes inside that call and takes its
        // font from the settings there. Setting it later would leave the text inert.
        m_settings->defaultFontAsset = withFont ? m_font : nullptr;
        RGX_MeshText* text = NewObject("Label")->AddComponent<RGX_MeshText>();
        text->set_fontSize(10);
        text->set_text(Tarvik::String::New("Hi"));
        return text;
    }
    static RGX_RebuildManager& Manager() { return *RGX_RebuildManager::get_instance(); }
    // Number of elements waiting in one of the manager's queues. It only reads the list, so a test
    // can call it repeatedly between changes without draining anything.
    static int32_t Queued(RGX_RebuildQueue<ZorvaEngine::UI::ICanvasElement*>& queue)
    {
        return queue.list->Count();
    }
    // Returns the material's keywords as a set, so that comparisons do not depend on their order.
    // A null keyword array counts as no keywords.
    static std::set<std::string> Keywords(ZorvaEngine::Material* material)
    {
        std::set<std::string> words;
        Tarvik::Array<Tarvik::String*>* list = material->get_shaderKeywords();
        for (int32_t i = 0; list != nullptr && i < list->Length(); ++i)
            words.insert((*list)[i]->ToUtf8());
        return words;
    }
    // A child object drawing a sub-mesh whose mesh spans the corners given.
    RGX_SubMesh* SubMeshOver(RGX_MeshText* owner, Vector3 lo, Vector3 hi)
    {
        // The renderer and the filter are on the object before the sub-mesh component is added,
        // and the object is already parented by then. The vertices are written straight into the
        // sub-mesh's mesh: two opposite corners are enough for its bounds, and no triangles are
        // needed.
        ZorvaEngine::GameObject* go = NewObject("Sub");
        go->AddComponent<ZorvaEngine::MeshRenderer>();
        go->AddComponent<ZorvaEngine::MeshFilter>();
        go->get_transform()->SetParent(owner->get_transform(), false);
        RGX_SubMesh* sub = go->AddComponent<RGX_SubMesh>();
        auto* corners = Tarvik::Array<Vector3>::New(2);
        (*corners)[0] = lo;
        (*corners)[1] = hi;
        sub->get_mesh()->set_vertices(corners);
        sub->get_mesh()->RecalculateBounds();
        return sub;
    }

    RGX_PackageSettings* m_settings = nullptr;
    RGX_FontAsset* m_font = nullptr;
    std::vector<InstanceID> m_Made;
};

TEST_F(MeshTextTest, AwakeAddsItsOutputsAndWithoutAFontAssetStaysInert)
{
    // The settings name no font here, so the awake adds its output components, logs a warning and
    // stops before m_isAwake is set.
    RGX_MeshText* inert = NewText(false);
    ZorvaEngine::GameObject* go = inert->get_gameObject();
    EXPECT_NE(nullptr, go->GetComponent<ZorvaEngine::MeshRenderer>());
    ASSERT_NE(nullptr, go->GetComponent<ZorvaEngine::MeshFilter>());
    ASSERT_NE(nullptr, go->GetComponent<ZorvaEngine::CanvasRenderer>());
    EXPECT_EQ(2, int32_t(go->GetComponent<ZorvaEngine::MeshFilter>()->get_hideFlags()));
    EXPECT_EQ(2, int32_t(go->GetComponent<ZorvaEngine::CanvasRenderer>()->get_hideFlags()));
    EXPECT_EQ(1, m_Log->Count("The 3D text on Label has no font asset")) << "the warning names the object";
    EXPECT_FALSE(inert->m_isAwake);
    // Inert: enabling put it on no per-frame list, and its queued rebuild lays nothing out.
    EXPECT_EQ(0, Manager().m_internalUpdateQueue.list->Count());
    // Both ways into a rebuild are tried, the manager's pass and a direct forced call. The pass
    // also empties the queues, so the counts further down belong to the second text alone.
    Manager().RunPass();
    inert->RebuildNow(true);
    // A text info that was never made counts as zero characters, so the check holds whether or not
    // the inert text has one.
    EXPECT_EQ(0, inert->get_textInfo() != nullptr ? inert->get_textInfo()->characterCount : 0);

    // With the settings' font asset it awakes, is checked every frame and asks for its first rebuild.
    RGX_MeshText* text = NewText();
    EXPECT_TRUE(text->m_isAwake);
    EXPECT_EQ(m_font, text->get_font());
    EXPECT_EQ(1, Manager().m_internalUpdateQueue.list->Count());
    // The size and the text were both set after the awake, yet the text stands in the queue once.
    EXPECT_EQ(1, Queued(Manager().m_graphicQueue));
    EXPECT_EQ(text->get_mesh(), text->get_meshFilter()->get_sharedMesh());
    EXPECT_EQ(m_font->m_defaultMaterial, text->get_meshRenderer()->get_sharedMaterial());
    EXPECT_FALSE(text->get_meshRenderer()->get_receiveShadows());
    EXPECT_EQ(ZorvaEngine::Rendering::ShadowCastingMode::Off, text->get_meshRenderer()->get_shadowCastingMode());
}

TEST_F(MeshTextTest, DirtyMarksQueueOnceAndThePreRenderRebuildClearsThem)
{
    RGX_MeshText* text = NewText();
    // Drains the first rebuild that the awake asked for. The tests that count queue entries do
    // this first, so that what they count comes from their own changes.
    Manager().RunPass();
    EXPECT_FALSE(text->m_verticesAlreadyDirty);
    EXPECT_FALSE(text->m_layoutAlreadyDirty);
    ASSERT_EQ(2, text->get_textInfo()->characterCount);
    // Each visible character takes a quad of four vertices, so "Hi" uses 2 x 4 = 8.
    EXPECT_EQ(8, (*text->get_textInfo()->meshInfo)[0].usedVertexCount) << "two quads";
    // Kept as the reference width for the property change below, where it shows both that the mesh
    // is untouched before the pass and that it is wider after it.
    const float twoWide = text->get_mesh()->get_bounds().get_size().x;
    EXPECT_GT(twoWide, 0.0f) << "uploaded";

    // Twice in one frame: queued once; the rebuild clears both already-dirty flags.
    text->SetVerticesDirty();
    text->SetVerticesDirty();
    text->SetLayoutDirty();
    // The already-dirty flags are what keep a second mark from queuing again, so a rebuild has to
    // clear them or later changes would be lost.
    EXPECT_EQ(1, Queued(Manager().m_graphicQueue));
    EXPECT_TRUE(text->m_verticesAlreadyDirty);
    EXPECT_TRUE(text->m_layoutAlreadyDirty);
    Manager().RunPass();
    EXPECT_FALSE(text->m_verticesAlreadyDirty);
    EXPECT_FALSE(text->m_layoutAlreadyDirty);
    EXPECT_EQ(0, Queued(Manager().m_graphicQueue));

    // A text property change reaches the mesh at the next pass, not before.
    text->set_text(Tarvik::String::New("HiHi"));
    // Exact equality is meant here: the setter only queues, so the mesh must still be the one
    // uploaded for "Hi".
    EXPECT_EQ(twoWide, text->get_mesh()->get_bounds().get_size().x);
    Manager().RunPass();
    EXPECT_EQ(16, (*text->get_textInfo()->meshInfo)[0].usedVertexCount);
    // With an advance of 10 and glyphs 8 wide, "Hi" spans 10 + 8 = 18 font units and "HiHi" 30 + 8
    // = 38, a little over twice as much. The factor 1.5 leaves room without letting the old mesh
    // pass.
    EXPECT_GT(text->get_mesh()->get_bounds().get_size().x, twoWide * 1.5f);

    // Inactive: the preferred sizes are marked dirty, the layout flags are not, and nothing is queued.
    text->set_enabled(false);
    // Cleared after the disabling, so that the flags found set below can only come from the two
    // calls that follow. The preferred sizes must still go stale while the text is off, or it
    // would come back with old measurements.
    text->m_isPreferredWidthDirty = text->m_isPreferredHeightDirty = false;
    text->SetLayoutDirty();
    text->SetVerticesDirty();
    EXPECT_TRUE(text->m_isPreferredWidthDirty);
    EXPECT_TRUE(text->m_isPreferredHeightDirty);
    EXPECT_FALSE(text->m_layoutAlreadyDirty);
    EXPECT_FALSE(text->m_isLayoutDirty);
    EXPECT_EQ(0, Queued(Manager().m_graphicQueue));
    EXPECT_EQ(nullptr, text->get_meshFilter()->get_sharedMesh()) << "disabled, the mesh is detached";
    // Disabling also takes the text off the list that is checked every frame.
    EXPECT_EQ(0, Manager().m_internalUpdateQueue.list->Count());
}

TEST_F(MeshTextTest, ARebuildThatRaisedIsQueuedAgainByTheNextChange)
{
    // A first clean pass, so that the failure below hits a rebuild caused by a change and not the
    // one from the awake.
    RGX_MeshText* text = NewText();
    Manager().RunPass();
    {
        texttest::RaisingTextListener failing(1);
        text->set_text(Tarvik::String::New("HiC"));
        // The exception leaves RunPass and reaches the caller. It is captured here so the test can
        // look at the state the text was left in.
        EXPECT_EQ("InvalidOperationException", scriptingtest::RaisedBy([] { Manager().RunPass(); }).className);
        // The flags must be down even though the rebuild did not finish. If they stayed up, the
        // next change would count as already queued and the text would never be rebuilt.
        EXPECT_FALSE(text->m_verticesAlreadyDirty);
        EXPECT_FALSE(text->m_layoutAlreadyDirty);

        text->set_text(Tarvik::String::New("HiHiC"));
        EXPECT_TRUE(text->m_verticesAlreadyDirty) << "queued by the change";
        // The listener is still in place during this pass, which has to go through without
        // raising.
        Manager().RunPass();
    }
    EXPECT_EQ(5, text->get_textInfo()->characterCount);
    // Five characters of four vertices each: the mesh data belongs to the latest text, not to the
    // one whose rebuild raised.
    EXPECT_EQ(20, (*text->get_textInfo()->meshInfo)[0].usedVertexCount);
}

TEST_F(MeshTextTest, TheContainerSizeQueuesALayoutOnlyWhenSwitchedOn)
{
    RGX_MeshText* text = NewText();
    Manager().RunPass();
    struct Case
    {
        bool value;
        int32_t queued;
    };
    // The current value, then on, on again, off: only the switch on queues.
    const std::vector<Case> cases = {{false, 0}, {true, 1}, {true, 1}, {false, 1}};
    for (const Case& c : cases)
    {
        text->set_autoSizeTextContainer(c.value);
        EXPECT_EQ(c.value, text->get_autoSizeTextContainer());
        EXPECT_EQ(c.queued, Queued(Manager().m_layoutQueue)) << c.value;
    }
    EXPECT_EQ(nullptr, text->get_textContainer());

    // Its layout pass gives the rectangle the text's unbounded preferred size.
    text->set_autoSizeTextContainer(true);
    Manager().RunPass();
    const ZorvaEngine::Vector2 size = text->get_rectTransform()->get_sizeDelta();
    // Infinite limits mean the text never wraps, so the width compared is that of the whole text
    // on one line. The check after it rules out that both sides agree merely because they are
    // zero.
    EXPECT_NEAR(text->GetPreferredValues(INFINITY, INFINITY).x, size.x, 1e-4f);
    EXPECT_GT(size.x, 0.0f);
}

TEST_F(MeshTextTest, TheMaterialReachesTheRendererAtOnceWhenItDiffers)
{
    RGX_MeshText* text = NewText();
    Manager().RunPass();
    ZorvaEngine::Material* other = MaterialOf(RGX_ShaderProps::kBitmapShaderName);
    // The field is written directly, so that SetMaterialDirty alone is responsible for what
    // reaches the renderer.
    text->m_sharedMaterial = other;
    text->SetMaterialDirty();
    EXPECT_EQ(other, text->get_meshRenderer()->get_sharedMaterial());
    EXPECT_EQ(0, Queued(Manager().m_graphicQueue)) << "applied, not queued";
    // A null shared material must not be passed on; the renderer keeps drawing with the last one
    // it was given.
    text->m_sharedMaterial = nullptr;
    text->SetMaterialDirty();
    EXPECT_EQ(other, text->get_meshRenderer()->get_sharedMaterial()) << "no material leaves the renderer's";
}

TEST_F(MeshTextTest, MaskKeywordsFollowTheMaskTypeAndSetMaskAlwaysSetsTheClipRectangle)
{
    RGX_MeshText* text = NewText();
    ZorvaEngine::Material* shared = text->get_fontSharedMaterial();
    // The keyword names are read from the shader properties, so the test compares against the same
    // strings the component uses.
    const std::string a = RGX_ShaderProps::KwClipA->ToUtf8(), b = RGX_ShaderProps::KwClipB->ToUtf8(),
                      c = RGX_ShaderProps::KwClipC->ToUtf8();
    struct Case
    {
        int32_t type;
        std::set<std::string> keywords;
    };
    // Type 3 and more change nothing: the keywords of the case before stay.
    const std::vector<Case> cases = {{2, {a}}, {3, {a}}, {1, {b}}, {7, {b}}, {0, {}}, {-1, {}}};
    for (const Case& k : cases)
    {
        // The type doubles as the rectangle's x, so that a rectangle left over from the case
        // before would be noticed, also for the types that leave the keywords alone.
        const Vector4 rect(float(k.type), 1, 2, 3);
        text->SetMask(k.type, rect, 0.5f, 0.25f);
        EXPECT_EQ(k.keywords, Keywords(shared)) << "type " << k.type;
        const Vector4 clip = shared->GetVector(RGX_ShaderProps::PropClipRect);
        EXPECT_EQ(float(k.type), clip.x) << "the clip rectangle is set for every type";
        EXPECT_EQ(0.5f, shared->GetFloat(RGX_ShaderProps::PropClipSoftnessX));
        EXPECT_EQ(0.25f, shared->GetFloat(RGX_ShaderProps::PropClipSoftnessY));
    }
    // The keywords are empty after the last case, so b can only come from this setter: the
    // property applies the keywords itself, without a call to SetMask.
    text->set_maskType(1);
    EXPECT_EQ(1, text->get_maskType());
    EXPECT_EQ(std::set<std::string>{b}, Keywords(shared));

    // Enabling takes the first keyword and makes a masking instance, leaving the shared material and the renderer.
    text->EnableMask();
    EXPECT_TRUE(text->m_maskingEnabled);
    EXPECT_EQ(std::set<std::string>{a}, Keywords(shared));
    ASSERT_NE(nullptr, text->m_fontMaterial);
    EXPECT_NE(shared, text->m_fontMaterial);
    EXPECT_EQ(std::set<std::string>{a}, Keywords(text->m_fontMaterial)) << "the instance copies the keywords";
    EXPECT_EQ(shared, text->get_fontSharedMaterial());
    EXPECT_EQ(shared, text->get_meshRenderer()->get_sharedMaterial());
    // Clears the keywords from the shared material as well as the flag, whatever mask type was set
    // before.
    text->DisableMask();
    EXPECT_FALSE(text->m_maskingEnabled);
    EXPECT_TRUE(Keywords(shared).empty());
    (void)c;
}

TEST_F(MeshTextTest, TheDepthTestSetsTheRendererMaterialsQueueAndAdoptsIt)
{
    RGX_MeshText* text = NewText();
    struct Case
    {
        bool overlay;
        int32_t queue;
        float depthTest;
    };
    for (const Case& c : std::vector<Case>{{true, 4000, 0.0f}, {false, -1, 4.0f}})
    {
        // Fetched anew in each case, because the switch replaces the shared material with the
        // renderer's. The depth test is expected on the material that was shared before the
        // switch, so it has to be held from here.
        ZorvaEngine::Material* before = text->get_fontSharedMaterial();
        text->set_isOverlay(c.overlay);
        ZorvaEngine::Material* own = text->get_meshRenderer()->get_material();
        // The queue is read from the native material behind the wrapper: 4000 with the overlay on,
        // and -1 once it is off again.
        EXPECT_EQ(c.queue, static_cast<::Material*>(own->GetCachedPtr())->GetCustomRenderQueue()) << c.overlay;
        EXPECT_EQ(own, text->get_fontSharedMaterial()) << "the renderer's material becomes the shared one";
        EXPECT_EQ(c.depthTest, before->GetFloat(RGX_ShaderProps::PropNameDepthTest)) << c.overlay;
    }
}

TEST_F(MeshTextTest, SubObjectWalksAndCombinedBoundsStopAtTheFirstEmptyEntry)
{
    RGX_MeshText* text = NewText();
    // The text's own mesh is given known corners, (0, 0, 0) and (2, 1, 0), in place of a laid-out
    // text, so the combined box can be worked out by hand.
    auto* main = Tarvik::Array<Vector3>::New(2);
    (*main)[0] = Vector3(0, 0, 0);
    (*main)[1] = Vector3(2, 1, 0);
    text->get_mesh()->set_vertices(main);
    text->get_mesh()->RecalculateBounds();
    // Object 1 lies in front and reaches further left and up; object 3 is past the empty entry 2.
    RGX_SubMesh* one = SubMeshOver(text, Vector3(-1, 0, -5), Vector3(1, 3, -4));
    // Far larger than the others on purpose: if the walk went on past the gap, the box would reach
    // 10 in x and y.
    RGX_SubMesh* three = SubMeshOver(text, Vector3(0, 0, 6), Vector3(10, 10, 8));
    (*text->m_subMeshObjects)[1] = one;
    (*text->m_subMeshObjects)[3] = three;

    // The union in x and y of the text's (0, 0) to (2, 1) and object 1's (-1, 0) to (1, 3) is (-1,
    // 0) to (2, 3). Depth comes from the text's own mesh only. Entry 0 is empty here, so the walk
    // has to begin at entry 1.
    const ZorvaEngine::Bounds bounds = text->CombinedBounds();
    EXPECT_EQ(Vector3(-1, 0, 0), bounds.get_min());
    EXPECT_EQ(Vector3(2, 3, 0), bounds.get_max());
    EXPECT_EQ(0.0f, bounds.get_size().z) << "sub-meshes in front or behind do not thicken it";

    text->SetSubObjectsActive(false);
    EXPECT_FALSE(one->get_enabled());
    EXPECT_TRUE(three->get_enabled()) << "past the empty entry";
    // Covers the text's own filter too, not just those of the sub-meshes. Object 1 is disabled by
    // now, and the walk still reaches it.
    text->SetSubMeshFiltersAttached(false);
    EXPECT_EQ(nullptr, one->get_meshFilter()->get_sharedMesh());
    EXPECT_EQ(nullptr, text->get_meshFilter()->get_sharedMesh());
    text->SetSubMeshFiltersAttached(true);
    EXPECT_EQ(one->get_mesh(), one->get_meshFilter()->get_sharedMesh());
    EXPECT_EQ(text->get_mesh(), text->get_meshFilter()->get_sharedMesh());

    // Destroyed at once, each with a line naming its index; the entries are kept.
    text->DestroySubObjects();
    // The script wrapper outlives the object it stood for, so the pointer is still not null.
    // op_Implicit tells whether the object is alive; a plain null test would not.
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(one));
    EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(three));
    EXPECT_EQ(1, m_Log->Count("sub-mesh object 1 "));
    // The table is not cleared, so after this call an entry can refer to a destroyed object, and
    // code that reads the table has to allow for that.
    EXPECT_EQ(one, (*text->m_subMeshObjects)[1]);
}

TEST_F(MeshTextTest, LayoutInputsMeasureOverAnUnboundedAreaAtTheLargestSize)
{
    RGX_MeshText* text = NewText();
    Manager().RunPass();
    // Set as stored, so that no re-parse resizes the buffers first.
    text->m_enableAutoSizing = true;
    text->m_autoSizeMaximum = 20;
    text->m_isCalculateSizeRequired = true;
    // Any value but zero would do: it shows that the zeros read later were written by the
    // measuring and were not there before.
    text->m_flexibleWidth = text->m_flexibleHeight = text->m_minWidth = text->m_minHeight = 3;
    ZorvaEngine::UI::ILayoutElement* element = text;
    // The horizontal pass comes first, as in a layout run. It zeroes the horizontal inputs and
    // raises the font size from 10 to the maximum of 20.
    element->CalculateLayoutInputHorizontal();
    EXPECT_EQ(0.0f, element->get_flexibleWidth());
    EXPECT_EQ(0.0f, element->get_minWidth());
    EXPECT_EQ(20.0f, text->get_fontSize()) << "auto-sizing measures at the largest size";
    EXPECT_TRUE(text->m_isLayoutDirty);
    EXPECT_EQ(RGX_TextBase::kRenderAll, text->get_renderMode());

    // The vertical pass ends the measuring: it zeroes the vertical inputs, leaves auto-sizing on
    // and clears the request for a new size calculation.
    element->CalculateLayoutInputVertical();
    EXPECT_EQ(0.0f, element->get_flexibleHeight());
    EXPECT_EQ(0.0f, element->get_minHeight());
    EXPECT_TRUE(text->get_enableAutoSizing()) << "auto-sizing is back after the vertical pass";
    EXPECT_FALSE(text->m_isCalculateSizeRequired);

    // On an inactive object nothing is measured.
    text->get_gameObject()->SetActive(false);
    // Set after the deactivation, so that nothing done by SetActive can affect them. Both must
    // survive the call: the request stays pending, and the minimum height is not zeroed.
    text->m_isCalculateSizeRequired = true;
    text->m_minHeight = 3;
    element->CalculateLayoutInputVertical();
    EXPECT_EQ(3.0f, text->m_minHeight);
    EXPECT_TRUE(text->m_isCalculateSizeRequired);
}

TEST_F(MeshTextTest, AwakeTakesTheSubMeshObjectsAlreadyUnderItInOrder)
{
    // Nine saved sub-mesh objects: more than the eight entries hold, so the table grows and keeps them all.
    ZorvaEngine::GameObject* go = NewObject("Saved");
    std::vector<RGX_SubMesh*> saved;
    for (int32_t i = 0; i < 9; ++i)
    {
        ZorvaEngine::GameObject* child = NewObject("Sub");
        child->AddComponent<ZorvaEngine::MeshRenderer>();
        child->AddComponent<ZorvaEngine::MeshFilter>();
        child->get_transform()->SetParent(go->get_transform(), false);
        // Saved in creation order, which is also the order of the children under the parent and
        // the order expected in the table.
        saved.push_back(child->AddComponent<RGX_SubMesh>());
    }
    m_settings->defaultFontAsset = m_font;
    // The children exist before the text component is added, because the awake inside this call is
    // what collects them.
    RGX_MeshText* text = go->AddComponent<RGX_MeshText>();
    // Entry 0 is left empty, so nine objects take the entries 1 to 9 and need at least ten; the
    // table of eight goes to 16.
    ASSERT_EQ(16, text->m_subMeshObjects->Length());
    EXPECT_EQ(nullptr, (*text->m_subMeshObjects)[0]);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(saved[size_t(i)], (*text->m_subMeshObjects)[i + 1]) << i;
}
} // namespace meshtexttest
