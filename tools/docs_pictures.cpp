// Draws every picture of the README and the guide with the program itself:
//   docs_pictures --out DIR [--only FILE]      writes them into DIR (make docs: docs/)
//   docs_pictures --check DIR [--failed DIR2]  draws them again and compares them, decoded
//                                              pixel by pixel, with those in DIR; a picture
//                                              that differs is named on stderr (and the new
//                                              one written into DIR2), and the exit code is 1
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "files/LineWriter.h"
#include "platform/gdi/png.h"
#include "tools/support/command_line.h"
#include "tools/support/doc_pictures.h"
#include "tools/support/picture_files.h"

namespace {

using tooling::DocPicture;

// A path left empty means its option was not given. Once Parse succeeds without help, exactly one
// of out and check is set, and the rest of the program relies on that to choose its mode.
struct Options {
    std::string out;
    std::string check;
    std::string failed;
    std::string only;
    bool help = false;
};

// The result of printing becomes the exit code, since main returns it unchanged.
int PrintUsage(const char* program) {
    const std::string name = program;
    return PrintToStdout(program, "usage: " + name + " --out DIR [--only FILE]\n"
                                  "       " + name + " --check DIR [--failed DIR]\n"
                                  "Draws every picture of the README and the guide with the program: --out writes them,\n"
                                  "--check compares them with those in DIR (decoded, pixel by pixel) and exits 1 when\n"
                                  "one differs, writing the new ones into the --failed folder.\n");
}

// Returns an empty string when the options can be used, otherwise the message main reports as a
// command line error.
std::string Parse(int argc, char** argv, Options* options) {
    bool help = false;
    const std::string problem =
        tooling::ParseOptionPairs(argc, argv, {"out", "check", "failed", "only"}, &help,
                                  [options](const char* option, const char* value, std::string*) {
            // Picks the field by option name and stores through one pointer; a name that matches
            // nothing leaves every field untouched and returns false.
            std::string* field = std::strcmp(option, "--out") == 0      ? &options->out
                                 : std::strcmp(option, "--check") == 0  ? &options->check
                                 : std::strcmp(option, "--failed") == 0 ? &options->failed
                                 : std::strcmp(option, "--only") == 0   ? &options->only
                                                                        : nullptr;
            if (field)
                *field = value;
            return field != nullptr;
        });
    if (!problem.empty())
        return problem;
    options->help = help;
    // Comparing the two empty() results catches both mistakes at once: neither given is true ==
    // true, both given is false == false. Help is exempt, so --help works alone.
    if (!help && options->out.empty() == options->check.empty())
        return "give either --out or --check";
    return {};
}

std::string PathIn(const std::string& folder, const DocPicture& picture) {
    return (std::filesystem::path(folder) / picture.file).string();
}

// Empty on success, otherwise what went wrong.
std::string Write(const DocPicture& picture, const std::string& path) {
    if (picture.IsAnimation())
        return tooling::RecordWebp(picture.recording, path.c_str());
    Surface drawn;
    if (!tooling::RenderFigure(picture.figure, &drawn))
        return "the main window could not be created";
    std::string why;
    return WritePng(drawn, path.c_str(), &why) ? std::string() : "cannot write " + path + ": " + why;
}

// Frame by frame: the committed frame on screen when each new frame starts must be that frame.
std::string CompareAnimation(const DocPicture& picture, const std::string& path) {
    // Returns an empty string when the file matches, otherwise the reason. The new frames are
    // compared as they are drawn, so neither animation is held whole here.
    tooling::WebpAnimationReader reader;
    if (!reader.Open(path.c_str()))
        return reader.Problem();
    Surface shown;
    int shownEndMs = 0;
    int startMs = 0;
    long frameNumber = 0;
    std::string difference;
    const bool recorded = tooling::Record(picture.recording, [&](const Surface& frame, int durationMs) {
        // Reads on until the committed frame on screen ends after startMs. Both times begin at 0,
        // so the first frame always causes a read. A committed frame ending at 60 ms serves new
        // frames starting at 0, 20 and 40 without another read; at 60 the next one is fetched.
        while (shownEndMs <= startMs) {
            if (!reader.Next(&shown, &shownEndMs)) {
                difference = "ends before frame " + std::to_string(frameNumber);
                return false;
            }
        }
        if (!tooling::SamePixels(frame, shown)) {
            difference = "frame " + std::to_string(frameNumber) + " differs";
            return false;
        }
        startMs += durationMs;
        ++frameNumber;
        return true;
    });
    // Tested before recorded, so that a stop made by the callback is reported with its own reason
    // and not as a window failure.
    if (!difference.empty())
        return difference;
    if (!recorded)
        return "the main window could not be created";
    // startMs is now the total length of the new animation. With three frames of 20 ms it is 60,
    // so a committed frame ending at 80, or one ending at 60 with more behind it, fails. Frames
    // left over are not read, hence "or more".
    if (shownEndMs != startMs || reader.HasMore())
        return "lasts " + std::to_string(shownEndMs) + " ms or more instead of " + std::to_string(startMs);
    return {};
}

// Reads the committed file first, so an unreadable one is reported without drawing anything.
std::string CompareStill(const DocPicture& picture, const std::string& path) {
    Surface committed;
    std::string problem;
    if (!tooling::ReadPng(path.c_str(), &committed, &problem))
        return problem;
    Surface drawn;
    if (!tooling::RenderFigure(picture.figure, &drawn))
        return "the main window could not be created";
    return tooling::SamePixels(drawn, committed) ? std::string() : "differs";
}

// A failed picture does not stop the others; its status is kept, as later successes do not reset
// it.
int WriteAll(const Options& options, const char* program) {
    int status = 0;
    int written = 0;
    for (const DocPicture& picture : tooling::DocPictures()) {
        if (!options.only.empty() && picture.file != options.only)
            continue;
        // Counted before the write, so a failed write is not mistaken for an unknown name.
        ++written;
        const std::string problem = Write(picture, PathIn(options.out, picture));
        if (!problem.empty())
            status = tooling::ToolFailure(program, picture.file + ": " + problem);
    }
    if (written == 0) {
        tooling::ToolFailure(program, "no picture is called " + options.only);
        return 2;
    }
    return status;
}

int CheckAll(const Options& options, const char* program) {
    int stale = 0;
    for (const DocPicture& picture : tooling::DocPictures()) {
        const std::string path = PathIn(options.check, picture);
        const std::string difference = picture.IsAnimation() ? CompareAnimation(picture, path) : CompareStill(picture, path);
        if (difference.empty())
            continue;
        // An unreadable file or a failed drawing counts here too, because both arrive as a
        // non-empty difference.
        ++stale;
        tooling::ToolFailure(program, path + " no longer shows what the program draws (" + difference + "); run make docs");
        if (!options.failed.empty()) {
            // Made only once a picture differs; for later ones the existing folder is no error.
            std::filesystem::create_directories(options.failed);
            Write(picture, PathIn(options.failed, picture));
        }
    }
    return stale == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const std::string problem = Parse(argc, argv, &options);
    if (!problem.empty())
        return tooling::CommandLineError(argv[0], problem);
    if (options.help)
        return PrintUsage(argv[0]);
    files::IgnoreFileSizeSignal();  // a file-size limit fails the write, which is reported
    // Parse has ensured that exactly one folder is given, so an empty out means --check.
    return options.out.empty() ? CheckAll(options, argv[0]) : WriteAll(options, argv[0]);
}
