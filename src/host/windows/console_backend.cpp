#include "host/windows/console_backend.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/too_small.h"
#include "host/windows/console_frame.h"
#include "host/windows/console_mouse.h"
#include "host/windows/console_state.h"
#include "host/windows/wide_text.h"

namespace host {
namespace {

constexpr DWORD size_check_ms = 250;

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
    // At least 1, since now_ms() divides by it.
    ticks_per_second_ = std::max<std::int64_t>(1, frequency.QuadPart);
    start_ticks_ = ticks();
    measure_window();
}

std::int64_t ConsoleBackend::now_ms() {
    const std::int64_t elapsed = ticks() - start_ticks_;
    // Whole seconds and the remainder are scaled apart, so that a large tick count is not
    // multiplied by 1000. At 10,000,000 ticks a second, 25,000,000 ticks give 2000 + 500 = 2500
    // ms.
    return elapsed / ticks_per_second_ * 1000 +
           elapsed % ticks_per_second_ * 1000 / ticks_per_second_;
}

std::uint8_t ConsoleBackend::read_code() {
    while (queued_.empty()) {
        // A window resized without an event (one with a scrollback buffer sends none) is seen
        // within a moment.
        if (measure_window()) redraw();
        const std::array<HANDLE, 2> waits = {console_stop_event(), console_input()};
        const DWORD ready = WaitForMultipleObjects(2, waits.data(), FALSE, size_check_ms);
        if (ready == WAIT_OBJECT_0) console_end_by_request();
        if (ready == WAIT_OBJECT_0 + 1) read_events();
        if (ready == WAIT_FAILED) console_end_by_request();  // the console went away
    }
    return queued_.take();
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
            keys_.translate(
                {key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode, key.wVirtualScanCode,
                 static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState},
                decoded);
        } else if (event.EventType == MOUSE_EVENT) {
            const MOUSE_EVENT_RECORD& mouse = event.Event.MouseEvent;
            if (const auto translated = console_mouse_event(
                    {mouse.dwButtonState, mouse.dwEventFlags,
                     mouse.dwMousePosition.X - window_left_,
                     mouse.dwMousePosition.Y - window_top_ + first_shown_row(window_rows_)})) {
                queued_.mouse_events.push_back(*translated);
                decoded.insert(decoded.end(), {0, key_mouse.code});
            }
        } else if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            measure_window();
            redraw();
        }
    }
    // Keys pressed in a window too small to show the screen go nowhere, but for the way out:
    // the run ends as when the picker is left.
    if (showing_too_small_ && quits_too_small(decoded)) {
        console_restore();
        std::exit(0);
    }
    if (!showing_too_small_) {
        queued_.codes.insert(queued_.codes.end(), decoded.begin(), decoded.end());
    } else {
        queued_.mouse_events.clear();
    }
}

void ConsoleBackend::sleep_until(std::int64_t ms) {
    for (std::int64_t now = now_ms(); now < ms; now = now_ms()) {
        // The cap keeps the 64-bit difference within a DWORD; longer sleeps go round the loop,
        // which reads the clock again each time.
        const auto timeout = static_cast<DWORD>(std::min<std::int64_t>(ms - now, 60'000));
        if (WaitForSingleObject(console_stop_event(), timeout) == WAIT_OBJECT_0) {
            console_end_by_request();
        }
    }
}

void ConsoleBackend::present(const TextScreen& screen) {
    // A copy is kept so that a resize can draw the frame again while the program is waiting for a
    // key.
    wanted_ = screen;
    have_wanted_ = true;
    show();
}

bool ConsoleBackend::measure_window() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console_output(), &info)) return false;
    const SMALL_RECT window = info.srWindow;
    const int rows = window.Bottom - window.Top + 1, columns = window.Right - window.Left + 1;
    if (buffer_fit_.fit_now({info.dwSize.X, info.dwSize.Y, window.Top, window.Left, rows, columns},
                            now_ms())) {
        // The console grew the buffer or moved the window: the buffer is made the window again,
        // which leaves the screen's cells where they were drawn.
        console_fit_buffer(window);
        GetConsoleScreenBufferInfo(console_output(), &info);
    }
    const SMALL_RECT shown = info.srWindow;
    return set_window(shown.Top, shown.Left, shown.Bottom - shown.Top + 1,
                      shown.Right - shown.Left + 1);
}

