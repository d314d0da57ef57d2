// The sample's watcher of one board tile: the tile's renderer tells its game object when some camera starts
// seeing it and when no camera sees it any more, and it logs one line for each.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Sample
{
class VisibilityNotice : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(VisibilityNotice, ZorvaEngine::MonoBehaviour)

public:
    void OnBecameVisible() { Say("is seen (OnBecameVisible)"); }
    void OnBecameInvisible() { Say("is no longer seen (OnBecameInvisible)"); }

private:
    void Say(const char* what)
    {
        Tarvik::String* name = get_name();
        const std::string text =
            "VisibilityNotice: " + (name != nullptr ? name->ToUtf8() : std::string("?")) + " " + what;
        ZorvaEngine::Debug::Log(Tarvik::String::New(text.c_str()), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::VisibilityNotice, "SampleScripts.dll", "Sample", "VisibilityNotice")
{
    r.Method("OnBecameVisible", &Sample::VisibilityNotice::OnBecameVisible);
    r.Method("OnBecameInvisible", &Sample::VisibilityNotice::OnBecameInvisible);
}
