#pragma once
// Libraries of our layer. newLibraryWithSource:options:error: compiles nothing: it reads the text for the
// functions it declares (`vertex`, `fragment` and `kernel` functions, with a `[[patch(kind, n)]]` attribute on
// post-tessellation vertex functions), their stage inputs (`[[attribute(n)]]` members of the `[[stage_in]]`
// structure) and their buffer, texture and sampler arguments, and keeps the compile options. A text that
// contains `#error` fails with an error object, as a compiler error would.
//
// The buffer arguments carry the size of what they point at where the text says it (a reference to a scalar,
// vector, matrix or structure of the text); a pointer argument reaches to the end of its buffer. The draw and
// dispatch digests and the hazard check read exactly these ranges.

#include "Metal/MTLDevice.h"
#include "Metal/MTLProperty.h"
#include "Metal/MTLTypes.h"

#include <string>
#include <vector>

class MTLCompileOptions;

struct MTLStageInputDeclaration
{
    std::string name;
    NSUInteger attributeIndex = 0;
    MTLDataType type = MTLDataTypeNone;
    // Read per control point (a member of a patch_control_point<T> input), not per patch.
    bool controlPoint = false;
};

// What a function answers for one of its stage-input attributes (vertexAttributes, stageInputAttributes).
class MTLAttribute
{
public:
    MTLAttribute(const MTLStageInputDeclaration& input, bool patchFunction)
        : m_Input(input), m_PatchFunction(patchFunction)
    {
    }
    const std::string& name() const { return m_Input.name; }
    NSUInteger attributeIndex() const { return m_Input.attributeIndex; }
    MTLDataType attributeType() const { return m_Input.type; }
    bool isActive() const { return true; }
    bool isPatchData() const { return m_PatchFunction && !m_Input.controlPoint; }
    bool isPatchControlPointData() const { return m_PatchFunction && m_Input.controlPoint; }

private:
    MTLStageInputDeclaration m_Input;
    bool m_PatchFunction;
};
typedef MTLAttribute MTLVertexAttribute;

struct MTLArgumentDeclaration
{
    enum Kind
    {
        kBuffer,
        kTexture,
        kSampler,
    };
    Kind kind = kBuffer;
    NSUInteger index = 0;
    std::string name;
    std::string typeName;
    // Buffers in the device address space and textures with write access.
    bool writable = false;
    // Bytes the argument reads from its offset; 0 for a pointer (to the end of the buffer).
    NSUInteger dataSize = 0;
};

struct MTLFunctionDeclaration
{
    std::string name;
    MTLFunctionType functionType = MTLFunctionTypeVertex;
    MTLPatchType patchType = MTLPatchTypeNone;
    NSUInteger patchControlPointCount = 0;
    bool hasStageInput = false;
    std::vector<MTLStageInputDeclaration> stageInputs;
    std::vector<MTLArgumentDeclaration> arguments;
};

// Reads the declarations of a library text; false with the reason for a text that does not compile.
bool MTLParseLibrarySource(const std::string& source, std::vector<MTLFunctionDeclaration>& functions,
                           std::string& error);

class MTLFunction final : public NSObject
{
public:
    static const ObjCClass& Class();
    MTLDevice* device() const { return m_Device.get(); }
    const std::string& name() const { return m_Declaration.name; }
    MTLFunctionType functionType() const { return m_Declaration.functionType; }
    // The vertex inputs of a vertex function that is not post-tessellation; empty otherwise.
    std::vector<MTLVertexAttribute> vertexAttributes() const;
    // The stage inputs of a post-tessellation vertex function or a kernel; empty otherwise.
    std::vector<MTLAttribute> stageInputAttributes() const;
    MTLPatchType patchType() const { return m_Declaration.patchType; }
    // The control points of the function's patches; 0 when it declares none.
    NSInteger patchControlPointCount() const { return NSInteger(m_Declaration.patchControlPointCount); }
    MTL_LABEL_PROPERTY

public:
    // The layer's own: what the text declares.
    const MTLFunctionDeclaration& Declaration() const { return m_Declaration; }
    const MTLArgumentDeclaration* FindArgument(MTLArgumentDeclaration::Kind kind, NSUInteger index) const;

private:
    friend class MTLLibrary;
    MTLFunction(MTLDevice* device, MTLFunctionDeclaration declaration);
    StrongRef<MTLDevice> m_Device;
    MTLFunctionDeclaration m_Declaration;
};

class MTLLibrary final : public NSObject
{
public:
    static const ObjCClass& Class();
    MTLDevice* device() const { return m_Device.get(); }
    // One reference, or nil when the library has no function of that name.
    MTLFunction* newFunctionWithName(const std::string& name);
    std::vector<std::string> functionNames() const;
    MTL_LABEL_PROPERTY

public:
    // The layer's own: the options the library was made with.
    bool FastMathEnabled() const { return m_FastMath; }
    MTLLanguageVersion LanguageVersion() const { return m_LanguageVersion; }

private:
    friend class MTLDevice;
    MTLLibrary(MTLDevice* device, std::vector<MTLFunctionDeclaration> functions, const MTLCompileOptions* options);
    StrongRef<MTLDevice> m_Device;
    std::vector<MTLFunctionDeclaration> m_Functions;
    bool m_FastMath = true;
    MTLLanguageVersion m_LanguageVersion = MTLLanguageVersion1_0;
};
