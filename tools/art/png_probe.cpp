// Reads pixels of a PNG for the screenshot tests.
//   bf_png_probe FILE                      prints "width height" and the number of distinct colours
//   bf_png_probe FILE X Y                  prints the colour at (X, Y) (top-left origin) as #RRGGBB
//   bf_png_probe FILE X Y #RRGGBB TOL      exits 1 unless every channel is within TOL of the colour
//   bf_png_probe FILE X Y gray TOL         exits 1 unless the pixel's channels differ by at most TOL
//   bf_png_probe FILE --diff OTHER TOL     exits 1 unless both images have one size and no channel
//                                          differs by more than TOL
//   bf_png_probe FILE --any X Y W H #RRGGBB TOL
//                                          exits 1 unless some pixel of the rectangle matches
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bf_png_probe FILE [X Y [#RRGGBB|gray TOL]]\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 4);
    if (!px) {
        std::fprintf(stderr, "bf_png_probe: cannot read %s\n", argv[1]);
        return 2;
    }
    if (argc == 2) {
        std::set<unsigned> colours;
        for (int i = 0; i < w * h; ++i)
            colours.insert(unsigned(px[i * 4]) << 16 | unsigned(px[i * 4 + 1]) << 8 | px[i * 4 + 2]);
        std::printf("%d %d %zu\n", w, h, colours.size());
        stbi_image_free(px);
        return 0;
    }
    if (argc >= 5 && std::strcmp(argv[2], "--diff") == 0) {
        int w2 = 0, h2 = 0, n2 = 0;
        unsigned char* other = stbi_load(argv[3], &w2, &h2, &n2, 4);
        int status = 1, worst = 0;
        if (other && w2 == w && h2 == h) {
            for (size_t i = 0; i < size_t(w) * size_t(h) * 4; ++i) {
                const int d = std::abs(int(px[i]) - int(other[i]));
                if (d > worst) worst = d;
            }
            status = worst <= std::atoi(argv[4]) ? 0 : 1;
            std::printf("max difference %d\n", worst);
        } else {
            std::fprintf(stderr, "bf_png_probe: %s is missing or not %dx%d\n", argv[3], w, h);
        }
        if (other) stbi_image_free(other);
        stbi_image_free(px);
        return status;
    }
    if (std::strcmp(argv[2], "--any") == 0) {
        unsigned want = 0;
        if (argc < 9 || std::sscanf(argv[7], "#%06x", &want) != 1) { stbi_image_free(px); return 2; }
        const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]), rw = std::atoi(argv[5]), rh = std::atoi(argv[6]);
        const int tol = std::atoi(argv[8]);
        const int wr = int(want >> 16 & 255), wg = int(want >> 8 & 255), wb = int(want & 255);
        int found = 0;
        for (int y = y0 < 0 ? 0 : y0; y < y0 + rh && y < h && !found; ++y)
            for (int x = x0 < 0 ? 0 : x0; x < x0 + rw && x < w; ++x) {
                const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
                if (std::abs(p[0] - wr) <= tol && std::abs(p[1] - wg) <= tol && std::abs(p[2] - wb) <= tol) {
                    found = 1;
                    break;
                }
            }
        stbi_image_free(px);
        if (!found) std::fprintf(stderr, "bf_png_probe: no %s (within %d) in %dx%d at (%d, %d)\n", argv[7], tol, rw, rh, x0, y0);
        return found ? 0 : 1;
    }
    const int x = std::atoi(argv[2]), y = argc > 3 ? std::atoi(argv[3]) : 0;
    if (x < 0 || y < 0 || x >= w || y >= h) {
        std::fprintf(stderr, "bf_png_probe: (%d, %d) outside %dx%d\n", x, y, w, h);
        stbi_image_free(px);
        return 2;
    }
    const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
    const int r = p[0], g = p[1], b = p[2];
    std::printf("#%02X%02X%02X\n", r, g, b);
    int status = 0;
    if (argc >= 6) {
        const int tol = std::atoi(argv[5]);
        if (std::strcmp(argv[4], "gray") == 0) {
            const int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
            const int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
            status = hi - lo <= tol ? 0 : 1;
        } else {
            unsigned want = 0;
            if (std::sscanf(argv[4], "#%06x", &want) != 1) { stbi_image_free(px); return 2; }
            const int wr = int(want >> 16 & 255), wg = int(want >> 8 & 255), wb = int(want & 255);
            status = std::abs(r - wr) <= tol && std::abs(g - wg) <= tol && std::abs(b - wb) <= tol ? 0 : 1;
        }
        if (status) std::fprintf(stderr, "bf_png_probe: (%d, %d) is #%02X%02X%02X, wanted %s within %d\n", x, y, r, g,
                                 b, argv[4], tol);
    }
    stbi_image_free(px);
    return status;
}
