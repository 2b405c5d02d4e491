#pragma once
// Every picture of the README and the guide, as the program draws it: `docs_pictures` writes
// them into docs/ and checks that the committed ones still show what the program draws.
#include <string>
#include <vector>

#include "tools/support/figure.h"
#include "tools/support/headless_run.h"

namespace tooling {

struct DocPicture {
    std::string file;  // name in docs/: .png for a figure, .webp for an animation
    Figure figure;
    Recording recording;  // used when the file is an animation
    bool IsAnimation() const;
};

const std::vector<DocPicture>& DocPictures();

}  // namespace tooling
