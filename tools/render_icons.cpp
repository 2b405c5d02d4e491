// Writes the program icon into an icon theme folder at the usual sizes, from the icon
// group the window uses:
//   render_icons OUTPUT-DIR NAME SIZE...
// makes OUTPUT-DIR/SIZExSIZE/apps/NAME.png for each SIZE. Each size is the largest image
// of the group whose size divides it, enlarged by whole pixels so the pixel art stays sharp.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gdi/png.h"
#include "platform/resources.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceTable.h"

namespace {

const ResourceImage* SourceFor(const std::vector<ResourceImage>& group, int size) {
    const ResourceImage* best = nullptr;
    for (const ResourceImage& image : group) {
        const bool square = image.width == image.height && image.width > 0;
        if (square && size % image.width == 0 && (!best || image.width > best->width)) best = &image;
    }
    return best;
}

Surface Enlarged(const ResourceImage& image, int size) {
    const int factor = size / image.width;
    Surface out{size, size, PixelBuffer(size_t(size) * size)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            out.pixels[size_t(y) * size + x] = image.pixels[size_t(y / factor) * image.width + x / factor];
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::string name = argv[2];
    const auto& icons = ProgramResources().icons;
    const auto group = icons.find(IDI_ORVALE);
    if (group == icons.end()) {
        std::fprintf(stderr, "%s: the resources hold no program icon\n", argv[0]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const ResourceImage* source = size > 0 ? SourceFor(group->second, size) : nullptr;
        if (!source) {
            std::fprintf(stderr, "%s: no icon image fits size %s\n", argv[0], argv[i]);
            return 1;
        }
        const std::string edge = std::to_string(size);
        const std::filesystem::path folder = root / (edge + "x" + edge) / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::filesystem::path file = folder / (name + ".png");
        if (error || !WritePng(Enlarged(*source, size), file.c_str())) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
            return 1;
        }
    }
    return 0;
}
