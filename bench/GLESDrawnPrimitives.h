#pragma once
// The primitives the driver drew between Begin and End, as the driver itself counts them (a primitives-generated
// query, OpenGL ES 3.2, which Mesa gives): what a side of a draw benchmark drew, whatever its own statistics say.
// Called on the thread whose context draws; the functions are looked up by name, as the back end looks up its own.

#include <EGL/egl.h>
#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl32.h>

#include <cstdint>

class DrawnPrimitives
{
public:
    DrawnPrimitives()
        : m_Gen(Look<PFNGLGENQUERIESPROC>("glGenQueries")), m_Delete(Look<PFNGLDELETEQUERIESPROC>("glDeleteQueries")),
          m_Begin(Look<PFNGLBEGINQUERYPROC>("glBeginQuery")), m_End(Look<PFNGLENDQUERYPROC>("glEndQuery")),
          m_Result(Look<PFNGLGETQUERYOBJECTUIVPROC>("glGetQueryObjectuiv")),
          m_Error(Look<PFNGLGETERRORPROC>("glGetError"))
    {
    }
    ~DrawnPrimitives()
    {
        if (m_Name != 0)
            m_Delete(1, &m_Name);
    }
    DrawnPrimitives(const DrawnPrimitives&) = delete;
    DrawnPrimitives& operator=(const DrawnPrimitives&) = delete;

    // False when the context cannot count them (the side then has nothing to show for its draws).
    bool Begin()
    {
        if (m_Gen == nullptr || m_Begin == nullptr || m_End == nullptr || m_Result == nullptr || m_Error == nullptr)
            return false;
        while (m_Error() != GL_NO_ERROR)
        {
        }
        if (m_Name == 0)
            m_Gen(1, &m_Name);
        m_Begin(GL_PRIMITIVES_GENERATED, m_Name);
        return m_Error() == GL_NO_ERROR;
    }
    // The primitives drawn since Begin; waits for the driver to finish them.
    uint64_t End()
    {
        m_End(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        m_Result(m_Name, GL_QUERY_RESULT, &primitives);
        return primitives;
    }

private:
    template <class Function> static Function Look(const char* name)
    {
        return reinterpret_cast<Function>(eglGetProcAddress(name));
    }
    PFNGLGENQUERIESPROC m_Gen;
    PFNGLDELETEQUERIESPROC m_Delete;
    PFNGLBEGINQUERYPROC m_Begin;
    PFNGLENDQUERYPROC m_End;
    PFNGLGETQUERYOBJECTUIVPROC m_Result;
    PFNGLGETERRORPROC m_Error;
    GLuint m_Name = 0;
};
