// Reads pixels of a PNG for the screenshot tests.
//   bf_png_probe FILE                      prints "width height" and the number of distinct colours
//   bf_png_probe FILE X Y                  prints the colour at (X, Y) (top-left origin) as #RRGGBB
//   bf_png_probe FILE X Y #RRGGBB TOL      exits 1 unless every channel is within TOL of the colour
//   bf_png_probe FILE X Y gray TOL         exits 1 unless the pixel's channels differ by at most TOL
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
