// The sample's start-up methods: one per initialize-on-load point, each logging one line, so that a run of
// the player shows that scripting starts, the assemblies open and the engine calls scripts in order.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/RuntimeInitializeOnLoadMethodAttribute.h"

#include "Tarvik/Registration.h"

namespace Sample
{
using ZorvaEngine::RuntimeInitializeLoadType;

// Stateless: the four load-point methods are static and share only Say, so no object is needed to
// run them. Nothing in the struct says when each one runs; that comes from the attribute attached
// to it in the registration below.
struct SampleStartup
{
    TARVIK_STRUCT(SampleStartup)

    static void Say(const char* text)
    {
        // Logs without a context object, because a static method has no this to pass.
        ZorvaEngine::Debug::Log(Tarvik::String::New(text));
    }
    static void AfterAssembliesLoaded() { Say("Sample: after assemblies loaded"); }
    static void BeforeSplashScreen() { Say("Sample: before splash screen"); }
    static void BeforeSceneLoad() { Say("Sample: before scene load"); }
    static void AfterSceneLoad() { Say("Sample: after scene load"); }
};
} // namespace Sample

TARVIK_REGISTER(Sample::SampleStartup, "SampleScripts.dll", "Sample", "SampleStartup")
{
    using ZorvaEngine::MakeRuntimeInitializeOnLoad;
    using ZorvaEngine::RuntimeInitializeLoadType;
    using ZorvaEngine::RuntimeInitializeOnLoadMethodAttribute;
    // Attribute is chained on what Method returns, so it belongs to this one entry. The load type
    // is a template argument, which gives each load point its own factory function whose address
    // can be passed without further data.
    r.Method("AfterAssembliesLoaded", &Sample::SampleStartup::AfterAssembliesLoaded)
        .Attribute<RuntimeInitializeOnLoadMethodAttribute>(
            &MakeRuntimeInitializeOnLoad<RuntimeInitializeLoadType::AfterAssembliesLoaded>);
    r.Method("BeforeSplashScreen", &Sample::SampleStartup::BeforeSplashScreen)
        .Attribute<RuntimeInitializeOnLoadMethodAttribute>(
            &MakeRuntimeInitializeOnLoad<RuntimeInitializeLoadType::BeforeSplashScreen>);
    r.Method("BeforeSceneLoad", &Sample::SampleStartup::BeforeSceneLoad)
        .Attribute<RuntimeInitializeOnLoadMethodAttribute>(
            &MakeRuntimeInitializeOnLoad<RuntimeInitializeLoadType::BeforeSceneLoad>);
    // The name, the method pointer and the load type are matched by hand: with BeforeSceneLoad as
    // the template argument here, the line "Sample: after scene load" would be tied to the wrong
    // point and still compile.
    r.Method("AfterSceneLoad", &Sample::SampleStartup::AfterSceneLoad)
        .Attribute<RuntimeInitializeOnLoadMethodAttribute>(
            &MakeRuntimeInitializeOnLoad<RuntimeInitializeLoadType::AfterSceneLoad>);
}
