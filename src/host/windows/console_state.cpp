#include "host/windows/console_state.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <vector>

#include "host/mouse.h"

namespace host {
namespace {

constexpr DWORD input_mode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;  // no quick edit
constexpr UINT ended_by_request = 0xC000013A;                              // STATUS_CONTROL_C_EXIT
constexpr DWORD grace_ms = 3000;  // for the main thread to end the run itself

// Global because the control handler's thread and the exit paths restore the console too.
HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
HANDLE stop_event = nullptr;
DWORD saved_input_mode = 0;
DWORD saved_output_mode = 0;
UINT saved_input_code_page = 0;
UINT saved_output_code_page = 0;
CONSOLE_SCREEN_BUFFER_INFO saved_buffer{};
CONSOLE_CURSOR_INFO saved_cursor{};
std::vector<CHAR_INFO> saved_cells;  // the window's, row by row
std::atomic<bool> taken{false};
std::terminate_handler previous_terminate = nullptr;

SHORT window_width(const SMALL_RECT& window) {
    return static_cast<SHORT>(window.Right - window.Left + 1);
}

SHORT window_height(const SMALL_RECT& window) {
    return static_cast<SHORT>(window.Bottom - window.Top + 1);
}

// Row by row: older consoles refuse a single transfer of more than 64 KiB.
void copy_window_rows(bool save) {
    const SMALL_RECT& window = saved_buffer.srWindow;
    const SHORT width = window_width(window);
    if (save) saved_cells.assign(static_cast<std::size_t>(width * window_height(window)), {});
    if (saved_cells.empty()) return;
    for (SHORT row = 0; row < window_height(window); ++row) {
        SMALL_RECT line{window.Left, static_cast<SHORT>(window.Top + row), window.Right,
                        static_cast<SHORT>(window.Top + row)};
        CHAR_INFO* cells = saved_cells.data() + row * width;
        if (save) {
            ReadConsoleOutputW(output, cells, COORD{width, 1}, COORD{0, 0}, &line);
        } else {
            WriteConsoleOutputW(output, cells, COORD{width, 1}, COORD{0, 0}, &line);
        }
    }
}

// Ctrl+C is a key. A console that still raises it as an event (wine's on a terminal does)
// gets it back as the key.
void put_ctrl_c() {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent = {TRUE, 1, 'C', 0x2E, {}, LEFT_CTRL_PRESSED};
    record.Event.KeyEvent.uChar.UnicodeChar = 0x03;
    DWORD written = 0;
    WriteConsoleInputW(input, &record, 1, &written);
}

BOOL WINAPI on_control(DWORD type) {
    if (type == CTRL_C_EVENT) {
        put_ctrl_c();
        return TRUE;
    }
    SetEvent(stop_event);
    // The main thread ends the run from its next wait; should it not come, end it from here.
    Sleep(grace_ms);
    console_end_by_request();
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    console_restore();
    return EXCEPTION_CONTINUE_SEARCH;
}

void on_terminate() {
    console_restore();
    if (previous_terminate != nullptr) previous_terminate();
    std::abort();
}

}  // namespace

bool console_start() {
    input = GetStdHandle(STD_INPUT_HANDLE);
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!GetConsoleMode(input, &saved_input_mode) || !GetConsoleMode(output, &saved_output_mode) ||
        !GetConsoleScreenBufferInfo(output, &saved_buffer)) {
        return false;
    }
    GetConsoleCursorInfo(output, &saved_cursor);
    saved_input_code_page = GetConsoleCP();
    saved_output_code_page = GetConsoleOutputCP();
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stop_event == nullptr) return false;
    copy_window_rows(true);
    taken = true;
    std::atexit(console_restore);
    previous_terminate = std::set_terminate(on_terminate);
    SetUnhandledExceptionFilter(on_crash);
    SetConsoleCtrlHandler(on_control, TRUE);
    // The mouse's events too unless it is left to the console (for selecting text).
    SetConsoleMode(input, input_mode | (mouse_wanted() ? ENABLE_MOUSE_INPUT : 0));
    return true;
}

void console_restore() {
    if (!taken.exchange(false)) return;
    copy_window_rows(false);
    SetConsoleTextAttribute(output, saved_buffer.wAttributes);
    SetConsoleCursorPosition(output, saved_buffer.dwCursorPosition);
    SetConsoleCursorInfo(output, &saved_cursor);
    SetConsoleOutputCP(saved_output_code_page);
    SetConsoleCP(saved_input_code_page);
    SetConsoleMode(output, saved_output_mode);
    SetConsoleMode(input, saved_input_mode);
}

HANDLE console_stop_event() {
    return stop_event;
}

void console_end_by_request() {
    console_restore();
    ExitProcess(ended_by_request);
}

HANDLE console_input() {
    return input;
}

HANDLE console_output() {
    return output;
}

}  // namespace host
