// The sample's script component: it logs each step of its life and counts the Updates it receives, so that
// a run of the player shows the order in which the engine calls a script component; its serialized fields
// come from its line in the scene's source and it logs them at Start.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/List.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace Sample
{
// A plain value struct that Spinner holds by value, so there is no null case to check. Its members
// have no initialisers of their own: the braces on Spinner's settings field are what zero them.
struct Settings
{
    TARVIK_STRUCT(Settings)
    int32_t count;
    float scale;
};

// A note that several fields may share: serialized by reference.
class Note : public Tarvik::Object
{
    TARVIK_CLASS(Note, Tarvik::Object)

public:
    Tarvik::String* text = nullptr;
};

class Spinner : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Spinner, ZorvaEngine::MonoBehaviour)

public:
    void Awake() { Say("Awake"); }
    void OnEnable() { Say("OnEnable"); }
    void Start()
    {
        Say("Start");
        Say(DescribeFields());
    }
    // Counts without logging, so the log gets no line per frame; OnDisable and OnDestroy report
    // the total.
    void Update() { ++updates; }
    void OnDisable() { Say("OnDisable after " + std::to_string(updates) + " updates"); }
    void OnDestroy() { Say("OnDestroy after " + std::to_string(updates) + " updates"); }

    float speed = 0;
    Tarvik::List<int32_t>* steps = nullptr;
    Settings settings{};
    ZorvaEngine::Component* target = nullptr;
    Note* first = nullptr;
    Note* second = nullptr;
    // Nothing in the class resets it, so it keeps counting across a disable and a later enable.
    int32_t updates = 0;
    // Private, saved through SerializeField.
    Tarvik::String* label = nullptr;

private:
    static std::string Number(double value)
    {
        // %g keeps at most six significant digits and drops trailing zeros: 2.0 gives "2", 0.25
        // gives "0.25". Even a negative value with a three-digit exponent fits well within 32
        // characters.
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }
    static std::string Text(const Tarvik::String* text) { return text != nullptr ? text->ToUtf8() : "null"; }

    // Builds one line that tolerates null in each pointer field. With no field set it reads "speed
    // 0, label null, steps, settings 0 x 0, target missing, first null, second is another object".
    std::string DescribeFields() const
    {
        std::string text = "speed " + Number(speed) + ", label " + Text(label) + ", steps";
        const int32_t count = steps != nullptr ? steps->Count() : 0;
        // The first number follows a space and the others a comma, so {1, 2, 3} reads "steps
        // 1,2,3"; a null or empty list leaves the bare word "steps".
        for (int32_t i = 0; i < count; ++i)
            text += (i == 0 ? " " : ",") + std::to_string((*steps)[i]);
        text += ", settings " + std::to_string(settings.count) + " x " + Number(settings.scale);
        text += ", target ";
        // A component object can remain after its native side is gone, so a pointer that is not
        // null is not enough to call the target linked.
        text += target != nullptr && target->IsNativeObjectAlive() ? "linked" : "missing";
        text += ", first " + (first != nullptr ? Text(first->text) : std::string("null"));
        // Compares the pointers, not the texts: two notes with equal text are still two objects.
        // The null test keeps two unset fields from being reported as shared.
        text += first != nullptr && first == second ? ", second is the same object" : ", second is another object";
        return text;
    }

    void Say(const std::string& text)
    {
        ZorvaEngine::Debug::Log(Tarvik::String::New(("Spinner: " + text).c_str()), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::Settings, "SampleScripts.dll", "Sample", "Settings")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("count", &Sample::Settings::count);
    r.Field("scale", &Sample::Settings::scale);
}
TARVIK_REGISTER(Sample::Note, "SampleScripts.dll", "Sample", "Note")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("text", &Sample::Note::text);
}
TARVIK_REGISTER(Sample::Spinner, "SampleScripts.dll", "Sample", "Spinner")
{
    r.Field("speed", &Sample::Spinner::speed);
    // The member is public in C++ so that its address can be taken here; the Private flag and the
    // SerializeField attribute describe it to the engine as a private field that is still saved.
    r.Field("label", &Sample::Spinner::label).Flags(Tarvik::FieldAttributes::Private).Attribute<ZorvaEngine::SerializeField>();
    r.Field("steps", &Sample::Spinner::steps);
    r.Field("settings", &Sample::Spinner::settings);
    r.Field("target", &Sample::Spinner::target);
    // SerializeReference on both note fields is what lets them come back as one shared object;
    // DescribeFields reports whether they did.
    r.Field("first", &Sample::Spinner::first).Attribute<ZorvaEngine::SerializeReference>();
    r.Field("second", &Sample::Spinner::second).Attribute<ZorvaEngine::SerializeReference>();
    r.Field("updates", &Sample::Spinner::updates);
    r.Method("Awake", &Sample::Spinner::Awake);
    r.Method("OnEnable", &Sample::Spinner::OnEnable);
    r.Method("Start", &Sample::Spinner::Start);
    r.Method("Update", &Sample::Spinner::Update);
    r.Method("OnDisable", &Sample::Spinner::OnDisable);
    r.Method("OnDestroy", &Sample::Spinner::OnDestroy);
}
