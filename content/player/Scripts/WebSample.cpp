// The web sample, alone in its scene under the sample camera: it reads the player data's build information
// file through WWW on its "file://" URL (which waits for the file) and through ZorvaWebRequest.Get, and once the
// second request is done logs "Web sample: <n> bytes through WWW, <m> through ZorvaWebRequest".
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/ZorvaWebRequest/WWW.h"
#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Uri.h"

#include <cstdio>
#include <string>

namespace Sample
{
class WebSample : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(WebSample, ZorvaEngine::MonoBehaviour)

public:
    void Start()
    {
        using namespace ZorvaEngine;
        Tarvik::String* url = Tarvik::String::New(
            Tarvik::Uri::FromFilePath(Application::get_streamingAssetsPath()->ToUtf8() + "/build_info.txt"));
        auto* www = Tarvik::New<WWW>(url);
        m_WWWBytes = static_cast<int32_t>(www->get_text()->ToUtf8().size());
        www->Dispose();
        m_Request = Networking::ZorvaWebRequest::Get(url);
        m_Request->SendWebRequest();
    }

    void Update()
    {
        if (m_Request == nullptr || !m_Request->get_isDone())
            return;
        Tarvik::Array<uint8_t>* data = m_Request->get_downloadHandler()->get_data();
        char line[128];
        std::snprintf(line, sizeof(line), "Web sample: %d bytes through WWW, %d through ZorvaWebRequest", m_WWWBytes,
                      data != nullptr ? data->Length() : 0);
        ZorvaEngine::Debug::Log(Tarvik::String::New(line));
        m_Request->Dispose();
        m_Request = nullptr;
    }

    ZorvaEngine::Networking::ZorvaWebRequest* m_Request = nullptr;
    int32_t m_WWWBytes = 0;
};
} // namespace Sample

TARVIK_REGISTER(Sample::WebSample, "SampleScripts.dll", "Sample", "WebSample")
{
    r.Method("Start", &Sample::WebSample::Start);
    r.Method("Update", &Sample::WebSample::Update);
}
