/*
 * Collects text elements that need work and runs that work in batches just before rendering. The
 * static register calls reach a singleton, made on first use, whose constructor subscribes it to
 * engine render events; those events call RunPass, which drains the queues. Both singletons share
 * the queue template, in which a list keeps the order and a dictionary of instance ids keeps out
 * duplicates. Layout runs before graphics in both, so a graphic rebuild queued by a layout rebuild
 * is still handled in the same pass.
 */
#include "packages/text/components/RGX_RebuildManager.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
using ZorvaEngine::UI::CanvasUpdate;
using ZorvaEngine::UI::ICanvasElement;

RGX_RebuildManager* RGX_RebuildManager::s_instance = nullptr;
RGX_CanvasRebuildRegistry* RGX_CanvasRebuildRegistry::s_instance = nullptr;

namespace
{
// The engine instance id of an element, 0 for one without a native counterpart.
int32_t IdOf(ICanvasElement* element, bool required)
{
    // A null element also fails this cast, so both cases meet in the branch below. Null throws
    // either way; a live element that is no engine object throws only when required is true and
    // otherwise gets 0.
    auto* object = dynamic_cast<ZorvaEngine::Object*>(element);
    if (object == nullptr)
    {
        if (required || element == nullptr)
            Tarvik::Throw<Tarvik::NullReferenceException>();
        return 0;
    }
    return object->GetInstanceID();
}

int32_t IdOf(RGX_TextBase* text)
{
    if (text == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return text->GetInstanceID();
}

bool Destroyed(ICanvasElement* element)
{
    return element == nullptr || element->IsDestroyed();
}

// The engine's own conversion to bool is false for a null reference and also for an object whose
// native side is gone, so one test covers both.
bool Destroyed(RGX_TextBase* text)
{
    return !ZorvaEngine::Object::op_Implicit(text);
}
} // namespace

template <class T> void RGX_RebuildQueue<T>::Make()
{
    list = Tarvik::New<Tarvik::List<T>>();
    ids = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
}

template <class T> bool RGX_RebuildQueue<T>::Add(T element, int32_t id)
{
    // The id decides, not the element: queuing id 42 twice keeps its first place in the list and
    // returns false the second time.
    if (ids->ContainsKey(id))
        return false;
    ids->Add(id, id);
    list->Add(element);
    return true;
}

template <class T> void RGX_RebuildQueue<T>::Remove(T element, int32_t id)
{
    list->Remove(element);
    ids->Remove(id);
}

template <class T> template <class F> void RGX_RebuildQueue<T>::Run(F run)
{
    // The count is read again on each turn, so an element appended by run is reached before the
    // loop ends. A count saved up front would leave it to be cleared below without having run.
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        T element = (*list)[i];
        // Destroyed since it was queued: dropped, the others still run.
        if (Destroyed(element))
            continue;
        run(element);
    }
    if (list->Count() > 0)
    {
        // List and ids are emptied together; an id left behind would make Add refuse that element
        // from then on.
        list->Clear();
        ids->Clear();
    }
}

RGX_RebuildManager::RGX_RebuildManager()
{
    m_layoutQueue.Make();
    m_graphicQueue.Make();
    m_internalUpdateQueue.Make();
    // The next call works on a static delegate field of Camera, so the class has to be initialised
    // before the field is touched.
    Tarvik::EnsureClassInitialized<ZorvaEngine::Camera>();
    Tarvik::AddHandler(ZorvaEngine::Camera::onPreCull,
                       ZorvaEngine::Camera::CameraCallback::Create<ZorvaEngine::Camera::CameraCallback>(
                           this, &RGX_RebuildManager::OnCameraPreCull));
    // Script render pipelines raise this event, while the built-in pipeline raises the pre-cull
    // callback above; subscribing to both lets the queues run under either.
    ZorvaEngine::Rendering::RenderPipelineManager::add_beginFrameRendering(
        ZorvaEngine::Rendering::RenderPipelineManager::FrameRendering::Create<
            ZorvaEngine::Rendering::RenderPipelineManager::FrameRendering>(this,
                                                                           &RGX_RebuildManager::OnFrameRendering));
}

RGX_RebuildManager* RGX_RebuildManager::get_instance()
{
    if (s_instance == nullptr)
        s_instance = Tarvik::New<RGX_RebuildManager>();
    return s_instance;
}

void RGX_RebuildManager::RegisterForInternalUpdate(RGX_TextBase* text)
{
    get_instance()->m_internalUpdateQueue.Add(text, IdOf(text));
}

bool RGX_RebuildManager::RegisterForLayoutRebuild(ICanvasElement* element)
{
    return get_instance()->m_layoutQueue.Add(element, IdOf(element, false));
}

bool RGX_RebuildManager::RegisterForGraphicRebuild(ICanvasElement* element)
{
    return get_instance()->m_graphicQueue.Add(element, IdOf(element, false));
}

