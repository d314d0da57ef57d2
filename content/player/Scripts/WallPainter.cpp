// The real-time GI sample's painter: in the Update of frame 20 (Time.frameCount: the frames "-frames" counts, from
// the first after the splash screen) it paints its renderer green through a property block and says so, so that a
// run of the player shows the light the wall bounces onto the floor follow its colour.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MaterialPropertyBlock.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Time.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace Sample
{
class WallPainter : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(WallPainter, ZorvaEngine::MonoBehaviour)

public:
    void Update()
    {
        const int32_t frame = ZorvaEngine::Time::get_frameCount();
        if (frame != kPaintFrame)
            return;
        auto* block = Tarvik::New<ZorvaEngine::MaterialPropertyBlock>();
        block->SetColor(Tarvik::String::New("_Color"), ZorvaEngine::Color(0.0f, 0.9f, 0.0f, 1.0f));
        GetComponent<ZorvaEngine::Renderer>()->SetPropertyBlock(block);
        block->Dispose();
        ZorvaEngine::Debug::Log(
            Tarvik::String::New(("WallPainter: painted green in frame " + std::to_string(frame)).c_str()), this);
    }

private:
    static constexpr int32_t kPaintFrame = 20;
};
} // namespace Sample

TARVIK_REGISTER(Sample::WallPainter, "SampleScripts.dll", "Sample", "WallPainter")
{
    r.Method("Update", &Sample::WallPainter::Update);
}
