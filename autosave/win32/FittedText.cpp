/*
 * Shortens an argument until the text around it fits its control. FitArgument tries the whole text
 * first, then searches for the largest number of characters to keep; Middle builds each candidate
 * and Fits measures it in the control's own font.
 */
#include "FittedText.h"

#include "base/win32/Handles.h"
#include "base/win32/WideText.h"

namespace {

bool Fits(HWND control, const std::wstring& text) {
    RECT client = {};
    GetClientRect(control, &client);
    // A control 220 wide leaves 200 for the text, with 20, a tenth of that, to spare.
    const int room = client.right - client.right / 11;
    RECT needed = {0, 0, room, 0};
    const WindowDc dc(control);
    const HGDIOBJ old =
        SelectObject(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    // DT_CALCRECT measures without drawing. A single word wider than the room can't wrap and
    // widens the rectangle instead, which is why the width is checked below as well as the height.
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &needed,
              DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc.Get(), old);
    return needed.bottom <= client.bottom && needed.right <= room;
}

// `keep` characters of the text: its start and its end around "...".
std::string Middle(const std::wstring& whole, size_t keep) {
    size_t front = keep / 2;
    size_t back = keep - front;
    // Never half of a surrogate pair at either cut.
    if (front > 0 && IS_HIGH_SURROGATE(whole[front - 1])) {
        --front;
    }
    if (back > 0 && IS_LOW_SURROGATE(whole[whole.size() - back])) {
        --back;
    }
    return Utf8FromWide(whole.substr(0, front) + L"..." + whole.substr(whole.size() - back));
}

}  // namespace

std::wstring FitArgument(HWND control, const std::function<std::wstring(const std::string&)>& words,
                         const std::string& argument) {
    const std::wstring whole = words(argument);
    if (Fits(control, whole)) {
        return whole;
    }
    // The most of the argument that fits, found by halves.
    const std::wstring wide = WideFromUtf8(argument);
    size_t fits = 0;
    size_t tooLong = wide.size();
    // `tooLong` is a length known not to fit, `fits` the best found so far. From 0 and 8 the first
    // try is 4; if that fits, the next is 6.
    while (tooLong - fits > 1) {
        const size_t keep = (fits + tooLong) / 2;
        (Fits(control, words(Middle(wide, keep))) ? fits : tooLong) = keep;
    }
    return words(Middle(wide, fits));
}
