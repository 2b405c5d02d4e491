/*
 * Reads PNG and animated WebP files into Surface pixels and writes lossless WebP animations, using
 * libpng and libwebp. Surfaces hold 0x00RRGGBB while the files' pixels carry alpha, so the alpha
 * byte is set before encoding and cleared after decoding. The writer collects frames through Add
 * and creates the file in Finish; the reader needs a successful Open, then Next while HasMore is
 * true. Both keep a failure as text in problem_.
 */
#include "tools/support/picture_files.h"

#include <png.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/whole_file.h"

namespace tooling {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr int kLosslessEffort = 100;  // quality is the effort spent in lossless mode
constexpr int kCompressionMethod = 4;  // here as small as 6, in a tenth of the time

bool ReadFile(const char* path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

bool ReadPng(const char* path, Surface* picture, std::string* problem) {
    png_image image;
    // libpng's simplified API needs a zeroed structure with its version set before the read
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        *problem = std::string(path) + ": " + image.message;
        return false;
    }
    // Set between begin and finish, so libpng converts grey or palette images too, giving four
    // bytes a pixel that fill one uint32_t. The stride of 0 below means tightly packed rows.
    image.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
    picture->width = int(image.width);
    picture->height = int(image.height);
    picture->pixels.assign(size_t(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr)) {
        *problem = std::string(path) + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // Drops the alpha byte: 0xFFE6E6E6 becomes 0x00E6E6E6.
    for (uint32_t& pixel : picture->pixels)
        pixel &= ~kOpaque;
    return true;
}

bool SamePixels(const Surface& a, const Surface& b) {
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y) {
        // The top byte is compared too, so equal colours match only when it is equal in both; the
        // readers here leave it 0.
        if (std::memcmp(a.Row(y), b.Row(y), size_t(a.width) * sizeof(uint32_t)) != 0)
            return false;
    }
    return true;
}

void WebpAnimationWriter::EncoderDeleter::operator()(WebPAnimEncoder* encoder) const {
    WebPAnimEncoderDelete(encoder);
}

WebpAnimationWriter::WebpAnimationWriter() = default;
WebpAnimationWriter::~WebpAnimationWriter() = default;

bool WebpAnimationWriter::Add(const Surface& frame, int durationMs) {
    // The first problem sticks: after it, each Add and Finish fails at once and Problem() keeps
    // the original reason.
    if (!problem_.empty())
        return false;
    if (!encoder_) {
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options)) {
            problem_ = "libwebp version mismatch";
            return false;
        }
        options.allow_mixed = 0;  // lossless frames only
        // The first frame fixes the canvas size; libwebp refuses a later frame of another size.
        encoder_.reset(WebPAnimEncoderNew(frame.width, frame.height, &options));
        if (!encoder_) {
            problem_ = "cannot create the WebP animation encoder";
            return false;
        }
    }
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        problem_ = "libwebp version mismatch";
        return false;
    }
    config.lossless = 1;
    config.exact = 1;
    config.quality = kLosslessEffort;
    config.method = kCompressionMethod;
    // Must precede WebPPictureAlloc, which allocates the argb plane only when this is set.
    picture.use_argb = 1;
    picture.width = frame.width;
    picture.height = frame.height;
    if (!WebPPictureAlloc(&picture)) {
        problem_ = "out of memory";
        return false;
    }
    for (int y = 0; y < frame.height; ++y) {
        const uint32_t* row = frame.Row(y);
        // argb_stride counts pixels, not bytes, and need not equal the width.
        uint32_t* out = picture.argb + size_t(y) * size_t(picture.argb_stride);
        // Without the alpha bits the encoder would take every pixel as fully transparent.
        for (int x = 0; x < frame.width; ++x)
            out[x] = row[x] | kOpaque;
    }
    // The timestamp is the frame's start, so frames of 100 ms go in at 0, 100 and 200; the
    // duration is added afterwards.
    if (!WebPAnimEncoderAdd(encoder_.get(), &picture, timestampMs_, &config))
        problem_ = std::string("cannot encode a frame: ") + WebPAnimEncoderGetError(encoder_.get());
    WebPPictureFree(&picture);
    timestampMs_ += durationMs;
    return problem_.empty();
}

bool WebpAnimationWriter::Finish(const char* path) {
    if (!encoder_ && problem_.empty())
        problem_ = "no frames";
    if (!problem_.empty())
        return false;
    WebPData data;
    // Emptied first, so that WebPDataClear below is valid even when nothing was assembled.
    WebPDataInit(&data);
    // The null frame marks the end of the last real one: after three frames of 100 ms it is sent
    // at 300, which gives the third its full length.
    if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, timestampMs_, nullptr) ||
        !WebPAnimEncoderAssemble(encoder_.get(), &data))
        problem_ = std::string("cannot assemble the animation: ") + WebPAnimEncoderGetError(encoder_.get());
    else if (std::string why; !ReplaceFileContents(path, data.bytes, data.size, &why))
        problem_ = std::string("cannot write ") + path + ": " + why;
    WebPDataClear(&data);
    return problem_.empty();
}

void WebpAnimationReader::DecoderDeleter::operator()(WebPAnimDecoder* decoder) const {
    WebPAnimDecoderDelete(decoder);
}

WebpAnimationReader::~WebpAnimationReader() = default;

bool WebpAnimationReader::Open(const char* path) {
    if (!ReadFile(path, &bytes_)) {
        problem_ = std::string("cannot read ") + path;
        return false;
    }
    // The decoder reads these bytes in place, so they must outlive it; bytes_ is declared before
    // decoder_ and is therefore destroyed after it.
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        problem_ = "libwebp version mismatch";
        return false;
    }
    options.color_mode = MODE_BGRA;  // little-endian words 0xAARRGGBB
    options.use_threads = 0;
    decoder_.reset(WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (!decoder_ || !WebPAnimDecoderGetInfo(decoder_.get(), &info)) {
        // Also drops a decoder whose info could not be read, so HasMore then answers false.
        decoder_.reset();
        problem_ = std::string(path) + ": not a WebP animation";
        return false;
    }
    width_ = int(info.canvas_width);
    height_ = int(info.canvas_height);
    return true;
}

bool WebpAnimationReader::HasMore() const {
    return decoder_ && WebPAnimDecoderHasMoreFrames(decoder_.get());
}

bool WebpAnimationReader::Next(Surface* frame, int* endMs) {
    uint8_t* canvas = nullptr;
    // A call past the last frame counts as a failure and sets problem_, so test HasMore first to
    // keep Problem() for real errors.
    if (!HasMore() || !WebPAnimDecoderGetNext(decoder_.get(), &canvas, endMs)) {
        problem_ = "no further frame decodes";
        return false;
    }
    frame->width = width_;
    frame->height = height_;
    frame->external = nullptr;
    frame->pixels.resize(size_t(width_) * size_t(height_));
    // The canvas belongs to the decoder, which reuses it for the next frame, so the pixels are
    // copied out.
    std::memcpy(frame->pixels.data(), canvas, frame->pixels.size() * sizeof(uint32_t));
    for (uint32_t& pixel : frame->pixels)
        pixel &= ~kOpaque;
    return true;
}

}  // namespace tooling
