#include "host/windows/console_backend.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "host/too_small.h"
#include "host/windows/console_frame.h"
#include "host/windows/console_mouse.h"
#include "host/windows/console_state.h"
#include "host/windows/wide_text.h"

namespace host {
namespace {

std::int64_t ticks() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Blanks `count` cells from `at` in `attribute`.
void fill(COORD at, int count, WORD attribute) {
    DWORD done = 0;
    const auto cells = static_cast<DWORD>(count);
    FillConsoleOutputCharacterW(console_output(), L' ', cells, at, &done);
    FillConsoleOutputAttribute(console_output(), attribute, cells, at, &done);
}

}  // namespace

ConsoleBackend::ConsoleBackend() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    ticks_per_second_ = std::max<std::int64_t>(1, frequency.QuadPart);
    start_ticks_ = ticks();
    measure_window();
}

std::int64_t ConsoleBackend::now_ms() {
    const std::int64_t elapsed = ticks() - start_ticks_;
    return elapsed / ticks_per_second_ * 1000 +
           elapsed % ticks_per_second_ * 1000 / ticks_per_second_;
}

std::uint8_t ConsoleBackend::read_code() {
    while (codes_.empty()) {
        const std::array<HANDLE, 2> waits = {console_stop_event(), console_input()};
        const DWORD ready = WaitForMultipleObjects(2, waits.data(), FALSE, INFINITE);
        if (ready == WAIT_OBJECT_0) console_end_by_request();
        if (ready == WAIT_OBJECT_0 + 1) read_events();
        if (ready == WAIT_FAILED) console_end_by_request();  // the console went away
    }
    const std::uint8_t code = codes_.front();
    codes_.pop_front();
    if (after_zero_ && code == key_mouse.code && !mouse_events_.empty()) {
        set_mouse_event(mouse_events_.front());
        mouse_events_.pop_front();
    }
    after_zero_ = !after_zero_ && code == 0;
    return code;
}

void ConsoleBackend::read_events() {
    std::array<INPUT_RECORD, 64> events{};
    DWORD count = 0;
    if (!ReadConsoleInputW(console_input(), events.data(), events.size(), &count)) {
        console_end_by_request();
    }
    std::vector<std::uint8_t> decoded;
    for (DWORD i = 0; i < count; ++i) {
        const INPUT_RECORD& event = events[i];
        if (event.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
            const DWORD state = key.dwControlKeyState;
            const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
                             (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
            keys_.translate(
                {key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode, key.wVirtualScanCode,
                 static_cast<char16_t>(key.uChar.UnicodeChar), alt},
                decoded);
        } else if (event.EventType == MOUSE_EVENT) {
            const MOUSE_EVENT_RECORD& mouse = event.Event.MouseEvent;
            if (const auto translated =
                    console_mouse_event({mouse.dwButtonState, mouse.dwEventFlags,
                                         mouse.dwMousePosition.X - window_left_,
                                         mouse.dwMousePosition.Y - window_top_})) {
                mouse_events_.push_back(*translated);
                decoded.insert(decoded.end(), {0, key_mouse.code});
            }
        } else if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            measure_window();
            have_sent_ = false;
            showing_too_small_ = false;
            show();
        }
    }
    // Keys pressed in a window too small to show the screen go nowhere.
    if (!showing_too_small_) {
        codes_.insert(codes_.end(), decoded.begin(), decoded.end());
    } else {
        mouse_events_.clear();
    }
}

void ConsoleBackend::sleep_until(std::int64_t ms) {
    for (std::int64_t now = now_ms(); now < ms; now = now_ms()) {
        const auto timeout = static_cast<DWORD>(std::min<std::int64_t>(ms - now, 60'000));
        if (WaitForSingleObject(console_stop_event(), timeout) == WAIT_OBJECT_0) {
            console_end_by_request();
        }
    }
}

void ConsoleBackend::present(const TextScreen& screen) {
    wanted_ = screen;
    have_wanted_ = true;
    show();
}

void ConsoleBackend::measure_window() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console_output(), &info)) return;
    window_top_ = info.srWindow.Top;
    window_left_ = info.srWindow.Left;
    window_rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
    window_columns_ = info.srWindow.Right - info.srWindow.Left + 1;
}

void ConsoleBackend::show() {
    if (!have_wanted_) return;
    const auto at = [this](int row, int column) {
        return COORD{static_cast<SHORT>(window_left_ + column),
                     static_cast<SHORT>(window_top_ + row)};
    };
    if (!have_sent_) {
        // Everything outside the screen is black, and the screen is drawn whole.
        for (int row = 0; row < window_rows_; ++row) fill(at(row, 0), window_columns_, 0x00);
    }
    CONSOLE_CURSOR_INFO cursor_info{};
    if (window_rows_ < screen_rows || window_columns_ < screen_columns) {
        if (!showing_too_small_) {
            const std::wstring message =
                utf8_to_wide(too_small_message(window_rows_, window_columns_, screen_rows));
            fill(at(0, 0), window_columns_, 0x07);
            DWORD done = 0;
            WriteConsoleOutputCharacterW(console_output(), message.data(),
                                         static_cast<DWORD>(message.size()), at(0, 0), &done);
            cursor_info = {1, FALSE};
            SetConsoleCursorInfo(console_output(), &cursor_info);
        }
        showing_too_small_ = true;
        have_sent_ = false;
        return;
    }
    showing_too_small_ = false;
    if (const auto area = changed_cells(have_sent_ ? &sent_ : nullptr, wanted_)) {
        std::vector<CHAR_INFO> cells;
        for (const ConsoleCell cell : console_cells(wanted_, *area)) {
            CHAR_INFO info{};
            info.Char.UnicodeChar = static_cast<WCHAR>(cell.glyph);
            info.Attributes = cell.attribute;
            cells.push_back(info);
        }
        const COORD top_left = at(area->top, area->left);
        const COORD bottom_right = at(area->bottom, area->right);
        SMALL_RECT region{top_left.X, top_left.Y, bottom_right.X, bottom_right.Y};
        WriteConsoleOutputW(console_output(), cells.data(),
                            COORD{static_cast<SHORT>(area->right - area->left + 1),
                                  static_cast<SHORT>(area->bottom - area->top + 1)},
                            COORD{0, 0}, &region);
    }
    const Cursor& cursor = wanted_.cursor;
    if (!have_sent_ || !(cursor == sent_.cursor)) {
        cursor_info = {cursor_percent(cursor), cursor.visible ? TRUE : FALSE};
        SetConsoleCursorInfo(console_output(), &cursor_info);
        SetConsoleCursorPosition(console_output(), at(cursor.row, cursor.column));
    }
    sent_ = wanted_;
    have_sent_ = true;
}

}  // namespace host