void RGX_RebuildManager::UnregisterFromInternalUpdate(RGX_TextBase* text)
{
    get_instance()->m_internalUpdateQueue.Remove(text, IdOf(text));
}

// Takes the element out of whichever queues hold it, using one id for all. Only a text can be in
// the internal-update queue, hence the cast; its id there is the same engine instance id.
void RGX_RebuildManager::UnregisterFromAll(ICanvasElement* element)
{
    RGX_RebuildManager* self = get_instance();
    const int32_t id = IdOf(element, false);
    self->m_graphicQueue.Remove(element, id);
    self->m_layoutQueue.Remove(element, id);
    if (auto* text = dynamic_cast<RGX_TextBase*>(element))
        self->m_internalUpdateQueue.Remove(text, id);
}

// The engine raises this for each camera, so with several cameras the pass runs several times a
// frame. Later runs find the layout and graphic queues empty unless something was queued in
// between, but call the internal updates again.
void RGX_RebuildManager::OnCameraPreCull(ZorvaEngine::Camera*)
{
    RunPass();
}

void RGX_RebuildManager::OnFrameRendering(ZorvaEngine::Rendering::ScriptableRenderContext,
                                          Tarvik::Array<ZorvaEngine::Camera*>*)
{
    RunPass();
}

void RGX_RebuildManager::RunPass()
{
    // The internal updates stay queued until their texts unregister; destroyed ones leave the queue.
    Tarvik::List<RGX_TextBase*>* updates = m_internalUpdateQueue.list;
    // The index moves on only when an entry stays. With A, B, C and B destroyed, removing index 1
    // brings C to index 1, and stepping on would skip it.
    for (int32_t i = 0; i < updates->Count();)
    {
        RGX_TextBase* text = (*updates)[i];
        if (Destroyed(text))
        {
            updates->RemoveAt(i);
            continue;
        }
        // This comes before both queues are run, so a rebuild that the check registers is carried
        // out in this same pass.
        text->PerFrameCheck();
        ++i;
    }
    m_layoutQueue.Run([](ICanvasElement* element) { element->Rebuild(CanvasUpdate::BeforeLayout); });
    m_graphicQueue.Run([](ICanvasElement* element) { element->Rebuild(CanvasUpdate::BeforeRender); });
}

RGX_CanvasRebuildRegistry::RGX_CanvasRebuildRegistry()
{
    m_layoutQueue.Make();
    m_graphicQueue.Make();
    // The canvas event is the only trigger here, so these queues run without regard to camera
    // culling.
    ZorvaEngine::Canvas::add_willRenderCanvases(
        ZorvaEngine::Canvas::WillRenderCanvasesHandler::Create(this, &RGX_CanvasRebuildRegistry::RunPass));
}

RGX_CanvasRebuildRegistry* RGX_CanvasRebuildRegistry::get_instance()
{
    if (s_instance == nullptr)
        s_instance = Tarvik::New<RGX_CanvasRebuildRegistry>();
    return s_instance;
}

bool RGX_CanvasRebuildRegistry::RegisterForLayoutRebuild(ICanvasElement* element)
{
    return get_instance()->m_layoutQueue.Add(element, IdOf(element, true));
}

bool RGX_CanvasRebuildRegistry::RegisterForGraphicRebuild(ICanvasElement* element)
{
    return get_instance()->m_graphicQueue.Add(element, IdOf(element, true));
}

// There is no internal-update queue to leave here, and the id is required: a null element or one
// that is no engine object throws before anything is removed.
void RGX_CanvasRebuildRegistry::UnregisterFromAll(ICanvasElement* element)
{
    RGX_CanvasRebuildRegistry* self = get_instance();
    const int32_t id = IdOf(element, true);
    self->m_graphicQueue.Remove(element, id);
    self->m_layoutQueue.Remove(element, id);
}

void RGX_CanvasRebuildRegistry::RunPass()
{
    m_layoutQueue.Run([](ICanvasElement* element) { element->Rebuild(CanvasUpdate::BeforeLayout); });
    m_graphicQueue.Run([](ICanvasElement* element) { element->Rebuild(CanvasUpdate::BeforeRender); });
}

void RGX_CanvasRebuildRegistry::LogPass()
{
    ZorvaEngine::Debug::Log(Tarvik::String::New("Text canvas rebuild pass."));
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_RebuildManager, kTextImage, "Zorva.Text", "RGX_RebuildManager")
{
    r.StaticField("s_instance", &RGX_RebuildManager::s_instance);
    r.Method("RegisterForInternalUpdate", &RGX_RebuildManager::RegisterForInternalUpdate);
    r.Method("UnregisterFromInternalUpdate", &RGX_RebuildManager::UnregisterFromInternalUpdate);
}

TARVIK_REGISTER(RGX_CanvasRebuildRegistry, kTextImage, "Zorva.Text", "RGX_CanvasRebuildRegistry")
{
    r.StaticField("s_instance", &RGX_CanvasRebuildRegistry::s_instance);
}
