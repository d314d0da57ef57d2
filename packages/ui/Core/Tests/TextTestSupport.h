#pragma once
// UI texts on overlay canvases drawn on Mesa (the graphics fixture: 400 x 300, canvas point (x - 200, y - 150) at
// screen pixel (x, y)) with fonts made for the test: static fonts of hand-made records and dynamic fonts over
// DejaVu Sans whose default material draws their own atlas, as the built-in font's does. The font update
// tracker starts afresh for every test.

#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "packages/ui/Core/FontUpdateTracker.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"
#include "packages/ui/Core/Text.h"

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/TextRendering/Font.h"

#include <string>
#include <vector>

template <class Base> class TextTestOf : public FontFixture<Base>
{
public:
    using Text = ZorvaEngine::UI::Text;

    void SetUp() override
    {
        FontFixture<Base>::SetUp();
        ResetTrackerState();
    }
    void TearDown() override
    {
        for (Tarvik::GCHandle handle : m_Texts)
        {
            if (auto* text = static_cast<Text*>(Tarvik::HandleTarget(handle)))
            {
                if (ZorvaEngine::Object::op_Implicit(text->m_CachedMesh))
                    ZorvaEngine::Object::DestroyImmediate(text->m_CachedMesh);
                if (text->m_TextCache != nullptr)
                    text->m_TextCache->Dispose();
                if (text->m_TextCacheForLayout != nullptr)
                    text->m_TextCacheForLayout->Dispose();
            }
            Tarvik::FreeHandle(handle);
        }
        m_Texts.clear();
        ResetTrackerState();
        FontFixture<Base>::TearDown();
    }
    static void ResetTrackerState()
    {
        ZorvaEngine::UI::FontUpdateTracker::m_Tracked = nullptr;
        ZorvaEngine::UI::FontUpdateTracker::m_RebuildForFont = nullptr;
        ZorvaEngine::Font::atlasRebuilt = nullptr;
    }

    static ZorvaEngine::Font* ScriptFont(TextRendering::Font& font)
    {
        return Base::template Script<ZorvaEngine::Font>(font);
    }
    // A dynamic DejaVu Sans font at `size` whose default material draws its atlas with the UI shader.
    ZorvaEngine::Font* DynamicFont(int32_t size = 16)
    {
        TextRendering::Font& font = this->NewDynamicFont(size);
        ::Material* material = this->NewMaterial(this->m_Shader);
        Base::template Script<ZorvaEngine::Material>(*material)->set_mainTexture(
            Base::template Script<ZorvaEngine::Texture>(this->AtlasOf(font)));
        font.m_DefaultMaterial = material;
        return ScriptFont(font);
    }
    // A static font of its own size with one record per printable ASCII character, 8 units wide.
    ZorvaEngine::Font* StaticFont(int32_t ownSize)
    {
        std::vector<TextRendering::CharacterInfo> records;
        for (uint32_t c = 32; c < 127; ++c)
            records.push_back(fonttest::Record(c, 8.0f));
        return ScriptFont(this->NewStaticFont(ownSize, records));
    }
    // A text with its canvas renderer on a new object, the size of `size`, centred at `position`.
    Text* NewText(const char* name, ZorvaEngine::GameObject* parent, ZorvaEngine::Font* font, const char* value,
                  ZorvaEngine::Vector2 size = ZorvaEngine::Vector2(200, 60),
                  ZorvaEngine::Vector2 position = ZorvaEngine::Vector2(0, 0))
    {
        ZorvaEngine::GameObject* go = this->UIObject(name, parent, size, position);
        this->template AddComponent<UI::CanvasRenderer>(*Base::Native(go));
        Text* text = go->AddComponent<Text>();
        m_Texts.push_back(Tarvik::NewStrongHandle(text));
        text->set_font(font);
        text->set_text(Tarvik::String::New(value));
        return text;
    }

    std::vector<Tarvik::GCHandle> m_Texts;
};

using TextTest = TextTestOf<GraphicTest>;
