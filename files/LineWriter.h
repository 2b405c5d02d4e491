#pragma once
// A file written one whole line at a time, for recordings and logs that a run cut short, a
// full disk or a file-size limit must not leave with a torn last line.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace files {

class LineWriter {
public:
    // Creates path as a new file (an existing one is never overwritten). Null with error set
    // to one line that gives the system's reason. Ignores SIGXFSZ (see IgnoreFileSizeSignal).
    static std::unique_ptr<LineWriter> Create(const std::string& path, std::string& error);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Appends text, one or more whole lines (a missing final line end is added), straight to
    // the file. When the system refuses part of it, the file is cut back to its last whole
    // line, Error() says why, the failure is reported once on stderr, and every later Write
    // is refused. True when the text is in the file.
    bool Write(std::string_view wholeLines);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }
    // Bytes of whole lines in the file.
    uint64_t Size() const { return size_; }
    // Asks the system to keep what was written on the disk (a failure counts as a failed write).
    void Flush();
    // Closes the file; later writes are refused. The destructor closes it too.
    void Close();

private:
    LineWriter(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void Fail(const std::string& what, int reason);

    int fd_;
    std::string path_;
    uint64_t size_ = 0;
    std::string error_;
};

// Makes a write beyond the process's file-size limit fail with EFBIG instead of the signal
// killing the process. Process-wide; safe to call more than once.
void IgnoreFileSizeSignal();

}  // namespace files
