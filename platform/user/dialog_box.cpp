// Modal dialogs from templates in dialog units, with a nested message loop that keeps
// dispatching every message while the owner ignores input.
#include <string>
#include <vector>
#include <strings.h>

#include "platform/user/window_resources.h"
#include "platform/user/window_system.h"

namespace win {
namespace {

// Dialog base units of the 8-point "System" dialog font: 4 horizontal dialog units are
// 8 pixels and 8 vertical dialog units are 16 pixels.
constexpr int kBaseUnitX = 8;
constexpr int kBaseUnitY = 16;
constexpr const char* kDialogClass = "#Dialog";

// Multiplying before dividing keeps precision: 3 units become 24 / 4 = 6 pixels, where 3 / 4 first
// would give 0. DluY works the same way, so 5 units become 80 / 8 = 10 pixels.
int DluX(int units) { return units * kBaseUnitX / 4; }
int DluY(int units) { return units * kBaseUnitY / 8; }

// Prefers the first visible, enabled tab stop and falls back to the first push button among the
// direct children. The result can be a null handle: on WM_ACTIVATE the dialog itself then takes
// the focus, while DialogBoxParamA leaves the focus as it is.
HWND FirstFocusTarget(HWND dialog) {
    Window* d = Find(dialog);
    if (!d) return HWND();
    // A null starting window is not among the stops, so NextTabStop answers with the first one.
    if (HWND first = NextTabStop(dialog, HWND(), false)) return first;
    for (HWND child : d->children) {
        if (IsPushButton(child)) return child;
    }
    return HWND();
}

HWND DefaultButton(HWND dialog) {
    Window* d = Find(dialog);
    if (!d) return HWND();
    for (HWND child : d->children) {
        if (IsDefaultPushButton(child)) return child;
    }
    return HWND();
}

// Has the form of a button's click notification: id in the low word, BN_CLICKED in the high word.
// The control may be null. The message is sent, not posted, so the dialog can be ended or gone on
// return.
void SendCommand(HWND dialog, int id, HWND control) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(control.value));
}

LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w) return 0;
    // The dialog procedure sees a message first, and a nonzero answer skips the defaults below.
    // DialogBoxParamA attaches this state only after creating the window, so messages sent during
    // creation get just the defaults.
    if (w->dialog && w->dialog->proc) {
        INT_PTR handled = w->dialog->proc(window, message, wParam, lParam);
        if (handled) return handled;
        // The procedure may have destroyed the window, so the old pointer cannot be used further.
        w = Find(window);
        if (!w) return 0;
    }
    switch (message) {
        case WM_CLOSE:
            // Closing only reports a cancel; the dialog stays until its procedure calls EndDialog.
            SendCommand(window, IDCANCEL, GetDlgItem(window, IDCANCEL));
            return 0;
        case WM_ERASEBKGND: {
            RECT client{0, 0, w->clientWidth, w->clientHeight};
            FillSolid(HDC(uint32_t(wParam)), client, kFaceColour);
            return 1;
        }
        case WM_ACTIVATE:
            // Focus that is already inside the dialog stays where it is; otherwise each activation
            // would throw the user back to the first control.
            if (LOWORD(wParam) != WA_INACTIVE && !IsInSubtree(GetFocus(), window)) {
                HWND target = FirstFocusTarget(window);
                SetFocus(target ? target : window);
            }
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND CreateDialogWindow(HINSTANCE instance, const DialogTemplate& t, HWND ownerTop) {
    // The dialog is a top-level popup even if the template says child, and it stays hidden until
    // its items exist and WM_INITDIALOG has run.
    DWORD style = (t.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    Insets in = FrameInsets(style, false);
    POINT origin;
    if (Window* o = Find(ownerTop)) origin = ClientOriginOnScreen(o);
    // The template gives the client size, so the frame is added: 100 units wide with insets of 3
    // on both sides make 200 + 6 = 206 pixels.
    int width = DluX(t.cx) + in.left + in.right;
    int height = DluY(t.cy) + in.top + in.bottom;
    return CreateWindowExA(0, kDialogClass, t.caption.c_str(), style, origin.x + DluX(t.x),
                           origin.y + DluY(t.y), width, height, ownerTop, HMENU(), instance, nullptr);
}

void CreateItems(HINSTANCE instance, const DialogTemplate& t, HWND dialog) {
    for (const DialogItemTemplate& item : t.items) {
        // As a resource compiler does, every item is a visible child unless told otherwise.
        std::string text = item.text;
        // The low five style bits select the kind of static control, but mean something else for
        // other classes, hence the class check. An icon is named through the text, so id 101
        // becomes "#101".
        if ((item.style & 0x1F) == SS_ICON && strcasecmp(item.className.c_str(), "STATIC") == 0 && item.iconId) {
            text = "#" + std::to_string(item.iconId);
        }
        CreateWindowExA(0, item.className.c_str(), text.c_str(), item.style | WS_CHILD | WS_VISIBLE,
                        DluX(item.x), DluY(item.y), DluX(item.cx), DluY(item.cy), dialog,
                        HMENU(uint32_t(item.id)), instance, nullptr);
    }
}

// Runs until the dialog ends or is destroyed; false when WM_QUIT arrived first.
bool RunModalLoop(HWND dialog, int* quitCode) {
    MSG msg;
    for (;;) {
        // Looked up anew on each pass, because any dispatched message may end or destroy the
        // dialog. Testing before the wait also catches a dialog that ended during WM_INITDIALOG.
        Window* d = Find(dialog);
        if (!d || d->destroying || !d->dialog || d->dialog->ended) return true;
        BOOL got = GetMessageA(&msg, HWND(), 0, 0);
        // Zero is WM_QUIT with its exit code in wParam; a negative result is a failure and reports
        // code 0.
        if (got <= 0) {
            *quitCode = got == 0 ? int(msg.wParam) : 0;
            return false;
        }
        // Dialog keys are taken before translation, so an Enter that presses a button leaves no
        // WM_CHAR behind.
        if (ModalDialogMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The owner becomes active again and the window that had its keyboard before gets it back.
void ReturnToOwner(HWND ownerTop, HWND ownerFocus) {
    Activate(ownerTop);
    // The remembered window may have been destroyed, moved elsewhere or disabled while the dialog
    // ran; the top-level owner then stands in for it.
    if (!IsInSubtree(ownerFocus, ownerTop) || !EnabledForInput(Find(ownerFocus))) ownerFocus = ownerTop;
    if (GetFocus() != ownerFocus) SetFocus(ownerFocus);
}

}  // namespace

// Returns true when the message is used up and must not be dispatched. With nested dialogs only
// the innermost, the last in modalDialogs, gets this treatment.
bool ModalDialogMessage(MSG* msg) {
    State& s = Sys();
    if (s.modalDialogs.empty() || !msg) return false;
    HWND dialog = s.modalDialogs.back();
    if (!Find(dialog) || !IsInSubtree(msg->hwnd, dialog)) return false;
    if (msg->message == WM_CHAR) {
        return msg->wParam == '\r' || msg->wParam == 0x1B || msg->wParam == '\t';
    }
    if (msg->message != WM_KEYDOWN) return false;
    switch (msg->wParam) {
        case VK_ESCAPE:
            SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
            return true;
        case VK_RETURN: {
            HWND focus = GetFocus();
            // A focused push button wins over the default one. With neither, IDOK is sent with a
            // null control; a disabled button uses up the key without sending a command.
            HWND button = IsPushButton(focus) && IsInSubtree(focus, dialog) ? focus : DefaultButton(dialog);
            int id = button ? GetDlgCtrlID(button) : IDOK;
            if (button && !EnabledForInput(Find(button))) return true;
            SendCommand(dialog, id, button);
            return true;
        }
        case VK_TAB:
            MoveFocusToNextTabStop(dialog, (s.modifiers & kShiftDown) != 0);
            return true;
        default:
            return false;
    }
}

void RegisterDialogClass() {
    WNDCLASSEXA wc;
    wc.lpfnWndProc = DialogWindowProc;
    wc.lpszClassName = kDialogClass;
    RegisterClassExA(&wc);
}

bool IsPushButton(HWND window) {
    Window* w = Find(window);
    return w && w->control && w->control->PushButtonKind() != ControlHooks::PushButton::None;
}

bool IsDefaultPushButton(HWND window) {
    Window* w = Find(window);
    return w && w->control && w->control->PushButtonKind() == ControlHooks::PushButton::Default;
}

}  // namespace win

using namespace win;

INT_PTR DialogBoxParamA(HINSTANCE instance, ResourceName name, HWND owner, DLGPROC proc, LPARAM param) {
    if (!Started()) return -1;
    const ResourceTable* table = TableFor(instance ? instance : GetModuleHandleA(nullptr));
    if (!table) return -1;
    auto found = table->dialogs.find(ResourceId(name));
    if (found == table->dialogs.end()) return -1;
    const DialogTemplate& t = found->second;

    Window* ownerWindow = Find(owner);
    if (owner && !ownerWindow) return -1;
    // The owner passed in may be a child; its top-level window is the one that is disabled and
    // later reactivated.
    HWND ownerTop = ownerWindow ? TopOf(ownerWindow)->handle : HWND();
    // Must be read before the dialog exists, since activating the dialog moves the focus.
    const HWND ownerFocus = IsInSubtree(GetFocus(), ownerTop) ? GetFocus() : ownerTop;
    HWND dialog = CreateDialogWindow(instance, t, ownerTop);
    if (!dialog) return -1;
    Find(dialog)->dialog = std::make_unique<DialogState>();
    Find(dialog)->dialog->proc = proc;
    CreateItems(instance, t, dialog);

    HWND focusTarget = FirstFocusTarget(dialog);
    // The items already exist, so the procedure can fill them in here. A zero answer means it
    // chose the focus itself; the proposed target is then not applied.
    INT_PTR setFocus = proc ? proc(dialog, WM_INITDIALOG, WPARAM(focusTarget.value), param) : TRUE;
    if (setFocus && focusTarget && Find(dialog)) SetFocus(focusTarget);

    bool disabledOwner = false;
    // An owner that was already disabled, for instance by an outer dialog, is not enabled again at
    // the end.
    if (Window* o = Find(ownerTop); o && o->Enabled()) {
        EnableWindow(ownerTop, FALSE);
        disabledOwner = true;
    }
    State& s = Sys();
    int quitCode = 0;
    bool ended = true;
    if (Find(dialog)) {
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        s.modalDialogs.push_back(dialog);
        ended = RunModalLoop(dialog, &quitCode);
        std::erase(s.modalDialogs, dialog);
        // Drops a wake request that the loop did not need, which would make a later GetMessageA
        // return a stray WM_NULL.
        s.wakeModalLoop = false;
    }

    Window* d = Find(dialog);
    // A dialog destroyed without EndDialog gives -1 and one cut short by WM_QUIT gives 0; a result
    // from EndDialog replaces either. It is read before DestroyWindow, while the state still
    // exists.
    INT_PTR result = ended ? -1 : 0;
    if (d && d->dialog && d->dialog->ended) result = d->dialog->result;
    // The owner is enabled before the dialog goes, so activation returns to it.
    if (disabledOwner && Find(ownerTop)) EnableWindow(ownerTop, TRUE);
    if (Find(dialog)) DestroyWindow(dialog);
    if (Find(ownerTop) && !Find(ownerTop)->destroying) ReturnToOwner(ownerTop, ownerFocus);
    // The nested loop consumed the WM_QUIT, so it is raised again for the loop outside.
    if (!ended) PostQuitMessage(quitCode);
    return result;
}

// Only marks and hides the dialog; DialogBoxParamA destroys it once the loop has seen the mark.
// The wake flag lets GetMessageA return on an empty queue so that this happens without further
// input.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = Find(dialog);
    if (!w || !w->dialog) return FALSE;
    w->dialog->ended = true;
    w->dialog->result = result;
    ShowWindow(dialog, SW_HIDE);
    Sys().wakeModalLoop = true;
    return TRUE;
}
