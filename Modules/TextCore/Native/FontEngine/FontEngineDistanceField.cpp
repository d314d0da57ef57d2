// The anti-aliased distance field of a glyph: the anti-aliased Euclidean distance transform of Gustavson and
// Strand run on the coverage and on its inverse (two jobs), combined into one signed byte field.

#include "Modules/TextCore/Native/FontEngine/FontEngine.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TextCore
{
namespace
{
// Weight of the four direct neighbours in the gradient kernel, against 1 for the diagonals. The
// gradient is normalised afterwards, so just the ratio matters.
constexpr double kSqrt2 = 1.4142136;

struct Grid
{
    int32_t w = 0, h = 0;
    // image is coverage from 0 to 1, gx and gy the direction of rising coverage, dist the distance
    // in pixels, which can be negative for a pixel more than half covered.
    std::vector<double> image, gx, gy, dist;
    // Offset of a cell from its closest edge pixel, in cells, so that pixel is c - distx - disty *
    // w.
    std::vector<int32_t> distx, disty;
};

// Gradients stay 0 for empty, full and border cells. A border cell lacks a complete 3 x 3
// neighbourhood, and EdgeDistance has an own path for a zero component.
void ComputeGradient(Grid& g)
{
    const int32_t w = g.w, h = g.h;
    g.gx.assign(size_t(w) * h, 0.0);
    g.gy.assign(size_t(w) * h, 0.0);
    for (int32_t i = 1; i < h - 1; ++i)
        for (int32_t j = 1; j < w - 1; ++j)
        {
            const int32_t k = i * w + j;
            const double* img = g.image.data();
            if (img[k] > 0.0 && img[k] < 1.0)
            {
                double gx = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                            kSqrt2 * img[k + 1] + img[k + w + 1];
                double gy = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                            kSqrt2 * img[k + w] + img[k + w + 1];
                const double length = gx * gx + gy * gy;
                if (length > 0.0)
                {
                    const double s = std::sqrt(length);
                    gx /= s;
                    gy /= s;
                }
                g.gx[k] = gx;
                g.gy[k] = gy;
            }
        }
}

// Distance from the pixel centre to the edge, from the gradient direction and the coverage.
double EdgeDistance(double gx, double gy, double a)
{
    // The edge is parallel to a pixel side or the gradient was not set. Leaving here also keeps gx
    // above 0 for the division below.
    if (gx == 0.0 || gy == 0.0)
        return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0)
    {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy)
        std::swap(gx, gy);
    // Coverage at which the edge passes the first pixel corner. For the direction (0.8, 0.6) it is
    // 0.375: a = 0.5 lies in the linear middle and gives 0, a = 0.25 gives 0.7 - sqrt(0.24), about
    // 0.21.
    const double a1 = 0.5 * gy / gx;
    if (a < a1)
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1)
        return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// (xc, yc) is the stored offset of cell c from its edge pixel, (xi, yi) the offset the relaxed
// cell would have from that same pixel.
double DistanceThrough(const Grid& g, int32_t c, int32_t xc, int32_t yc, int32_t xi, int32_t yi)
{
    const int32_t closest = c - xc - yc * g.w;
    double a = std::clamp(g.image[closest], 0.0, 1.0);
    // A neighbour that no edge has reached yet points at an empty pixel. It gets the starting
    // value, so it cannot win in Relax.
    if (a == 0.0)
        return 1000000.0;
    const double dx = xi, dy = yi;
    const double di = std::sqrt(dx * dx + dy * dy);
    // Away from the edge pixel the direction of travel replaces the gradient; at offset 0 there is
    // no such direction.
    const double df = di == 0.0 ? EdgeDistance(g.gx[closest], g.gy[closest], a) : EdgeDistance(dx, dy, a);
    return di + df;
}

// Relaxes cell c from its neighbour at offset (ox, oy) (in cells).
bool Relax(Grid& g, int32_t c, int32_t ox, int32_t oy, double epsilon)
{
    const int32_t n = c + ox + oy * g.w;
    const int32_t cdistx = g.distx[n], cdisty = g.disty[n];
    // Both cells share one edge pixel, so the offset changes by the step between them: a left
    // neighbour (ox = -1) with offset 0 gives newdistx 1.
    const int32_t newdistx = cdistx - ox, newdisty = cdisty - oy;
    const double newdist = DistanceThrough(g, n, cdistx, cdisty, newdistx, newdisty);
    // The margin keeps tiny gains from counting as changes and prolonging the sweeps.
    if (newdist < g.dist[c] - epsilon)
    {
        g.distx[c] = newdistx;
        g.disty[c] = newdisty;
        g.dist[c] = newdist;
        return true;
    }
    return false;
}

// Needs the gradients of ComputeGradient. Offsets start at 0, so at first a cell is its own
// closest pixel; full cells keep distance 0.
void Transform(Grid& g)
{
    const int32_t w = g.w, h = g.h;
    const size_t n = size_t(w) * h;
    g.dist.assign(n, 0.0);
    g.distx.assign(n, 0);
    g.disty.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
    {
        if (g.image[i] <= 0.0)
            g.dist[i] = 1000000.0;
        else if (g.image[i] < 1.0)
            g.dist[i] = EdgeDistance(g.gx[i], g.gy[i], g.image[i]);
    }
    const double epsilon = 1e-3;
    bool changed = true;
    // Bounded: each sweep only lowers distances; a few sweeps settle any glyph.
    for (int32_t sweep = 0; changed && sweep < 64; ++sweep)
    {
        changed = false;
        for (int32_t y = 0; y < h; ++y)
        {
            for (int32_t x = 0; x < w; ++x)
            {
                const int32_t c = y * w + x;
                if (g.dist[c] <= 0)
                    continue;
                if (y > 0)
                {
                    // The |= runs Relax even when changed is already true; a short-circuiting ||
                    // would skip the remaining neighbours.
                    changed |= Relax(g, c, 0, -1, epsilon);
                    if (x > 0)
                        changed |= Relax(g, c, -1, -1, epsilon);
                    if (x < w - 1)
                        changed |= Relax(g, c, 1, -1, epsilon);
                }
                if (x > 0)
                    changed |= Relax(g, c, -1, 0, epsilon);
            }
            // The pass above took distances from the row above and the left; this one carries them
            // in from the right before the next row reads this one.
            for (int32_t x = w - 1; x >= 0; --x)
                if (x < w - 1 && g.dist[y * w + x] > 0)
                    changed |= Relax(g, y * w + x, 1, 0, epsilon);
        }
        for (int32_t y = h - 1; y >= 0; --y)
        {
            for (int32_t x = w - 1; x >= 0; --x)
            {
                const int32_t c = y * w + x;
                if (g.dist[c] <= 0)
                    continue;
                if (y < h - 1)
                {
                    changed |= Relax(g, c, 0, 1, epsilon);
                    if (x > 0)
                        changed |= Relax(g, c, -1, 1, epsilon);
                    if (x < w - 1)
                        changed |= Relax(g, c, 1, 1, epsilon);
                }
                if (x < w - 1)
                    changed |= Relax(g, c, 1, 0, epsilon);
            }
            for (int32_t x = 0; x < w; ++x)
                if (x > 0 && g.dist[y * w + x] > 0)
                    changed |= Relax(g, y * w + x, -1, 0, epsilon);
        }
    }
}

void RunTransform(void* grid)
{
    Grid& g = *static_cast<Grid*>(grid);
    ComputeGradient(g);
    Transform(g);
}
} // namespace

