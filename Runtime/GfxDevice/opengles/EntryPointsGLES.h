/*
 * Builds a struct of typed GL function pointers from one macro list, so that the name and the
 * pointer type of an entry point are written once. Expanding the list declares a member per entry,
 * null until something fills it in, and the slot count follows from the size of the struct. The
 * array of names declared at the end has the same length and order, which lets a loader pair name
 * i with slot i. The position of an entry in the list is therefore part of the contract between
 * the struct and the names.
 */
#pragma once
// The table of GL entry points that every GL call of the OpenGL ES back end goes through. A slot holds
// whichever variant of the function was found (core, OES, EXT, ...); callers call it with the core
// signature, which the variants share. A null slot means the driver lacks the function.
//
// The GL headers are included without prototypes: code of the back end cannot call GL behind the
// table's back.

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl32.h>
// The extension header needs the core header first.
#include <GLES2/gl2ext.h>

#include <cstddef>

// Desktop functions that the OpenGL ES headers do not declare.
typedef void(GL_APIENTRYP ZorvaPFNGLTEXIMAGE2DMULTISAMPLEPROC)(GLenum target, GLsizei samples, GLenum internalformat,
                                                               GLsizei width, GLsizei height,
                                                               GLboolean fixedsamplelocations);
// Takes the texture name itself where glGetTexParameteriv takes a target, so a texture can be
// queried without binding it and without disturbing the recorded unit bindings. It is a desktop
// direct state access function, so callers need to test the slot for null.
typedef void(GL_APIENTRYP ZorvaPFNGLGETTEXTUREPARAMETERIVPROC)(GLuint texture, GLenum pname, GLint* params);
// The counterpart for values that belong to one mip level, such as its width or height, hence the
// extra level argument.
typedef void(GL_APIENTRYP ZorvaPFNGLGETTEXTURELEVELPARAMETERIVPROC)(GLuint texture, GLint level, GLenum pname,
                                                                    GLint* params);
// Selects a single colour buffer by enum. OpenGL ES has just glDrawBuffers, which takes an array,
// so the two need separate slots and pointer types.
typedef void(GL_APIENTRYP ZorvaPFNGLDRAWBUFFERPROC)(GLenum buf);
// The desktop function takes a double, while glClearDepthf of OpenGL ES takes a float. They cannot
// share a slot, because calling a function through a pointer with other parameter types is
// undefined behaviour.
typedef void(GL_APIENTRYP ZorvaPFNGLCLEARDEPTHPROC)(double depth);

