/*
 * Looks for the guide relative to the running program's own folder, so a moved or uninstalled
 * build still finds its copy. OpenGuide takes the path from ThisProgram through GuidePath to the
 * desktop's viewer. An empty path or a refusal ends in a line on stderr and a modal box with the
 * same reason.
 */
#include "app/Guide.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/DemoApp.h"
#include "platform/shell.h"
#include "resources/ResourceIds.h"

namespace {

const char* const kGuidePlaces[] = {"../share/doc/orvale/GUIDE.md", "../docs/GUIDE.md"};

std::string ThisProgram() {
    // readlink adds no terminating zero, so the string is built from the returned length; a
    // failure gives an empty string, which GuidePath answers with an empty path.
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

INT_PTR NoGuideDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // The text is OpenGuide's local string, alive here because DialogBoxParamA returns
            // only after the box closes.
            SetWindowTextA(GetDlgItem(dialog, IDC_NO_GUIDE_REASON), reinterpret_cast<const char*>(lParam));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

std::string GuidePath(const std::string& executable) {
    if (executable.empty()) return {};
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    for (const char* place : kGuidePlaces) {
        // With an error code, is_regular_file reports an unreadable place as false instead of
        // throwing, and the next one is tried.
        std::error_code error;
        const std::filesystem::path guide = (folder / place).lexically_normal();
        if (std::filesystem::is_regular_file(guide, error)) return guide.string();
    }
    return {};
}

void OpenGuide(HWND owner) {
    const std::string guide = GuidePath(ThisProgram());
    std::string problem = "it is not installed (share/doc/orvale/GUIDE.md)";
    if (!guide.empty() && shell::OpenDocument(guide, &problem)) return;
    const std::string reason = Printable(problem);
    std::fprintf(stderr, "orvale: cannot open the guide: %s\n", reason.c_str());
    DialogBoxParamA(instanceHandle, MAKEINTRESOURCEA(IDD_NO_GUIDE), owner, NoGuideDialogProc,
                    reinterpret_cast<LPARAM>(reason.c_str()));
}
