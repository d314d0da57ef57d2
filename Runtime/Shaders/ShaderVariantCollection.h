#pragma once
// An asset listing shaders with the keyword combinations and pass types a game uses. Warming it up draws one
// degenerate triangle with every listed variant, so that the programs and their device state exist before the
// first frame that needs them. The graphics settings warm up their preloaded collections before the first
// scene loads.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <cstdint>
#include <map>
#include <vector>

class DynamicVBO;
class Shader;
class ShaderPass;
class ShaderPassContext;

class ShaderVariantCollection : public NamedObject
{
    ZORVA_DECLARE_OBJECT(ShaderVariantCollection, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    struct VariantInfo
    {
        // Names separated by spaces, read in each shader's own keyword space.
        core::string keywords;
        // Built after load; never stored.
        ShaderKeywordSet keywordSet;
        // A pass type (0 "ALWAYS" to 14 "SRPDEFAULTUNLIT"); others draw nothing.
        int32_t passType = 0;

        static const char* GetTypeString() { return "VariantInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    // Stored as a "set"; kept in stored order.
    struct VariantList : std::vector<VariantInfo>
    {
    };
    struct ShaderInfo
    {
        VariantList variants;

        static const char* GetTypeString() { return "ShaderInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct ShaderOrder
    {
        bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
        {
            return a.GetInstanceID() < b.GetInstanceID();
        }
    };
    typedef std::map<PPtr<Shader>, ShaderInfo, ShaderOrder> ShaderMap;

    // What the walk calls for each pass a variant names: shader, sub-shader index, pass, the prepared
    // triangle, the caller's data and the context holding the variant's keywords.
    typedef bool (*WarmUpCallback)(Shader& shader, int32_t subShader, ShaderPass& pass, DynamicVBO* vbo,
                                   void* userData, ShaderPassContext& context);

    ShaderVariantCollection(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Every variant's keyword set from its keyword string, in its shader's keyword space.
    void PostLoad();

    // Draws every listed variant once; without force only the first call does.
    void WarmUp(bool force);
    void WarmUpVariants(WarmUpCallback callback, DynamicVBO* vbo, void* userData);
    static bool WarmUpOneVariant(Shader& shader, int32_t subShader, ShaderPass& pass, DynamicVBO* vbo, void* userData,
                                 ShaderPassContext& context);

    bool IsWarmedUp() const { return m_WarmedUp; }
    ShaderMap& GetShaders() { return m_Shaders; }
    const ShaderMap& GetShaders() const { return m_Shaders; }
    // Adds a variant of the shader (its keyword set is built at once when the shader is live).
    void AddVariant(Shader& shader, const char* keywords, int32_t passType);

private:
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};

// One triangle of zeroed 60-byte vertices (position, normal, tangent, colour, two texture coordinates) released
// into the device's dynamic vertex buffer; null on the null device or when the chunk is refused.
DynamicVBO* PrepareWarmUpTriangle();
