// A GI system's albedo or emission: each vertex lands at its lightmap UV in the system atlas (the static set,
// uv1 through zorva_LightmapST, when zorva_MetaVertexControl.x is set, else the realtime set, uv2 through
// zorva_DynamicLightmapST) under the caller's 0..1 orthographic projection. zorva_MetaFragmentControl.x asks
// for albedo (_Color, raised to 1 / the albedo boost and kept below zorva_MaxOutputValue so that no bounce
// grows without end), .y for emission (_EmissionColor, alpha 1).
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD1;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD2;
uniform highp vec4 zorva_LightmapST;
uniform highp vec4 zorva_DynamicLightmapST;
uniform highp vec4 zorva_MetaVertexControl;
void main()
{
    highp vec2 uv = zorva_MetaVertexControl.x > 0.0 ? in_TEXCOORD1 * zorva_LightmapST.xy + zorva_LightmapST.zw
                                                    : in_TEXCOORD2 * zorva_DynamicLightmapST.xy + zorva_DynamicLightmapST.zw;
    gl_Position = zorva_MatrixVP * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _Color;
uniform highp vec4 _EmissionColor;
uniform highp vec4 zorva_MetaFragmentControl;
uniform highp float zorva_OneOverOutputBoost;
uniform highp float zorva_MaxOutputValue;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    if (zorva_MetaFragmentControl.x > 0.0)
    {
        highp vec3 albedo = pow(max(_Color.rgb, vec3(0.0)), vec3(zorva_OneOverOutputBoost));
        ZORVA_FRAG_COLOR = vec4(clamp(albedo, vec3(0.0), vec3(zorva_MaxOutputValue)), 1.0);
    }
    else if (zorva_MetaFragmentControl.y > 0.0)
        ZORVA_FRAG_COLOR = vec4(max(_EmissionColor.rgb, vec3(0.0)), 1.0);
    else
        ZORVA_FRAG_COLOR = vec4(0.0);
}
#endif
