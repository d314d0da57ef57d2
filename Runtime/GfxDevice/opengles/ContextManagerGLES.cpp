/*
 * Keeps a record for each native context and switches between them. MakeCurrent creates a record
 * on first sight of a context, remembers the first one as primary and resets the API's state to
 * the chosen record; the other methods work on the record it left current. After ReleaseAll there
 * is no current record until MakeCurrent runs again.
 */
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

ContextManagerGLES::~ContextManagerGLES()
{
    // The record holds its framebuffer cache by raw pointer, so the map's unique_ptr would free
    // only the record.
    for (auto& entry : m_Records)
        delete entry.second->frameBuffer;
}

ContextRecordGLES* ContextManagerGLES::MakeCurrent(ApiGLES& api, NativeContextGLES context)
{
    if (context == kCurrentNativeContext)
    {
        api.SetCurrentContext(GetCurrentNativeContext());
        // With no primary yet, the call repeats with the real handle, which creates the record and
        // makes it primary.
        if (m_PrimaryRecord == nullptr)
            return MakeCurrent(api, GetCurrentNativeContext());
        m_Current = m_Primary;
        m_CurrentRecord = m_PrimaryRecord;
        api.ResetState(*m_CurrentRecord);
        return m_CurrentRecord;
    }
    if (!api.SetCurrentContext(context))
        return nullptr;
    // The null test covers the time after ReleaseAll, when the record must be looked up again.
    if (context != m_Current || m_CurrentRecord == nullptr)
    {
        auto found = m_Records.find(context);
        if (found == m_Records.end())
        {
            std::unique_ptr<ContextRecordGLES> record(new ContextRecordGLES());
            record->context = context;
            record->api = &api;
            record->defaultFramebuffer = {0, context};
            if (GetGraphicsCaps().gles.hasVertexArrayObjects)
                record->defaultVertexArray = api.GenVertexArray();
            // The cache keeps working with this record after the move into the map, since moving a
            // unique_ptr leaves the object's address unchanged.
            record->frameBuffer = new FrameBufferGLES(api, *record, m_Device);
            found = m_Records.emplace(context, std::move(record)).first;
            if (m_PrimaryRecord == nullptr)
            {
                m_Primary = context;
                m_PrimaryRecord = found->second.get();
            }
        }
        m_Current = context;
        m_CurrentRecord = found->second.get();
    }
    api.ResetState(*m_CurrentRecord);
    return m_CurrentRecord;
}

VertexArrayHandle ContextManagerGLES::GetCurrentVertexArray(ApiGLES& api)
{
    if (m_CurrentRecord == nullptr)
        return {0, kAnyNativeContext};
    // Held by reference, so a regenerated vertex array is stored in the record for later calls.
    VertexArrayHandle& vao = m_CurrentRecord->defaultVertexArray;
    if (GetGraphicsCaps().gles.hasVertexArrayObjects && !api.IsVertexArray(vao.name, vao.context))
        vao = api.GenVertexArray();
    return vao;
}

void ContextManagerGLES::ForgetSurfaceInOtherContexts(const RenderSurfaceGLES& surface)
{
    for (auto& entry : m_Records)
    {
        if (entry.second.get() != m_CurrentRecord)
            entry.second->frameBuffer->ForgetSurface(surface);
    }
}

void ContextManagerGLES::ReleaseAll(ApiGLES& api)
{
    (void)api;
    for (auto& entry : m_Records)
    {
        ContextRecordGLES& record = *entry.second;
        delete record.frameBuffer;
        // Records stay in the map with an empty cache, which keeps m_PrimaryRecord valid.
        record.frameBuffer = new FrameBufferGLES(api, record, m_Device);
        // The lost context took its vertex array object with it.
        if (GetGraphicsCaps().gles.hasVertexArrayObjects)
            record.defaultVertexArray = {0, kNoNativeContext};
    }
    m_Current = kNoNativeContext;
    m_CurrentRecord = nullptr;
}
