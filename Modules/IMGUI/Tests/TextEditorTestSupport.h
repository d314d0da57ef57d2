#pragma once
// Text editors in tests: the IMGUI module with the text module, an input manager (the composition string) and
// a script style over a static font whose letters 'a' to 'j', space and apostrophe are 10 pixels wide on 18-pixel
// lines, so that pixel positions and indices map by hand.

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "ScriptAPI/IMGUI/TextEditor.h"

#include "Tarvik/String.h"

#include <string>

namespace texteditortest
{
inline std::string Utf8(Tarvik::String* text)
{
    return text == nullptr ? std::string("(null)") : text->ToUtf8();
}
inline Tarvik::String* Units(const std::u16string& units)
{
    return Tarvik::String::NewUtf16(units.data(), int32_t(units.size()));
}
} // namespace texteditortest

class TextEditorFixture : public RecordingFontFixture<IMGUITest>
{
protected:
    static constexpr float kLetterWidth = 10;
    static constexpr float kLineHeight = 18;

    bool WithTextRenderingScripts() const override { return true; }
    void SetUp() override
    {
        RecordingFontFixture<IMGUITest>::SetUp();
        TextRendering::TextRenderingModule::Initialize();
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
    }
    void TearDown() override
    {
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        TextRendering::TextMeshGenerator::Flush();
        TextRendering::TextRenderingModule::Cleanup();
        RecordingFontFixture<IMGUITest>::TearDown();
    }
    // A script style over the letter font, with the padding given.
    ZorvaEngine::GUIStyle* LetterStyle(int32_t padding = 0)
    {
        if (m_LetterFont == nullptr)
        {
            std::vector<TextRendering::CharacterInfo> records;
            for (uint32_t c = 'a'; c <= 'j'; ++c)
                records.push_back(fonttest::Record(c, kLetterWidth, 16));
            records.push_back(fonttest::Record(' ', kLetterWidth, 16));
            records.push_back(fonttest::Record('\'', kLetterWidth, 16));
            m_LetterFont = &NewStaticFont(16, records);
            m_LetterFont->m_LineSpacing = kLineHeight;
        }
        ZorvaEngine::GUIStyle* style = Tarvik::New<ZorvaEngine::GUIStyle>();
        ::GUIStyle& native = *static_cast<::GUIStyle*>(style->m_Ptr);
        native.m_Font = m_LetterFont->GetInstanceID();
        native.m_Padding.left = native.m_Padding.right = native.m_Padding.top = native.m_Padding.bottom = padding;
        return style;
    }
    // An editor on the text with the caret and anchor set directly (no hooks).
    ZorvaEngine::TextEditor* Editor(const std::u16string& text, int32_t caret = 0, int32_t anchor = -1,
                                    ZorvaEngine::GUIStyle* style = nullptr)
    {
        ZorvaEngine::TextEditor* editor = Tarvik::New<ZorvaEngine::TextEditor>();
        editor->set_text(texteditortest::Units(text));
        editor->caret = caret;
        editor->anchor = anchor < 0 ? caret : anchor;
        if (style != nullptr)
            editor->style = style;
        return editor;
    }

    InputManager* m_Input = nullptr;
    TextRendering::Font* m_LetterFont = nullptr;
};
