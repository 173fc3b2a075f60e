// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/port_completer.h"

#include <windows.h>
//
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/port_list.h"
#include "platform/ui/edit.h"
#include "platform/win32/ui/dialog_item_impl.h"
#include "platform/win32/ui/wide_text.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

// Built on first use with ListPorts as the default. The reference lets SetPortListSource replace
// the one shared source in place.
PortListSource& CurrentSource() {
    static PortListSource source = [] { return ListPorts(); };
    return source;
}

// The system tells subclasses apart by procedure and id together, so the destructor removes each
// with the id it was installed with.
constexpr UINT_PTR kEditSubclass = 1;
constexpr UINT_PTR kListSubclass = 2;
constexpr int kMostRowsShown = 8;

// Matching and filling the box use target alone; shown is only the text of the list's row.
struct Completion {
    std::wstring target;
    std::wstring shown;  // the target, a tab, and what the system calls the port
};

std::vector<Completion> ReadPorts() {
    std::vector<Completion> completions;
    try {
        for (const PortInfo& port : CurrentSource()()) {
            // The by-id path wins where the port has one. Without it, a device path of COM3 gives
            // the target "COM3:".
            const std::string& path = port.byIdPath.empty() ? port.devicePath : port.byIdPath;
            const std::string& name = port.friendlyName.empty() ? port.product : port.friendlyName;
            Completion completion;
            completion.target = win32_ui::Widen(path + ":");
            completion.shown = completion.target + L"\t" + win32_ui::Widen(name);
            completions.push_back(std::move(completion));
        }
    } catch (const std::exception&) {
        // A list that cannot be read offers nothing; typing works as ever.
    }
    return completions;
}

// The extra character is room for the terminator GetWindowTextW writes; the resize then cuts the
// text to the count really copied.
std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

// The drop-down list under a text box: the ports whose target starts with what is typed,
// case as typed, as the Qt half's completer matches. The box keeps the focus throughout.
class PortDropDown {
  public:
    // The list starts hidden and without size; Update gives it both place and size. It is a popup
    // owned by the box's parent, so it can reach past the dialog's edge and is destroyed along
    // with that parent. When it cannot be created, no subclass is installed and Made() returns
    // false.
    explicit PortDropDown(HWND edit) : edit_(edit) {
        list_ = ::CreateWindowExW(
            WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"LISTBOX", L"",
            WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
            0, 0, 0, 0, ::GetParent(edit), nullptr, nullptr, nullptr);
        if (list_ == nullptr) return;
        ::SendMessageW(list_, WM_SETFONT, ::SendMessageW(edit, WM_GETFONT, 0, 0), FALSE);
        ::SetWindowSubclass(edit_, OnEditMessage, kEditSubclass, reinterpret_cast<DWORD_PTR>(this));
        ::SetWindowSubclass(list_, OnListMessage, kListSubclass, reinterpret_cast<DWORD_PTR>(this));
    }
    ~PortDropDown() {
        ::RemoveWindowSubclass(edit_, OnEditMessage, kEditSubclass);
        // The owner's destruction may already have taken the list, so the handle is checked before
        // use.
        if (::IsWindow(list_)) {
            ::RemoveWindowSubclass(list_, OnListMessage, kListSubclass);
            ::DestroyWindow(list_);
        }
    }
    PortDropDown(const PortDropDown&) = delete;
    PortDropDown& operator=(const PortDropDown&) = delete;

    bool Made() const { return list_ != nullptr; }

  private:
    bool Shown() const { return ::IsWindow(list_) && ::IsWindowVisible(list_); }

    void Hide() {
        if (::IsWindow(list_)) ::ShowWindow(list_, SW_HIDE);
    }

    // Fills the list with the matches of the text typed and shows it under the box, or hides
    // it when nothing is typed or nothing matches.
    void Update() {
        // The rows added below and shown_ must stay in step, because Choose uses a row's index to
        // look up its target. The list has no sorting style, so rows keep the order in which they
        // are added.
        const std::wstring typed = TextOf(edit_);
        shown_.clear();
        ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
        if (!typed.empty()) {
            for (const Completion& completion : ports_) {
                // A typed text longer than the target compares unequal too. With ports COM1 and
                // COM10, typing "COM1" offers "COM1:" and "COM10:".
                if (completion.target.compare(0, typed.size(), typed) != 0) continue;
                // A target already typed in full has nothing left to complete, so "COM1:" alone
                // hides the list.
                if (completion.target == typed) continue;
                shown_.push_back(completion.target);
                ::SendMessageW(list_, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(completion.shown.c_str()));
            }
        }
        if (shown_.empty()) return Hide();
        RECT box{};
        ::GetWindowRect(edit_, &box);
        const int row = static_cast<int>(::SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0));
        // With 12 matches the window is 8 rows high and the other 4 are reached by scrolling.
        const int rows = std::min(static_cast<int>(shown_.size()), kMostRowsShown);
        const int width = std::max<int>(box.right - box.left, 2 * (box.right - box.left));
        ::SetWindowPos(list_, HWND_TOPMOST, box.left, box.bottom, width,
                       rows * row + 2 * ::GetSystemMetrics(SM_CYBORDER),
                       SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }

    // An index outside shown_, such as the -1 of LB_ERR, is ignored. Setting the text sends no
    // WM_CHAR, so the list hidden here is not opened again by Update. The caret ends up behind the
    // target, ready for more typing.
    void Choose(int index) {
        if (index < 0 || static_cast<size_t>(index) >= shown_.size()) return;
        const std::wstring target = shown_[static_cast<size_t>(index)];
        Hide();
        ::SetWindowTextW(edit_, target.c_str());
        ::SendMessageW(edit_, EM_SETSEL, target.size(), target.size());
    }

