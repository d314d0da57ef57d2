// The sample's wind tree: the mesh sways along the wind's direction (_ST_WindVector.xyz) by the global wind
// (_ST_WindGlobal: its clock in x, its distance in y, one over the tree's height in z, the height exponent in w),
// more the higher a vertex stands, while _WindEnabled is 1; its colour is the flat _Color.
struct WindTreeVertexIn
{
    float4 position [[attribute(0)]];
};
struct WindTreeVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4 _ST_WindVector;
    float4 _ST_WindGlobal;
    float _WindEnabled;
};
struct WindTreeValues
{
    float4 _Color;
};
vertex float4 vertexMain(WindTreeVertexIn in [[stage_in]], constant WindTreeVertexValues& v [[buffer(0)]])
{
    float4 position = in.position;
    float height = pow(max(position.y * v._ST_WindGlobal.z, 0.0), max(v._ST_WindGlobal.w, 1.0));
    float sway = v._ST_WindGlobal.y * height * sin(v._ST_WindGlobal.x * 2.0) * v._WindEnabled;
    position.xyz += v._ST_WindVector.xyz * sway;
    return v.zorva_MatrixVP * (v.zorva_ObjectToWorld * position);
}
fragment float4 fragmentMain(constant WindTreeValues& values [[buffer(0)]])
{
    return float4(values._Color.rgb, 1.0);
}
