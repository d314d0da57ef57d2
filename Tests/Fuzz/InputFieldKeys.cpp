// Fuzzes the text package's input field with key events from outside (a hardware keyboard, a replayed input
// script): a focused field on an overlay canvas takes arbitrary key-down records (key code, character,
// modifiers) the way the GUI event queue hands them over, a few per frame, and lays its text out every frame.
// The first byte picks the content type (all ten), the line mode and whether markup is edited by string
// indices. After every frame both string ends lie within the text and both character ends within the laid-out
// characters, and digit, integer and decimal fields hold only text their validation accepts.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/SystemClipboard.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzTextAssets.h"
#include "Tools/build-player-data/BuiltinFontSource.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/components/RGX_CanvasText.h"
#include "packages/text/controls/RGX_InputField.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/String.h"

namespace
{
using namespace Zorva::Text;
using ContentType = RGX_InputField::ContentType;

RGX_InputField* s_Fields[10] = {};
ZorvaEngine::UI::EventSystem* s_System = nullptr;
std::string s_Clipboard;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

ZorvaEngine::GameObject* UIObject(const char* name, ZorvaEngine::Transform* parent, ZorvaEngine::Vector2 size)
{
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(name));
    Tarvik::NewStrongHandle(go);
    auto* rect = go->AddComponent<ZorvaEngine::RectTransform>();
    if (parent != nullptr)
        rect->SetParent(parent, false);
    rect->set_sizeDelta(size);
    return go;
}

// One field per content type, each with a viewport, a canvas text and a placeholder.
bool MakeFields()
{
    auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>();
    Tarvik::NewStrongHandle(settings);
    settings->defaultFontAsset = fuzztext::MakeSampleFont();
    settings->defaultFontSize = 24;
    settings->suppressWarnings = true;
    RGX_PackageSettings::s_instance = settings;
    if (settings->defaultFontAsset == nullptr)
        return false;
    ZorvaEngine::GameObject* root = UIObject("Canvas", nullptr, ZorvaEngine::Vector2(400, 300));
    root->AddComponent<ZorvaEngine::Canvas>();
    s_System =
        UIObject("EventSystem", nullptr, ZorvaEngine::Vector2(0, 0))->AddComponent<ZorvaEngine::UI::EventSystem>();
    Tarvik::NewStrongHandle(s_System);
    const ZorvaEngine::Vector2 size(200, 60);
    for (int32_t type = 0; type < 10; ++type)
    {
        ZorvaEngine::GameObject* go = UIObject("Field", root->get_transform(), size);
        go->AddComponent<ZorvaEngine::CanvasRenderer>();
        auto* field = go->AddComponent<RGX_InputField>();
        Tarvik::NewStrongHandle(field);
        ZorvaEngine::GameObject* viewport = UIObject("Viewport", go->get_transform(), size);
        ZorvaEngine::GameObject* textObject = UIObject("Text", viewport->get_transform(), size);
        auto* text = textObject->AddComponent<RGX_CanvasText>();
        ZorvaEngine::GameObject* placeholderObject = UIObject("Placeholder", viewport->get_transform(), size);
        auto* placeholder = placeholderObject->AddComponent<RGX_CanvasText>();
        placeholder->set_text(Tarvik::String::New("Enter text"));
        field->set_viewport(viewport->GetComponent<ZorvaEngine::RectTransform>());
        field->set_textComponent(text);
        field->set_placeholder(placeholder);
        field->set_contentType(ContentType(type));
        // The caret's blink coroutine needs the frame's delayed calls; a steady caret draws the same quads.
        field->set_caretBlinkRate(0.0f);
        field->set_shouldHideMobileInput(true);
        field->set_enabled(false);
        field->set_enabled(true);
        s_Fields[type] = field;
    }
    return true;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// What a field of the content type may hold after any typing.
bool Acceptable(ContentType type, std::u16string_view text)
{
    switch (type)
    {
    case ContentType::Pin:
        for (char16_t c : text)
            if (!IsDigit(c))
                return false;
        return true;
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber:
    {
        int points = 0;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char16_t c = text[i];
            if (IsDigit(c) || (c == u'-' && i == 0))
                continue;
            if (c == u'.' && type == ContentType::DecimalNumber && ++points == 1)
                continue;
            return false;
        }
        return true;
    }
    default:
        return true;
    }
}

void CheckField(RGX_InputField* field)
{
    const int32_t length = field->get_text()->Length();
    Check(field->m_anchorStringIndex >= 0 && field->m_anchorStringIndex <= length);
    Check(field->m_focusStringIndex >= 0 && field->m_focusStringIndex <= length);
    RGX_TextInfo* info = field->get_textComponent()->get_textInfo();
    const int32_t characters = info != nullptr ? info->characterCount : 0;
    Check(field->m_anchorCharIndex >= 0 && field->m_anchorCharIndex <= std::max(0, characters - 1));
    Check(field->m_focusCharIndex >= 0 && field->m_focusCharIndex <= std::max(0, characters - 1));
    Check(Acceptable(field->get_contentType(), field->get_text()->View()));
}