// output must hold (width + 2p) * (height + 2p) bytes, with p the padding raised to at least 0;
// coverage rows are tightly packed.
void FontEngine::GenerateAntiAliasedDistanceField(const uint8_t* coverage, int32_t width, int32_t height,
                                                  int32_t padding, uint8_t* output)
{
    const int32_t p = std::max(padding, 0);
    Grid outside, inside;
    outside.w = inside.w = width + 2 * p;
    outside.h = inside.h = height + 2 * p;
    const size_t n = size_t(outside.w) * outside.h;
    if (n == 0)
        return;
    outside.image.assign(n, 0.0);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            outside.image[size_t(r + p) * outside.w + size_t(c + p)] = coverage[size_t(r) * width + c] / 255.0;
    inside.image.resize(n);
    for (size_t i = 0; i < n; ++i)
        inside.image[i] = 1.0 - outside.image[i];

    if (JobQueueExists())
    {
        // Both fences must complete before the grids are read below and before these locals go out
        // of scope.
        JobFence fences[2];
        ScheduleJob(fences[0], &RunTransform, &outside);
        ScheduleJob(fences[1], &RunTransform, &inside);
        CompleteFence(fences[0]);
        CompleteFence(fences[1]);
    }
    else
    {
        RunTransform(&outside);
        RunTransform(&inside);
    }

    // Scales pixels so that the range ends at p + 1 pixels: with p = 4, e is 25.5 and 5 pixels
    // give 127.5.
    const double e = 255.0 / double(2 * p + 2);
    for (size_t i = 0; i < n; ++i)
    {
        const auto edgeOf = [](const Grid& g, size_t at)
        {
            const int32_t closest = int32_t(at) - g.distx[at] - g.disty[at] * g.w;
            const double a = std::clamp(g.image[size_t(closest)], 0.0, 1.0);
            return a == 0.0 ? 0.0 : EdgeDistance(g.gx[size_t(closest)], g.gy[size_t(closest)], a);
        };
        const double lOut = double(outside.distx[i]) * outside.distx[i] + double(outside.disty[i]) * outside.disty[i];
        const double lIn = double(inside.distx[i]) * inside.distx[i] + double(inside.disty[i]) * inside.disty[i];
        const double tOut = outside.dist[i] > 0 ? outside.dist[i] : 0.0,
                     tIn = inside.dist[i] > 0 ? inside.dist[i] : 0.0;
        // Outside pixels go below 127.5, inside ones above. With p = 4, two cells out and no edge
        // correction, 127.5 - 51 = 76.5 is stored as 77; the same distance inside gives 179.
        const double value = tIn < tOut
                                 ? 127.5 - std::min(std::max(e * (std::sqrt(lOut) + edgeOf(outside, i)), 0.0), 127.5)
                                 : 127.5 + std::min(std::max(e * (std::sqrt(lIn) + edgeOf(inside, i)), 0.0), 127.5);
        output[i] = uint8_t(value + 0.5);
    }
}
} // namespace TextCore
