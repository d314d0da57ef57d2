/*
 * Builds a message box from bare objects and answers it on behalf of a test. Create puts the
 * responder on the box's background, so each showing of the box runs OnEnable, which counts it and
 * presses a button if an answer is set. Otherwise the box stays open until the test calls Confirm
 * or Cancel. Presses go through the buttons' own onClick, so the handlers of the box itself run.
 */
#include "game/Tests/MessageBoxResponder.h"

#include "game/ui/windows/MessageBoxWindow.h"
#include "game/util/KeyedObjectMap.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace gametest
{
namespace
{
using ZorvaEngine::GameObject;

GameObject* NewObject(const char* name, GameObject* parent)
{
    auto* object = Tarvik::New<GameObject>(Tarvik::String::New(name));
    if (parent != nullptr)
        object->get_transform()->SetParent(parent->get_transform(), false);
    return object;
}

void Click(ZorvaEngine::UI::Button* button)
{
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->Invoke();
}
} // namespace

MessageBoxResponder* MessageBoxResponder::Create(Game::KeyedObjectMap* registry)
{
    using ZorvaEngine::UI::Button;
    using ZorvaEngine::UI::Text;
    GameObject* object = NewObject("MessageBox", nullptr);
    // Inactive until all fields are set, so that the window wakes fully wired when it is switched
    // on at the end.
    object->SetActive(false);
    auto* box = object->AddComponent<Game::MessageBoxWindow>();
    GameObject* root = NewObject("Root", object);
    box->root = root;
    box->registry = registry;
    box->confirmButton = NewObject("Confirm", root)->AddComponent<Button>();
    box->cancelButton = NewObject("Cancel", root)->AddComponent<Button>();
    box->closeButton = NewObject("Close", root)->AddComponent<Button>();
    box->messageText = NewObject("Message", root)->AddComponent<Text>();
    box->confirmLabelText = NewObject("ConfirmLabel", root)->AddComponent<Text>();
    box->secondLabelText = NewObject("SecondLabel", root)->AddComponent<Text>();
    // Switched off before the responder joins it, so that only shows wake it.
    GameObject* background = NewObject("Background", object);
    background->SetActive(false);
    auto* responder = background->AddComponent<MessageBoxResponder>();
    responder->box = box;
    box->background = responder;
    object->SetActive(true);
    return responder;
}

// Also destroys this responder, which sits on a child of the box, so it must not be used
// afterwards.
void MessageBoxResponder::DestroyBox()
{
    ZorvaEngine::Object::DestroyImmediate(Tarvik::Ref<Game::MessageBoxWindow>(box)->get_gameObject());
}

void MessageBoxResponder::OnEnable()
{
    ++shownCount;
    // The press happens while the box is still being shown, so the answer has to be set
    // beforehand.
    if (answer == kConfirm)
        Confirm();
    else if (answer == kCancel)
        Cancel();
}

void MessageBoxResponder::Confirm()
{
    Click(Tarvik::Ref<Game::MessageBoxWindow>(box)->confirmButton);
}

// Answers through the close button, not through cancelButton.
void MessageBoxResponder::Cancel()
{
    Click(Tarvik::Ref<Game::MessageBoxWindow>(box)->closeButton);
}

bool MessageBoxResponder::IsShown()
{
    return Tarvik::Ref<Game::MessageBoxWindow>(box)->get_IsShown();
}

Game::MessageBoxArgs* MessageBoxResponder::Args()
{
    return Tarvik::Ref<Game::MessageBoxWindow>(box)->args;
}
} // namespace gametest

TARVIK_REGISTER(gametest::MessageBoxResponder, "GameTestSupport.dll", "GameTests", "MessageBoxResponder")
{
    using gametest::MessageBoxResponder;
    r.Field("box", &MessageBoxResponder::box);
    r.Field("answer", &MessageBoxResponder::answer);
    r.Field("shownCount", &MessageBoxResponder::shownCount);
    // Registered by name so that the engine can call it when the background is switched on.
    r.Method("OnEnable", &MessageBoxResponder::OnEnable);
}
