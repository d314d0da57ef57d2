#pragma once
// A 2D material as files hold it, for tests that read materials of chosen values.

namespace physics2d_test
{
struct StoredMaterial
{
    float friction, bounciness;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(friction, "friction");
        transfer.Transfer(bounciness, "bounciness");
    }
};
} // namespace physics2d_test