// The keys the field handles itself, then plain characters.
constexpr uint16_t kKeys[] = {8, 127, 13, 271, 27, 97, 99, 118, 120, 273, 274, 275, 276, 278, 279, 280, 281, 0};

// Options, then records of key index, character (two bytes) and modifiers.
void WriteSeed(const std::string& folder, const char* name, uint8_t options, const std::u16string& typed)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(options));
    for (char16_t c : typed)
    {
        const uint8_t record[4] = {uint8_t(std::size(kKeys) - 1), uint8_t(c & 0xFF), uint8_t(c >> 8), 0};
        out.write(reinterpret_cast<const char*>(record), 4);
    }
    // Select all with control, copy, a left arrow, backspace, paste.
    const uint8_t tail[5][4] = {{5, 'a', 0, 2}, {6, 'c', 0, 2}, {12, 0, 0, 1}, {0, 0, 0, 0}, {7, 'v', 0, 2}};
    out.write(reinterpret_cast<const char*>(tail), sizeof(tail));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string corpus = fuzzcorpus::Folder(*argc, *argv);
    if (!corpus.empty() && fuzzcorpus::IsEmptyFolder(corpus))
    {
        WriteSeed(corpus, "integer", 2, u"-12-3.4a");
        WriteSeed(corpus, "decimal", 3, u"1.2.3-");
        WriteSeed(corpus, "name", 5, u"o'brien  mc'kay");
        WriteSeed(corpus, "email", 6, u"a@b..c@d");
        WriteSeed(corpus, "multiline", 0x10,
                  u"ab\rcd\x03"
                  u"ef");
        WriteSeed(corpus, "markup", 0x20, u"a\U0001F600b");
    }
    fuzztext::BringUpScripts("Input Field Fuzz Domain", true);
    SetConsoleLogCallback(&Quiet);
    RegisterAllInternalCalls();
    SetManagerInSlot(ManagerContext::kInputManager, CreateObjectFromCode<InputManager>());
    SetManagerInSlot(ManagerContext::kTimeManager, CreateObjectFromCode<TimeManager>());
    SetSystemClipboard([] { return core::string(s_Clipboard.c_str()); },
                       [](const char* text) { s_Clipboard = text != nullptr ? text : ""; });
    if (fuzzdevice::StartGLESDevice() == nullptr || !MakeFields())
        return 0;
    // The harness itself: a typed digit must reach an integer field's text, or every input would test nothing.
    RGX_InputField* probe = s_Fields[int(ContentType::IntegerNumber)];
    probe->ActivateInputField();
    probe->LateUpdate();
    EventRecord record;
    record.type = EventRecord::kKeyDown;
    record.character = u'7';
    GetEventQueue().QueueEvent(record);
    probe->OnUpdateSelected(Tarvik::New<ZorvaEngine::UI::BaseEventData>(s_System));
    ZorvaEngine::Canvas::SendWillRenderCanvases();
    Check(probe->get_text()->View() == std::u16string_view(u"7"));
    probe->DeactivateInputField();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Fields[0] == nullptr)
        return 0;
    const uint8_t options = data[0];
    RGX_InputField* field = s_Fields[(options & 0x0F) % 10];
    try
    {
        const ContentType type = ContentType((options & 0x0F) % 10);
        field->set_contentType(type);
        if ((options & 0x10) != 0 && type != ContentType::IntegerNumber && type != ContentType::DecimalNumber &&
            type != ContentType::Pin)
            field->set_lineMode(RGX_InputField::LineMode((options >> 6) % 2 + 1));
        field->set_editMarkup((options & 0x20) != 0);
        field->set_text(Tarvik::String::New(""));
        field->ActivateInputField();
        field->LateUpdate();
        ZorvaEngine::Canvas::SendWillRenderCanvases();
        size_t at = 1;
        int32_t inFrame = 0;
        while (at + 4 <= size && field->get_hasFocus())
        {
            EventRecord record;
            record.type = EventRecord::kKeyDown;
            record.keyCode = kKeys[data[at] % std::size(kKeys)];
            record.character = char16_t(data[at + 1] | (data[at + 2] << 8));
            record.modifiers = data[at + 3] & 0x0F;
            GetEventQueue().QueueEvent(record);
            at += 4;
            // Up to four keys in one frame, as fast typing brings them.
            if (++inFrame == 1 + (data[at - 4] >> 6) || at + 4 > size)
            {
                field->OnUpdateSelected(Tarvik::New<ZorvaEngine::UI::BaseEventData>(s_System));
                ZorvaEngine::Canvas::SendWillRenderCanvases();
                CheckField(field);
                inFrame = 0;
            }
        }
        GetEventQueue().ClearEvents();
        field->DeactivateInputField();
        ZorvaEngine::Canvas::SendWillRenderCanvases();
        CheckField(field);
    }
    catch (const Tarvik::ThrownException&)
    {
        // A script exception out of key handling is a fault of the field.
        __builtin_trap();
    }
    return 0;
}
