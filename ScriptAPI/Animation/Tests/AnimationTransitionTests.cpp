// Animation transitions: a control's state sets its trigger on the Animator beside it, the other four reset;
// without a playing controller, with the Animator disabled or with an empty name nothing changes.

#include "packages/ui/Tests/SelectableSupport.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Tests/AnimatorParameterTestSupport.h"
#include "ScriptAPI/Animation/Animator.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <map>
#include <string>
#include <vector>

namespace
{
namespace selectableanimationtest
{
using ZorvaEngine::GameObject;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::InputButton;
using ZorvaEngine::UI::Selectable;

// A Selectable with the animation transition is driven by pointer events and by switching it off,
// and the five trigger parameters of the Animator on the same object are read back from the engine
// side. NewAnimatedControl builds the pair and remembers the Animator in m_Animator, which
// Triggers then reads, so it has to run before Triggers. Expected and actual values are both maps
// over these five names, so one comparison covers the trigger that is set and the four that are
// not.
const char* const kTriggers[] = {"Normal", "Highlighted", "Pressed", "Selected", "Disabled"};

class SelectableAnimationTest : public SelectableTest
{
protected:
    // The control finds its Animator through the script class, which is registered in the
    // animation module's image.
    std::vector<const char*> ExtraScriptImages() const override { return {ZorvaEngine::kAnimationModuleImage}; }

    // A control with the animation transition over an Animator; with five triggers in its controller when asked.
    Selectable* NewAnimatedControl(bool withController)
    {
        GameObject* go = UIObject("control", CanvasObject(), Vector2(40, 40));
        // Each call replaces the pointer, so Triggers reports on the control made last. The
        // Animator goes on the same object as the Selectable added below.
        m_Animator = &AddComponent<::Animator>(*Native(go));
        if (withController)
        {
            std::vector<controllerwriter::ParameterDescription> triggers;
            for (const char* name : kTriggers)
                triggers.push_back(animatorparametertest::Trigger(name));
            m_Controllers.Give(*m_Animator, triggers);
        }
        auto* control = go->AddComponent<Selectable>();
        control->set_transition(Selectable::Transition::Animation);
        return control;
    }
    // Which of the five triggers are set.
    std::map<std::string, bool> Triggers() const
    {
        std::map<std::string, bool> set;
        for (const char* name : kTriggers)
            set[name] = animatorparametertest::BoolOf(*m_Animator, name);
        return set;
    }
    // Only("Pressed") gives five entries, true for Pressed and false for the others. The names are
    // compared as strings, not as pointers.
    static std::map<std::string, bool> Only(const char* name)
    {
        std::map<std::string, bool> set;
        for (const char* trigger : kTriggers)
            set[trigger] = std::string(trigger) == name;
        return set;
    }

    animatorparametertest::ParameterControllers m_Controllers;
    ::Animator* m_Animator = nullptr;
};

TEST_F(SelectableAnimationTest, EachStateSetsItsTriggerAndResetsTheOtherFour)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    Selectable* control = NewAnimatedControl(true);
    ASSERT_EQ(control->GetComponent<ZorvaEngine::Animator>(), control->get_animator());
    ZorvaEngine::UI::PointerEventData* pointer = Pointer(system, InputButton::Left);
    control->OnPointerEnter(pointer);
    EXPECT_EQ(Only("Highlighted"), Triggers());
    control->OnPointerDown(pointer);
    EXPECT_EQ(Only("Pressed"), Triggers());
    // Switched off while still pressed, so Pressed has to be reset as Disabled is set.
    control->set_interactable(false);
    EXPECT_EQ(Only("Disabled"), Triggers());
}

TEST_F(SelectableAnimationTest, NothingChangesWithoutAPlayingControllerOrAName)
{
    struct Case
    {
        const char* name;
        bool withController;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // what they work on is passed in.
        void (*prepare)(Selectable*, ::Animator&);
    };
    // The last three cases have a full controller with all five triggers, so the lack of a change
    // comes from the disabled Animator or the missing name and not from missing parameters.
    const Case cases[] = {
        {"controller-less Animator", false, [](Selectable*, ::Animator&) {}},
        {"disabled Animator", true, [](Selectable*, ::Animator& animator) { animator.SetEnabled(false); }},
        {"empty trigger name", true,
         [](Selectable* control, ::Animator&)
         { control->get_animationTriggers()->set_highlightedTrigger(Tarvik::String::New("")); }},
        {"null trigger name", true,
         [](Selectable* control, ::Animator&)
         { control->get_animationTriggers()->set_highlightedTrigger(nullptr); }},
    };
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Selectable* control = NewAnimatedControl(c.withController);
        c.prepare(control, *m_Animator);
        // Taken after prepare, so a change made by the preparation itself is not mistaken for an
        // effect of the pointer.
        const std::map<std::string, bool> before = Triggers();
        ZorvaEngine::UI::PointerEventData* pointer = Pointer(system, InputButton::Left);
        EXPECT_EQ("", scriptingtest::RaisedBy([&] { control->OnPointerEnter(pointer); }).className);
        EXPECT_EQ(before, Triggers());
        // Equal maps would also result if Highlighted had been set beforehand; this rules that
        // out.
        EXPECT_FALSE(animatorparametertest::BoolOf(*m_Animator, "Highlighted"));
    }
}
} // namespace selectableanimationtest
} // namespace
