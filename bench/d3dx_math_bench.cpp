// The matrix work behind every sprite: a centred, scaled, turned and placed
// quad, transposed for its constant buffer.
#include <benchmark/benchmark.h>

#include <platform/d3dx.h>

// Times two chains of D3DX matrix work: a sprite's world matrix, built anew each round with a
// growing angle, and a 3D world-view-projection product with an inverse, whose inputs are set up
// once.
static void BM_SpriteWorldMatrix(benchmark::State& state)
{
    float angle = 0.0f;
    for (auto _ : state) {
        D3DXMATRIX centre, scale, turn, place, world, result;
        D3DXMatrixTranslation(&centre, -24.0f, -24.0f, 0.0f);
        D3DXMatrixScaling(&scale, 1.5f, 1.5f, 1.0f);
        D3DXMatrixRotationZ(&turn, angle);
        D3DXMatrixTranslation(&place, 480.0f, 360.0f, 0.0f);
        // Row vectors apply the leftmost matrix first. At angle 0 the corner (48, 48) goes to (24,
        // 24), (36, 36) and then (516, 396).
        world = centre * scale * turn * place;
        D3DXMatrixTranspose(&result, &world);
        benchmark::DoNotOptimize(result);
        angle += 0.01f;
    }
}
BENCHMARK(BM_SpriteWorldMatrix);

static void BM_WorldViewProjection(benchmark::State& state)
{
    D3DXMATRIX world, view, projection;
    D3DXMatrixRotationYawPitchRoll(&world, 0.3f, 1.2f, 0.1f);
    const D3DXVECTOR3 eye(0, 0, -2), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 384.0f / 448.0f, 0.1f, 100.0f);
    for (auto _ : state) {
        D3DXMATRIX wvp = world * view * projection, inverse, result;
        D3DXMatrixInverse(&inverse, nullptr, &world);
        D3DXMatrixTranspose(&result, &wvp);
        // Nothing else reads the inverse, so without this the compiler could drop its computation.
        benchmark::DoNotOptimize(inverse);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_WorldViewProjection);