// Every slot in table order: GLES_ENTRY_POINT(name, pointer type).
#define GLES_ENTRY_POINTS(GLES_ENTRY_POINT)                                                                            \
    GLES_ENTRY_POINT(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)                                                \
    GLES_ENTRY_POINT(glBlendEquation, PFNGLBLENDEQUATIONPROC)                                                          \
    GLES_ENTRY_POINT(glBlendEquationi, PFNGLBLENDEQUATIONIPROC)                                                        \
    GLES_ENTRY_POINT(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC)                                          \
    GLES_ENTRY_POINT(glBlendEquationSeparatei, PFNGLBLENDEQUATIONSEPARATEIPROC)                                        \
    GLES_ENTRY_POINT(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)                                                  \
    GLES_ENTRY_POINT(glBlendFuncSeparatei, PFNGLBLENDFUNCSEPARATEIPROC)                                                \
    GLES_ENTRY_POINT(glColorMask, PFNGLCOLORMASKPROC)                                                                  \
    GLES_ENTRY_POINT(glColorMaski, PFNGLCOLORMASKIPROC)                                                                \
    GLES_ENTRY_POINT(glDepthFunc, PFNGLDEPTHFUNCPROC)                                                                  \
    GLES_ENTRY_POINT(glDepthMask, PFNGLDEPTHMASKPROC)                                                                  \
    GLES_ENTRY_POINT(glFinish, PFNGLFINISHPROC)                                                                        \
    GLES_ENTRY_POINT(glFlush, PFNGLFLUSHPROC)                                                                          \
    GLES_ENTRY_POINT(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)                                      \
    GLES_ENTRY_POINT(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)                                            \
    GLES_ENTRY_POINT(glFramebufferTexture3D, PFNGLFRAMEBUFFERTEXTURE3DOESPROC)                                         \
    GLES_ENTRY_POINT(glFramebufferTextureLayer, PFNGLFRAMEBUFFERTEXTURELAYERPROC)                                      \
    GLES_ENTRY_POINT(glFramebufferTexture, PFNGLFRAMEBUFFERTEXTUREPROC)                                                \
    GLES_ENTRY_POINT(glFramebufferTextureMultiviewOVR, PFNGLFRAMEBUFFERTEXTUREMULTIVIEWOVRPROC)                        \
    GLES_ENTRY_POINT(glFramebufferTextureMultisampleMultiviewOVR, PFNGLFRAMEBUFFERTEXTUREMULTISAMPLEMULTIVIEWOVRPROC)  \
    GLES_ENTRY_POINT(glFrontFace, PFNGLFRONTFACEPROC)                                                                  \
    GLES_ENTRY_POINT(glGetActiveAttrib, PFNGLGETACTIVEATTRIBPROC)                                                      \
    GLES_ENTRY_POINT(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC)                                                    \
    GLES_ENTRY_POINT(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC)                                                  \
    GLES_ENTRY_POINT(glGetError, PFNGLGETERRORPROC)                                                                    \
    GLES_ENTRY_POINT(glGetIntegerv, PFNGLGETINTEGERVPROC)                                                              \
    GLES_ENTRY_POINT(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                                                            \
    GLES_ENTRY_POINT(glGetTexParameteriv, PFNGLGETTEXPARAMETERIVPROC)                                                  \
    GLES_ENTRY_POINT(glGetTexLevelParameterfv, PFNGLGETTEXLEVELPARAMETERFVPROC)                                        \
    GLES_ENTRY_POINT(glGetTexLevelParameteriv, PFNGLGETTEXLEVELPARAMETERIVPROC)                                        \
    GLES_ENTRY_POINT(glGetUniformiv, PFNGLGETUNIFORMIVPROC)                                                            \
    GLES_ENTRY_POINT(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                                                \
    GLES_ENTRY_POINT(glGetVertexAttribiv, PFNGLGETVERTEXATTRIBIVPROC)                                                  \
    GLES_ENTRY_POINT(glPolygonOffset, PFNGLPOLYGONOFFSETPROC)                                                          \
    GLES_ENTRY_POINT(glReadPixels, PFNGLREADPIXELSPROC)                                                                \
    GLES_ENTRY_POINT(glScissor, PFNGLSCISSORPROC)                                                                      \
    GLES_ENTRY_POINT(glUniform1fv, PFNGLUNIFORM1FVPROC)                                                                \
    GLES_ENTRY_POINT(glUniform1i, PFNGLUNIFORM1IPROC)                                                                  \
    GLES_ENTRY_POINT(glUniform1iv, PFNGLUNIFORM1IVPROC)                                                                \
    GLES_ENTRY_POINT(glUniform1uiv, PFNGLUNIFORM1UIVPROC)                                                              \
    GLES_ENTRY_POINT(glUniform2fv, PFNGLUNIFORM2FVPROC)                                                                \
    GLES_ENTRY_POINT(glUniform2iv, PFNGLUNIFORM2IVPROC)                                                                \
    GLES_ENTRY_POINT(glUniform2uiv, PFNGLUNIFORM2UIVPROC)                                                              \
    GLES_ENTRY_POINT(glUniform3fv, PFNGLUNIFORM3FVPROC)                                                                \
    GLES_ENTRY_POINT(glUniform3iv, PFNGLUNIFORM3IVPROC)                                                                \
    GLES_ENTRY_POINT(glUniform3uiv, PFNGLUNIFORM3UIVPROC)                                                              \
    GLES_ENTRY_POINT(glUniform4fv, PFNGLUNIFORM4FVPROC)                                                                \
    GLES_ENTRY_POINT(glUniform4iv, PFNGLUNIFORM4IVPROC)                                                                \
    GLES_ENTRY_POINT(glUniform4uiv, PFNGLUNIFORM4UIVPROC)                                                              \
    GLES_ENTRY_POINT(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)                                                    \
    GLES_ENTRY_POINT(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                                                    \
    GLES_ENTRY_POINT(glViewport, PFNGLVIEWPORTPROC)                                                                    \
    GLES_ENTRY_POINT(glTexImage2D, PFNGLTEXIMAGE2DPROC)                                                                \
    GLES_ENTRY_POINT(glTexImage2DMultisample, ZorvaPFNGLTEXIMAGE2DMULTISAMPLEPROC)                                     \
    GLES_ENTRY_POINT(glTexParameteri, PFNGLTEXPARAMETERIPROC)                                                          \
    GLES_ENTRY_POINT(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC)                                            \
    GLES_ENTRY_POINT(glCopyTexImage2D, PFNGLCOPYTEXIMAGE2DPROC)                                                        \
    GLES_ENTRY_POINT(glCopyTexSubImage2D, PFNGLCOPYTEXSUBIMAGE2DPROC)                                                  \
    GLES_ENTRY_POINT(glReadBuffer, PFNGLREADBUFFERPROC)                                                                \
    GLES_ENTRY_POINT(glTransformFeedbackVaryings, PFNGLTRANSFORMFEEDBACKVARYINGSPROC)                                  \
    GLES_ENTRY_POINT(glGetActiveUniformsiv, PFNGLGETACTIVEUNIFORMSIVPROC)                                              \
    GLES_ENTRY_POINT(glGetUniformBlockIndex, PFNGLGETUNIFORMBLOCKINDEXPROC)                                            \
    GLES_ENTRY_POINT(glGetUniformIndices, PFNGLGETUNIFORMINDICESPROC)                                                  \
    GLES_ENTRY_POINT(glGetActiveUniformBlockiv, PFNGLGETACTIVEUNIFORMBLOCKIVPROC)                                      \
    GLES_ENTRY_POINT(glGetActiveUniformBlockName, PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC)                                  \
    GLES_ENTRY_POINT(glUniformBlockBinding, PFNGLUNIFORMBLOCKBINDINGPROC)                                              \
    GLES_ENTRY_POINT(glGetProgramBinary, PFNGLGETPROGRAMBINARYPROC)                                                    \
    GLES_ENTRY_POINT(glProgramBinary, PFNGLPROGRAMBINARYPROC)                                                          \
    GLES_ENTRY_POINT(glProgramParameteri, PFNGLPROGRAMPARAMETERIPROC)                                                  \
    GLES_ENTRY_POINT(glInvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC)                                          \
    GLES_ENTRY_POINT(glMemoryBarrier, PFNGLMEMORYBARRIERPROC)                                                          \
    GLES_ENTRY_POINT(glBindImageTexture, PFNGLBINDIMAGETEXTUREPROC)                                                    \
    GLES_ENTRY_POINT(glTextureView, PFNGLTEXTUREVIEWOESPROC)                                                           \
    GLES_ENTRY_POINT(glGetProgramInterfaceiv, PFNGLGETPROGRAMINTERFACEIVPROC)                                          \
    GLES_ENTRY_POINT(glGetProgramResourceName, PFNGLGETPROGRAMRESOURCENAMEPROC)                                        \
    GLES_ENTRY_POINT(glGetProgramResourceiv, PFNGLGETPROGRAMRESOURCEIVPROC)                                            \
    GLES_ENTRY_POINT(glProgramUniform1fv, PFNGLPROGRAMUNIFORM1FVPROC)                                                  \
    GLES_ENTRY_POINT(glProgramUniform1iv, PFNGLPROGRAMUNIFORM1IVPROC)                                                  \
    GLES_ENTRY_POINT(glProgramUniform2fv, PFNGLPROGRAMUNIFORM2FVPROC)                                                  \
    GLES_ENTRY_POINT(glProgramUniform2iv, PFNGLPROGRAMUNIFORM2IVPROC)                                                  \
    GLES_ENTRY_POINT(glProgramUniform3fv, PFNGLPROGRAMUNIFORM3FVPROC)                                                  \
    GLES_ENTRY_POINT(glProgramUniform3iv, PFNGLPROGRAMUNIFORM3IVPROC)                                                  \
    GLES_ENTRY_POINT(glProgramUniform4fv, PFNGLPROGRAMUNIFORM4FVPROC)                                                  \
    GLES_ENTRY_POINT(glProgramUniform4iv, PFNGLPROGRAMUNIFORM4IVPROC)                                                  \
    GLES_ENTRY_POINT(glProgramUniformMatrix2fv, PFNGLPROGRAMUNIFORMMATRIX2FVPROC)                                      \
    GLES_ENTRY_POINT(glProgramUniformMatrix3fv, PFNGLPROGRAMUNIFORMMATRIX3FVPROC)                                      \
    GLES_ENTRY_POINT(glProgramUniformMatrix4fv, PFNGLPROGRAMUNIFORMMATRIX4FVPROC)                                      \
    GLES_ENTRY_POINT(glProgramUniformMatrix2x3fv, PFNGLPROGRAMUNIFORMMATRIX2X3FVPROC)                                  \
    GLES_ENTRY_POINT(glProgramUniformMatrix3x2fv, PFNGLPROGRAMUNIFORMMATRIX3X2FVPROC)                                  \
    GLES_ENTRY_POINT(glProgramUniformMatrix2x4fv, PFNGLPROGRAMUNIFORMMATRIX2X4FVPROC)                                  \
    GLES_ENTRY_POINT(glProgramUniformMatrix4x2fv, PFNGLPROGRAMUNIFORMMATRIX4X2FVPROC)                                  \
    GLES_ENTRY_POINT(glProgramUniformMatrix3x4fv, PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC)                                  \
    GLES_ENTRY_POINT(glProgramUniformMatrix4x3fv, PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC)                                  \
    GLES_ENTRY_POINT(glProgramUniform1uiv, PFNGLPROGRAMUNIFORM1UIVPROC)                                                \
    GLES_ENTRY_POINT(glProgramUniform2uiv, PFNGLPROGRAMUNIFORM2UIVPROC)                                                \
    GLES_ENTRY_POINT(glProgramUniform3uiv, PFNGLPROGRAMUNIFORM3UIVPROC)                                                \
    GLES_ENTRY_POINT(glProgramUniform4uiv, PFNGLPROGRAMUNIFORM4UIVPROC)                                                \
    GLES_ENTRY_POINT(glFenceSync, PFNGLFENCESYNCPROC)                                                                  \
    GLES_ENTRY_POINT(glClientWaitSync, PFNGLCLIENTWAITSYNCPROC)                                                        \
    GLES_ENTRY_POINT(glDeleteSync, PFNGLDELETESYNCPROC)                                                                \
    GLES_ENTRY_POINT(glGetShaderPrecisionFormat, PFNGLGETSHADERPRECISIONFORMATPROC)                                    \
    GLES_ENTRY_POINT(glFramebufferTexture2DMultisampleEXT, PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC)                \
    GLES_ENTRY_POINT(glResolveMultisampleFramebufferAPPLE, PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC)                \
    GLES_ENTRY_POINT(glBlendBarrier, PFNGLBLENDBARRIERPROC)                                                            \
    GLES_ENTRY_POINT(glObjectLabel, PFNGLOBJECTLABELPROC)                                                              \
    GLES_ENTRY_POINT(glGetObjectLabel, PFNGLGETOBJECTLABELPROC)                                                        \
    GLES_ENTRY_POINT(glPushDebugGroup, PFNGLPUSHDEBUGGROUPPROC)                                                        \
    GLES_ENTRY_POINT(glPopDebugGroup, PFNGLPOPDEBUGGROUPPROC)                                                          \
    GLES_ENTRY_POINT(glLabelObjectEXT, PFNGLLABELOBJECTEXTPROC)                                                        \
    GLES_ENTRY_POINT(glGetObjectLabelEXT, PFNGLGETOBJECTLABELEXTPROC)                                                  \
    GLES_ENTRY_POINT(glPushGroupMarkerEXT, PFNGLPUSHGROUPMARKEREXTPROC)                                                \
    GLES_ENTRY_POINT(glPopGroupMarkerEXT, PFNGLPOPGROUPMARKEREXTPROC)                                                  \
    GLES_ENTRY_POINT(glDebugMessageControl, PFNGLDEBUGMESSAGECONTROLPROC)                                              \
    GLES_ENTRY_POINT(glDebugMessageCallback, PFNGLDEBUGMESSAGECALLBACKPROC)                                            \
    GLES_ENTRY_POINT(glDebugMessageInsert, PFNGLDEBUGMESSAGEINSERTPROC)                                                \
    GLES_ENTRY_POINT(glCopyImageSubData, PFNGLCOPYIMAGESUBDATAPROC)                                                    \
    GLES_ENTRY_POINT(glTexStorage3DMultisample, PFNGLTEXSTORAGE3DMULTISAMPLEPROC)                                      \
    GLES_ENTRY_POINT(glGetTextureParameteriv, ZorvaPFNGLGETTEXTUREPARAMETERIVPROC)                                     \
    GLES_ENTRY_POINT(glGetTextureLevelParameteriv, ZorvaPFNGLGETTEXTURELEVELPARAMETERIVPROC)                           \
    GLES_ENTRY_POINT(glEGLImageTargetTexture2DOES, PFNGLEGLIMAGETARGETTEXTURE2DOESPROC)                                \
    GLES_ENTRY_POINT(glDrawArrays, PFNGLDRAWARRAYSPROC)                                                                \
    GLES_ENTRY_POINT(glDrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC)                                              \
    GLES_ENTRY_POINT(glDrawArraysIndirect, PFNGLDRAWARRAYSINDIRECTPROC)                                                \
    GLES_ENTRY_POINT(glDrawElementsIndirect, PFNGLDRAWELEMENTSINDIRECTPROC)                                            \
    GLES_ENTRY_POINT(glDrawElements, PFNGLDRAWELEMENTSPROC)                                                            \
    GLES_ENTRY_POINT(glDrawElementsBaseVertex, PFNGLDRAWELEMENTSBASEVERTEXPROC)                                        \
    GLES_ENTRY_POINT(glDrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC)                                          \
    GLES_ENTRY_POINT(glDrawElementsInstancedBaseVertex, PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC)                      \
    GLES_ENTRY_POINT(glClear, PFNGLCLEARPROC)                                                                          \
    GLES_ENTRY_POINT(glClearColor, PFNGLCLEARCOLORPROC)                                                                \
    GLES_ENTRY_POINT(glClearDepthf, PFNGLCLEARDEPTHFPROC)                                                              \
    GLES_ENTRY_POINT(glClearStencil, PFNGLCLEARSTENCILPROC)                                                            \
    GLES_ENTRY_POINT(glDispatchCompute, PFNGLDISPATCHCOMPUTEPROC)                                                      \
    GLES_ENTRY_POINT(glDispatchComputeIndirect, PFNGLDISPATCHCOMPUTEINDIRECTPROC)                                      \
    GLES_ENTRY_POINT(glCreateShader, PFNGLCREATESHADERPROC)                                                            \
    GLES_ENTRY_POINT(glShaderSource, PFNGLSHADERSOURCEPROC)                                                            \
    GLES_ENTRY_POINT(glCompileShader, PFNGLCOMPILESHADERPROC)                                                          \
    GLES_ENTRY_POINT(glDeleteShader, PFNGLDELETESHADERPROC)                                                            \
    GLES_ENTRY_POINT(glGetShaderiv, PFNGLGETSHADERIVPROC)                                                              \
    GLES_ENTRY_POINT(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                                                    \
    GLES_ENTRY_POINT(glGetShaderSource, PFNGLGETSHADERSOURCEPROC)                                                      \
    GLES_ENTRY_POINT(glCreateProgram, PFNGLCREATEPROGRAMPROC)                                                          \
    GLES_ENTRY_POINT(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                                                          \
    GLES_ENTRY_POINT(glDetachShader, PFNGLDETACHSHADERPROC)                                                            \
    GLES_ENTRY_POINT(glUseProgram, PFNGLUSEPROGRAMPROC)                                                                \
    GLES_ENTRY_POINT(glLinkProgram, PFNGLLINKPROGRAMPROC)                                                              \
    GLES_ENTRY_POINT(glAttachShader, PFNGLATTACHSHADERPROC)                                                            \
    GLES_ENTRY_POINT(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)                                                  \
    GLES_ENTRY_POINT(glValidateProgram, PFNGLVALIDATEPROGRAMPROC)                                                      \
    GLES_ENTRY_POINT(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                                                      \
    GLES_ENTRY_POINT(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)                                                \
    GLES_ENTRY_POINT(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                                                      \
    GLES_ENTRY_POINT(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                                                      \
    GLES_ENTRY_POINT(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)                                        \
    GLES_ENTRY_POINT(glGetFramebufferAttachmentParameteriv, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC)              \
    GLES_ENTRY_POINT(glDrawBuffer, ZorvaPFNGLDRAWBUFFERPROC)                                                           \
    GLES_ENTRY_POINT(glDrawBuffers, PFNGLDRAWBUFFERSPROC)                                                              \
    GLES_ENTRY_POINT(glClearDepth, ZorvaPFNGLCLEARDEPTHPROC)                                                           \
    GLES_ENTRY_POINT(glTexImage3D, PFNGLTEXIMAGE3DPROC)                                                                \
    GLES_ENTRY_POINT(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                                                          \
    GLES_ENTRY_POINT(glTexSubImage3D, PFNGLTEXSUBIMAGE3DPROC)                                                          \
    GLES_ENTRY_POINT(glTexStorage2D, PFNGLTEXSTORAGE2DPROC)                                                            \
    GLES_ENTRY_POINT(glTexStorage3D, PFNGLTEXSTORAGE3DPROC)                                                            \
    GLES_ENTRY_POINT(glTexStorage2DMultisample, PFNGLTEXSTORAGE2DMULTISAMPLEPROC)                                      \
    GLES_ENTRY_POINT(glTexBuffer, PFNGLTEXBUFFERPROC)                                                                  \
    GLES_ENTRY_POINT(glCompressedTexImage3D, PFNGLCOMPRESSEDTEXIMAGE3DPROC)                                            \
    GLES_ENTRY_POINT(glCompressedTexSubImage2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC)                                      \
    GLES_ENTRY_POINT(glCompressedTexSubImage3D, PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC)                                      \
    GLES_ENTRY_POINT(glTexParameteriv, PFNGLTEXPARAMETERIVPROC)                                                        \
    GLES_ENTRY_POINT(glTexParameterf, PFNGLTEXPARAMETERFPROC)                                                          \
    GLES_ENTRY_POINT(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC)                                                        \
    GLES_ENTRY_POINT(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)                                                    \
    GLES_ENTRY_POINT(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)                                              \
    GLES_ENTRY_POINT(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)                                                    \
    GLES_ENTRY_POINT(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)                                              \
    GLES_ENTRY_POINT(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC)                        \
    GLES_ENTRY_POINT(glGetRenderbufferParameteriv, PFNGLGETRENDERBUFFERPARAMETERIVPROC)                                \
    GLES_ENTRY_POINT(glGenBuffers, PFNGLGENBUFFERSPROC)                                                                \
    GLES_ENTRY_POINT(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                                                          \
    GLES_ENTRY_POINT(glBindBuffer, PFNGLBINDBUFFERPROC)                                                                \
    GLES_ENTRY_POINT(glBindBufferRange, PFNGLBINDBUFFERRANGEPROC)                                                      \
    GLES_ENTRY_POINT(glBindBufferBase, PFNGLBINDBUFFERBASEPROC)                                                        \
    GLES_ENTRY_POINT(glBufferData, PFNGLBUFFERDATAPROC)                                                                \
    GLES_ENTRY_POINT(glBufferSubData, PFNGLBUFFERSUBDATAPROC)                                                          \
    GLES_ENTRY_POINT(glMapBufferOES, PFNGLMAPBUFFEROESPROC)                                                            \
    GLES_ENTRY_POINT(glMapBufferRange, PFNGLMAPBUFFERRANGEPROC)                                                        \
    GLES_ENTRY_POINT(glUnmapBuffer, PFNGLUNMAPBUFFERPROC)                                                              \
    GLES_ENTRY_POINT(glFlushMappedBufferRange, PFNGLFLUSHMAPPEDBUFFERRANGEPROC)                                        \
    GLES_ENTRY_POINT(glBufferStorageEXT, PFNGLBUFFERSTORAGEEXTPROC)                                                    \
    GLES_ENTRY_POINT(glGetIntegeri_v, PFNGLGETINTEGERI_VPROC)                                                          \
    GLES_ENTRY_POINT(glCopyBufferSubData, PFNGLCOPYBUFFERSUBDATAPROC)                                                  \
    GLES_ENTRY_POINT(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                                                      \
    GLES_ENTRY_POINT(glIsVertexArray, PFNGLISVERTEXARRAYPROC)                                                          \
    GLES_ENTRY_POINT(glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC)                                                        \
    GLES_ENTRY_POINT(glVertexAttrib4fv, PFNGLVERTEXATTRIB4FVPROC)                                                      \
    GLES_ENTRY_POINT(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)                                              \
    GLES_ENTRY_POINT(glVertexAttribIPointer, PFNGLVERTEXATTRIBIPOINTERPROC)                                            \
    GLES_ENTRY_POINT(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC)                                    \
    GLES_ENTRY_POINT(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)                                      \
    GLES_ENTRY_POINT(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)                                                \
    GLES_ENTRY_POINT(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                                                      \
    GLES_ENTRY_POINT(glBindTransformFeedback, PFNGLBINDTRANSFORMFEEDBACKPROC)                                          \
    GLES_ENTRY_POINT(glDeleteTransformFeedbacks, PFNGLDELETETRANSFORMFEEDBACKSPROC)                                    \
    GLES_ENTRY_POINT(glGenTransformFeedbacks, PFNGLGENTRANSFORMFEEDBACKSPROC)                                          \
    GLES_ENTRY_POINT(glBeginTransformFeedback, PFNGLBEGINTRANSFORMFEEDBACKPROC)                                        \
    GLES_ENTRY_POINT(glEndTransformFeedback, PFNGLENDTRANSFORMFEEDBACKPROC)                                            \
    GLES_ENTRY_POINT(glCullFace, PFNGLCULLFACEPROC)                                                                    \
    GLES_ENTRY_POINT(glPatchParameteri, PFNGLPATCHPARAMETERIPROC)                                                      \
    GLES_ENTRY_POINT(glStencilMask, PFNGLSTENCILMASKPROC)                                                              \
    GLES_ENTRY_POINT(glStencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC)                                              \
    GLES_ENTRY_POINT(glStencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC)                                                  \
    GLES_ENTRY_POINT(glIsEnabled, PFNGLISENABLEDPROC)                                                                  \
    GLES_ENTRY_POINT(glEnable, PFNGLENABLEPROC)                                                                        \
    GLES_ENTRY_POINT(glDisable, PFNGLDISABLEPROC)                                                                      \
    GLES_ENTRY_POINT(glPixelStorei, PFNGLPIXELSTOREIPROC)                                                              \
    GLES_ENTRY_POINT(glPolygonMode, PFNGLPOLYGONMODENVPROC)                                                            \
    GLES_ENTRY_POINT(glBeginQuery, PFNGLBEGINQUERYPROC)                                                                \
    GLES_ENTRY_POINT(glEndQuery, PFNGLENDQUERYPROC)                                                                    \
    GLES_ENTRY_POINT(glGenQueries, PFNGLGENQUERIESPROC)                                                                \
    GLES_ENTRY_POINT(glDeleteQueries, PFNGLDELETEQUERIESPROC)                                                          \
    GLES_ENTRY_POINT(glGetQueryObjectui64v, PFNGLGETQUERYOBJECTUI64VEXTPROC)                                           \
    GLES_ENTRY_POINT(glGenTextures, PFNGLGENTEXTURESPROC)                                                              \
    GLES_ENTRY_POINT(glActiveTexture, PFNGLACTIVETEXTUREPROC)                                                          \
    GLES_ENTRY_POINT(glBindTexture, PFNGLBINDTEXTUREPROC)                                                              \
    GLES_ENTRY_POINT(glDeleteTextures, PFNGLDELETETEXTURESPROC)                                                        \
    GLES_ENTRY_POINT(glTexPageCommitmentARB, PFNGLTEXPAGECOMMITMENTEXTPROC)                                            \
    GLES_ENTRY_POINT(glGenSamplers, PFNGLGENSAMPLERSPROC)                                                              \
    GLES_ENTRY_POINT(glDeleteSamplers, PFNGLDELETESAMPLERSPROC)                                                        \
    GLES_ENTRY_POINT(glBindSampler, PFNGLBINDSAMPLERPROC)                                                              \
    GLES_ENTRY_POINT(glSamplerParameteri, PFNGLSAMPLERPARAMETERIPROC)                                                  \
    GLES_ENTRY_POINT(glGetStringi, PFNGLGETSTRINGIPROC)                                                                \
    GLES_ENTRY_POINT(glGetString, PFNGLGETSTRINGPROC)                                                                  \
    GLES_ENTRY_POINT(glGetInternalformativ, PFNGLGETINTERNALFORMATIVPROC)

// Each member is a plain function pointer, and nothing else may be added here: the slot count is
// computed from the size of the struct, and a member outside the list would have no name in the
// name array. The null defaults make an unfilled slot testable, as when DeviceStateGLES checks
// glBlendFuncSeparatei before it chooses per-target blending. A call through a slot that may be
// null needs such a test first.
struct GLESEntryPoints
{
// Turns GLES_ENTRY_POINT(glFlush, PFNGLFLUSHPROC) into the member "PFNGLFLUSHPROC glFlush =
// nullptr;". The semicolon belongs to this macro because the list puts no separator between its
// entries. The macro is undefined right after use, so it does not leak into the files that include
// this header.
#define GLES_DECLARE_ENTRY_POINT(name, type) type name = nullptr;
    // The list receives the macro by name and applies it to its entries in turn, so members are
    // laid out in list order. A member's type is the second argument and may be that of an
    // extension although the name has no suffix: glPolygonMode is declared with the NV pointer
    // type and glTextureView with the OES one. A new entry at the end of the list needs a
    // backslash on the line before it, or it falls outside the macro.
    GLES_ENTRY_POINTS(GLES_DECLARE_ENTRY_POINT)
#undef GLES_DECLARE_ENTRY_POINT
};

// Relies on function pointers having the size of void*, which holds on the platforms where GL
// functions are looked up at run time as plain addresses. With 8-byte pointers, 1864 bytes give
// 233 slots; with 4-byte pointers, 932 bytes give the same number.
constexpr size_t kGLESEntryPointCount = sizeof(GLESEntryPoints) / sizeof(void*);
// Stops the build when an entry is added or removed without this number being changed, as a
// reminder that the name array has to change in the same place. It checks the count alone:
// swapping two entries, or replacing one by another, passes here and would still pair names with
// the wrong slots. Too many names for the array fail to compile, while too few leave null pointers
// at its end.
static_assert(kGLESEntryPointCount == 233, "the entry-point table has 233 slots");

// The slot names in table order; the name of a slot is also its core function's name.
extern const char* const kGLESEntryPointNames[kGLESEntryPointCount];
