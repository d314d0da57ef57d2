// The sample's JSON round trip: after the scene loads, a small object is written to JSON text and a new
// object is read back from it, and both texts are logged, so a run of the player shows the JSON utility.
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/RuntimeInitializeOnLoadMethodAttribute.h"
#include "ScriptAPI/Core/ValueTypes.h"
#include "ScriptAPI/JSONSerialize/JsonUtility.h"

#include "Tarvik/List.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Sample
{
// Registration drives this code: the block for the static method ties it to the scene load, and
// the block for the data class marks it serializable and names its four fields. The method needs
// no component in the scene and keeps no state between calls.
class JsonScore : public Tarvik::Object
{
    TARVIK_CLASS(JsonScore, Tarvik::Object)
public:
    Tarvik::String* player = nullptr;
    int32_t points = 0;
    ZorvaEngine::Vector2 cell{};
    Tarvik::List<int32_t>* moves = nullptr;
};

struct JsonRoundTrip
{
    TARVIK_STRUCT(JsonRoundTrip)

    static void AfterSceneLoad()
    {
        using ZorvaEngine::JsonUtility;
        JsonScore* score = Tarvik::New<JsonScore>();
        score->player = Tarvik::String::New("sample");
        score->points = 1250;
        score->cell = ZorvaEngine::Vector2{3, 4};
        // The list pointer starts out null, so the list has to exist before the two Add calls.
        score->moves = Tarvik::New<Tarvik::List<int32_t>>();
        score->moves->Add(2);
        score->moves->Add(7);
        Tarvik::String* text = JsonUtility::ToJson(score);
        JsonScore* back = JsonUtility::FromJson<JsonScore>(text);
        // The right side is written from the object read back, not from the first text, so a value
        // lost on reading, such as the 7 in moves, shows as a difference between the two sides of
        // the arrow.
        const std::string line =
            "Sample: JSON round trip " + text->ToUtf8() + " -> " + JsonUtility::ToJson(back)->ToUtf8();
        ZorvaEngine::DebugLogHandler::Internal_Log(ZorvaEngine::LogType::Log, ZorvaEngine::LogOption::None,
                                                   Tarvik::String::New(line.c_str()), nullptr);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::JsonScore, "SampleScripts.dll", "Sample", "JsonScore")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    // A member added to the class needs its own line here to be registered.
    r.Field("player", &Sample::JsonScore::player);
    r.Field("points", &Sample::JsonScore::points);
    r.Field("cell", &Sample::JsonScore::cell);
    r.Field("moves", &Sample::JsonScore::moves);
}
TARVIK_REGISTER(Sample::JsonRoundTrip, "SampleScripts.dll", "Sample", "JsonRoundTrip")
{
    using ZorvaEngine::MakeRuntimeInitializeOnLoad;
    using ZorvaEngine::RuntimeInitializeLoadType;
    using ZorvaEngine::RuntimeInitializeOnLoadMethodAttribute;
    // The load type is a template argument, so the attribute receives just a function pointer.
    r.Method("AfterSceneLoad", &Sample::JsonRoundTrip::AfterSceneLoad)
        .Attribute<RuntimeInitializeOnLoadMethodAttribute>(
            &MakeRuntimeInitializeOnLoad<RuntimeInitializeLoadType::AfterSceneLoad>);
}