    // Moves the selection and wraps at both ends. With 3 rows, Down from row 2 gives 3 % 3 = 0,
    // and Up from row 0 gives -1 and so row 2. With no selection LB_GETCURSEL is -1, so Down picks
    // the first row and Up, at -2, the last. Called only while the list is shown, when count is
    // above 0.
    void Move(int by) {
        const int count = static_cast<int>(shown_.size());
        int at = static_cast<int>(::SendMessageW(list_, LB_GETCURSEL, 0, 0)) + by;
        at = at < 0 ? count - 1 : at % count;
        ::SendMessageW(list_, LB_SETCURSEL, at, 0);
    }

    // Returns whether the key was the list's.
    bool OnKey(WPARAM key) {
        // Down opens a hidden list without selecting a row. If nothing matches, the list stays
        // hidden and the key goes on to the box.
        if (key == VK_DOWN && !Shown()) {
            Update();
            return Shown();
        }
        if (!Shown()) return false;
        switch (key) {
            case VK_DOWN:
                Move(1);
                return true;
            case VK_UP:
                Move(-1);
                return true;
            case VK_ESCAPE:
                Hide();
                return true;
            case VK_RETURN: {
                const int selected = static_cast<int>(::SendMessageW(list_, LB_GETCURSEL, 0, 0));
                // With no row selected, Enter is not taken here and goes on to the box's own
                // handling.
                if (selected == LB_ERR) return false;
                Choose(selected);
                return true;
            }
            default:
                return false;
        }
    }

    // Runs ahead of the box's own procedure. Cases that break pass the message on at the end;
    // those that return have either used it up or already passed it on.
    static LRESULT CALLBACK OnEditMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR, DWORD_PTR data) {
        auto* self = reinterpret_cast<PortDropDown*>(data);
        switch (message) {
            case WM_SETFOCUS:
                // Ports are read again each time the box gains the focus, so one plugged in since
                // is offered; typing then filters this copy without listing the ports anew.
                self->ports_ = ReadPorts();
                break;
            case WM_KILLFOCUS:
                self->Hide();
                break;
            case WM_GETDLGCODE:
                // While the list is down, Enter and Escape are its own, not the dialog's.
                if (self->Shown() && lparam != 0) {
                    // For this message lparam is either null, for a general question, or points to
                    // the key message being decided on.
                    const MSG* pending = reinterpret_cast<const MSG*>(lparam);
                    if (pending->message == WM_KEYDOWN &&
                        (pending->wParam == VK_RETURN || pending->wParam == VK_ESCAPE))
                        return DLGC_WANTALLKEYS;
                }
                break;
            case WM_KEYDOWN:
                if (self->OnKey(wparam)) return 0;
                break;
            case WM_CHAR:
                // These characters follow the key presses OnKey has seen. They skip Update, which
                // would otherwise reopen a list that Enter or Escape has just closed.
                if (wparam == L'\r' || wparam == 0x1B) {
                    if (self->Shown()) return 0;
                    break;
                }
                {
                    // The box must take the character first, since Update reads the text back from
                    // it.
                    const LRESULT result = ::DefSubclassProc(window, message, wparam, lparam);
                    self->Update();
                    return result;
                }
            case WM_NCDESTROY: {
                // The rest of the chain runs before the delete, because the destructor removes
                // this subclass. Nothing may touch self afterwards.
                const LRESULT result = ::DefSubclassProc(window, message, wparam, lparam);
                delete self;
                return result;
            }
            default:
                break;
        }
        return ::DefSubclassProc(window, message, wparam, lparam);
    }

    static LRESULT CALLBACK OnListMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR, DWORD_PTR data) {
        auto* self = reinterpret_cast<PortDropDown*>(data);
        switch (message) {
            case WM_MOUSEACTIVATE:
                // Keeps a click from activating the list's window and so taking activation from
                // the dialog.
                return MA_NOACTIVATE;
            case WM_LBUTTONUP: {
                // The list finishes its own handling of the click before Choose hides it.
                const LRESULT result = ::DefSubclassProc(window, message, wparam, lparam);
                const LRESULT hit = ::SendMessageW(window, LB_ITEMFROMPOINT, 0, lparam);
                // A high word other than 0 means the point lies outside the list's client area;
                // the low word then names merely the nearest row, which must not be chosen.
                if (HIWORD(hit) == 0) self->Choose(LOWORD(hit));
                return result;
            }
            default:
                return ::DefSubclassProc(window, message, wparam, lparam);
        }
    }

    // The box is not owned: its destruction is what ends this object.
    HWND edit_;
    HWND list_ = nullptr;
    std::vector<Completion> ports_;
    std::vector<std::wstring> shown_;
};

}  // namespace

// Returns the source it replaces, so that a caller can put it back. A box that already has the
// focus keeps its ports until it gains the focus again.
PortListSource SetPortListSource(PortListSource source) {
    return std::exchange(CurrentSource(), std::move(source));
}

// If the list could not be made, the unique_ptr frees the object here and the box works on without
// completion.
void AttachPortCompleter(Edit& edit) {
    // Owned by the box from here on: its last message frees it.
    auto dropDown = std::make_unique<PortDropDown>(edit.GetImpl().control);
    if (dropDown->Made()) static_cast<void>(dropDown.release());
}

}  // namespace platform
