#pragma once
// Reading the documents' pictures (PNG stills; WritePng writes them) and reading and writing
// lossless animated WebP.
// Reading decodes to pixels, so pictures are compared by what they show, not by their bytes.
// Animations stream a frame at a time, so a long one never sits whole in memory.
#include <memory>
#include <string>

#include "platform/gdi.h"

struct WebPAnimEncoder;
struct WebPAnimDecoder;

namespace tooling {

// Decodes a PNG into 0x00RRGGBB pixels; false (with *problem) when it cannot.
bool ReadPng(const char* path, Surface* picture, std::string* problem);

bool SamePixels(const Surface& a, const Surface& b);

// Encodes frames losslessly; an unchanged frame only lengthens the one before it.
class WebpAnimationWriter {
public:
    WebpAnimationWriter();
    ~WebpAnimationWriter();
    bool Add(const Surface& frame, int durationMs);
    bool Finish(const char* path);
    const std::string& Problem() const { return problem_; }

private:
    struct EncoderDeleter {
        void operator()(WebPAnimEncoder* encoder) const;
    };
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder_;
    int timestampMs_ = 0;
    std::string problem_;
};

// Decodes an animation frame by frame, as a viewer shows it.
class WebpAnimationReader {
public:
    WebpAnimationReader() = default;
    ~WebpAnimationReader();
    bool Open(const char* path);
    // The whole canvas of the next frame and when it ends, in ms from the start.
    bool Next(Surface* frame, int* endMs);
    bool HasMore() const;
    const std::string& Problem() const { return problem_; }

private:
    struct DecoderDeleter {
        void operator()(WebPAnimDecoder* decoder) const;
    };
    std::string bytes_;
    std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder_;
    int width_ = 0;
    int height_ = 0;
    std::string problem_;
};

}  // namespace tooling