bool ConsoleBackend::set_window(int top, int left, int rows, int columns) {
    // Compared before the fields are overwritten below.
    const bool changed = top != window_top_ || left != window_left_ || rows != window_rows_ ||
                         columns != window_columns_;
    window_top_ = top;
    window_left_ = left;
    window_rows_ = rows;
    window_columns_ = columns;
    return changed;
}

void ConsoleBackend::redraw() {
    have_sent_ = false;
    showing_too_small_ = false;
    show();
}

void ConsoleBackend::show() {
    if (!have_wanted_) return;
    const int top_row = first_shown_row(window_rows_);
    const auto at = [this, top_row](int row, int column) {
        return COORD{static_cast<SHORT>(window_left_ + column),
                     static_cast<SHORT>(window_top_ + std::max(row - top_row, 0))};
    };
    if (!have_sent_) {
        // Everything outside the screen is black, and the screen is drawn whole.
        for (int row = 0; row < window_rows_; ++row) {
            fill(COORD{static_cast<SHORT>(window_left_), static_cast<SHORT>(window_top_ + row)},
                 window_columns_, 0x00);
        }
    }
    CONSOLE_CURSOR_INFO cursor_info{};
    if (!holds_screen(window_rows_, window_columns_)) {
        if (!showing_too_small_) {
            const std::wstring message =
                utf8_to_wide(too_small_message("Window", window_rows_, window_columns_));
            const COORD home{static_cast<SHORT>(window_left_), static_cast<SHORT>(window_top_)};
            fill(home, window_columns_, 0x07);
            DWORD done = 0;
            WriteConsoleOutputCharacterW(console_output(), message.data(),
                                         static_cast<DWORD>(message.size()), home, &done);
            cursor_info = {1, FALSE};
            SetConsoleCursorInfo(console_output(), &cursor_info);
        }
        showing_too_small_ = true;
        have_sent_ = false;
        return;
    }
    showing_too_small_ = false;
    // Without a sent frame to compare with, the area is the whole screen.
    auto area = changed_cells(have_sent_ ? &sent_ : nullptr, wanted_);
    if (area) area->top = std::max(area->top, top_row);  // the rows the window leaves out
    // When only row 0 changed and the window leaves it out, top becomes 1 with bottom 0, and there
    // is nothing to write.
    if (area && area->top <= area->bottom) {
        std::vector<CHAR_INFO> cells;
        for (const ConsoleCell cell : console_cells(wanted_, *area)) {
            CHAR_INFO info{};
            info.Char.UnicodeChar = static_cast<WCHAR>(cell.glyph);
            info.Attributes = cell.attribute;
            cells.push_back(info);
        }
        const COORD top_left = at(area->top, area->left);
        const COORD bottom_right = at(area->bottom, area->right);
        // The region's ends are inclusive, while the size passed below is a count: columns 10 to
        // 12 are 3 wide.
        SMALL_RECT region{top_left.X, top_left.Y, bottom_right.X, bottom_right.Y};
        WriteConsoleOutputW(console_output(), cells.data(),
                            COORD{static_cast<SHORT>(area->right - area->left + 1),
                                  static_cast<SHORT>(area->bottom - area->top + 1)},
                            COORD{0, 0}, &region);
    }
    const Cursor& cursor = wanted_.cursor;
    // Writing cells does not move the console's cursor, so it needs setting only when it differs
    // or after a whole redraw.
    if (!have_sent_ || !(cursor == sent_.cursor)) {
        cursor_info = {cursor_percent(cursor), cursor.visible ? TRUE : FALSE};
        SetConsoleCursorInfo(console_output(), &cursor_info);
        SetConsoleCursorPosition(console_output(), at(cursor.row, cursor.column));
    }
    // Row 0 is recorded as sent even when the window left it out; a resize goes through redraw(),
    // which ignores sent_ and so draws it once there is room.
    sent_ = wanted_;
    have_sent_ = true;
}

}  // namespace host
