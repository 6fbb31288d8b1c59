// Terminal key bytes to console codes.
#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "host/cp437.h"
#include "host/keys.h"
#include "host/paste.h"
#include "host/terminal/kitty_keys.h"

namespace host {
namespace {

constexpr std::uint8_t esc = 0x1B;
// What brackets a paste (mode 2004): ESC [ 200 ~ before it, and this after it.
constexpr std::uint32_t paste_start_number = 200;
constexpr std::string_view paste_end = "\x1b[201~";

// The shapes a key's escape sequence comes in; m is a modifier (Shift, Ctrl, ...), which is
// taken as the plain key.
enum class Form : std::uint8_t {
    csi,            // ESC [ X, and ESC [ 1 ; m X
    csi_plain,      // ESC [ X only
    csi_modified,   // ESC [ 1 X and ESC [ 1 ; m X only
    csi_number,     // ESC [ n ~ and ESC [ n ; m ~; rxvt ends in $, ^ or @ for its modifiers
    ss3,            // ESC O X, and old xterm's ESC O m X
    linux_console,  // ESC [ [ X
};

struct KeyForm {
    Form form;
    std::uint8_t tag;  // the final byte X, or the number n of Form::csi_number
    Key key;
};

// Every sequence read as a key: those of the terminfo entries xterm, xterm-256color, screen,
// tmux, linux, rxvt, vt100, vt220 and ansi, and the SCO console's. Where two terminals give
// one sequence two meanings, the one kept is named.
constexpr KeyForm key_forms[] = {
    // The cursor keys, in normal and in application mode.
    {Form::csi, 'A', key_up},
    {Form::csi, 'B', key_down},
    {Form::csi, 'C', key_right},
    {Form::csi, 'D', key_left},
    {Form::csi, 'H', key_home},
    {Form::csi, 'F', key_end},
    {Form::ss3, 'A', key_up},
    {Form::ss3, 'B', key_down},
    {Form::ss3, 'C', key_right},
    {Form::ss3, 'D', key_left},
    {Form::ss3, 'H', key_home},
    {Form::ss3, 'F', key_end},
    {Form::ss3, 'M', key_enter},  // the keypad's
    // The VT220's editing and function keys; rxvt's Home, End and F1 to F4.
    {Form::csi_number, 1, key_home},
    {Form::csi_number, 7, key_home},
    {Form::csi_number, 4, key_end},
    {Form::csi_number, 8, key_end},
    {Form::csi_number, 2, key_insert},
    {Form::csi_number, 3, key_delete},
    {Form::csi_number, 5, key_pgup},
    {Form::csi_number, 6, key_pgdn},
    {Form::csi_number, 11, key_f1},
    {Form::csi_number, 12, key_f2},
    {Form::csi_number, 13, key_f3},
    {Form::csi_number, 14, key_f4},
    {Form::csi_number, 15, key_f5},
    {Form::csi_number, 17, key_f6},
    {Form::csi_number, 18, key_f7},
    {Form::csi_number, 19, key_f8},
    {Form::csi_number, 20, key_f9},
    {Form::csi_number, 21, key_f10},
    {Form::csi_number, 23, key_f11},
    {Form::csi_number, 24, key_f12},
    // F1 to F4 on the VT100's PF keys; xterm's modified ones are ESC [ 1 ; m P to S.
    {Form::ss3, 'P', key_f1},
    {Form::ss3, 'Q', key_f2},
    {Form::ss3, 'R', key_f3},
    {Form::ss3, 'S', key_f4},
    {Form::csi_modified, 'P', key_f1},
    {Form::csi_modified, 'Q', key_f2},
    {Form::csi_modified, 'R', key_f3},
    {Form::csi_modified, 'S', key_f4},
    // The VT100's F5 to F10 are keys of its keypad in application mode, which xterm's keypad
    // would send too, but only after ESC =, which is never sent.
    {Form::ss3, 't', key_f5},
    {Form::ss3, 'u', key_f6},
    {Form::ss3, 'v', key_f7},
    {Form::ss3, 'l', key_f8},
    {Form::ss3, 'w', key_f9},
    {Form::ss3, 'x', key_f10},
    {Form::linux_console, 'A', key_f1},
    {Form::linux_console, 'B', key_f2},
    {Form::linux_console, 'C', key_f3},
    {Form::linux_console, 'D', key_f4},
    {Form::linux_console, 'E', key_f5},
    // The SCO console's (ansi): its Home, End and arrows are the forms above. Its plain
    // ESC [ P to S are its F4 to F7, while with a 1 they are xterm's F1 to F4. The Linux
    // console's keypad 5 (NumLock off) sends ESC [ G as well, and reads as PgDn.
    {Form::csi_plain, 'I', key_pgup},
    {Form::csi_plain, 'G', key_pgdn},
    {Form::csi_plain, 'L', key_insert},
    {Form::csi_plain, 'M', key_f1},
    {Form::csi_plain, 'N', key_f2},
    {Form::csi_plain, 'O', key_f3},
    {Form::csi_plain, 'P', key_f4},
    {Form::csi_plain, 'Q', key_f5},
    {Form::csi_plain, 'R', key_f6},
    {Form::csi_plain, 'S', key_f7},
    {Form::csi_plain, 'T', key_f8},
    {Form::csi_plain, 'U', key_f9},
    {Form::csi_plain, 'V', key_f10},
    {Form::csi_plain, 'W', key_f11},
    {Form::csi_plain, 'X', key_f12},
};

bool matches(Form wanted, Form given) {
    return wanted == given ||
           (wanted == Form::csi && (given == Form::csi_plain || given == Form::csi_modified));
}

void emit(Form form, std::uint32_t tag, std::vector<std::uint8_t>& codes) {
    for (const KeyForm& entry : key_forms) {
        if (entry.tag != tag || !matches(entry.form, form)) continue;
        if (entry.key.extended) codes.push_back(0);
        codes.push_back(entry.key.code);
        return;
    }
}

bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

bool is_parameter(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

std::optional<int> escape_delay_named(const char* escdelay) {
    if (escdelay == nullptr) return std::nullopt;
    const std::string_view text(escdelay);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 10000) {
        return std::nullopt;
    }
    return value;
}

int escape_delay_from(const char* escdelay, const char* ssh_connection, const char* ssh_tty) {
    const bool remote = (ssh_connection != nullptr && *ssh_connection != '\0') ||
                        (ssh_tty != nullptr && *ssh_tty != '\0');
    return escape_delay_named(escdelay).value_or(remote ? remote_escape_delay_ms
                                                        : default_escape_delay_ms);
}

KeyDecoder::KeyDecoder(int escape_delay_ms, InputCharset charset, bool ask_terminal)
    : escape_delay_ms_(escape_delay_ms),
      charset_(charset),
      may_ask_(ask_terminal),
      asking_(ask_terminal) {}

std::optional<std::int64_t> KeyDecoder::deadline() const {
    // A paste ends with its end marker; only a terminal that lost it ends one by silence.
    if (state_ == State::paste) return last_byte_ms_ + answer_patience_ms;
    // While the terminal's answer is awaited it, not a timer, ends a half-received key: it
    // comes after the key's rest, however slow the link. Its own ESC may come alone, too.
    if (asking_ && queries_pending_ > 0) {
        const std::int64_t answer_due = query_ms_ + std::max(answer_patience_ms, escape_delay_ms_);
        if (state_ == State::ground) return answer_due;
        return std::max(answer_due, last_byte_ms_ + escape_delay_ms_);
    }
    if (state_ == State::ground) return std::nullopt;
    return last_byte_ms_ + escape_delay_ms_;
}

bool KeyDecoder::wants_query() const {
    return asking_ && state_ != State::ground && state_ != State::paste && queries_pending_ == 0;
}

void KeyDecoder::query_sent(std::int64_t ms) {
    if (queries_pending_++ == 0) query_ms_ = ms;
}

void KeyDecoder::give_up_on_answer(std::int64_t ms) {
    if (!asking_ || queries_pending_ == 0) return;
    if (ms <= query_ms_ + std::max(answer_patience_ms, escape_delay_ms_)) return;
    // No answer in all that time: from here on the wait alone decides.
    asking_ = false;
    queries_pending_ = 0;
}

void KeyDecoder::expire(std::int64_t ms, std::vector<std::uint8_t>& codes) {
    give_up_on_answer(ms);
    const auto due = deadline();
    if (!due || ms <= *due) return;
    if (state_ == State::escape) codes.push_back(esc);
    if (state_ == State::paste) finish_paste(codes);
    state_ = State::ground;
    utf8_ = Utf8Decoder{};
    locale_state_ = std::mbstate_t{};
}

void KeyDecoder::feed(std::uint8_t byte, std::int64_t ms, std::vector<std::uint8_t>& codes) {
    expire(ms, codes);
    gap_ms_ = ms - last_byte_ms_;
    last_byte_ms_ = ms;
    switch (state_) {
        case State::ground:
            return ground(byte, codes);
        case State::escape:
            return escape(byte, codes);
        case State::csi:
            return csi(byte, codes);
        case State::ss3:
            return ss3(byte, codes);
        case State::linux_fkey:
            return linux_fkey(byte, codes);
        case State::utf8:
            return utf8(byte, codes);
        case State::locale_char:
            return locale_char(byte, codes);
        case State::paste:
            paste(byte);
            if (paste_end_seen_ == paste_end.size()) finish_paste(codes);
            return;
    }
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<std::uint8_t>& codes) {
    if (byte == esc) {
        state_ = State::escape;
    } else if (byte == '\r' || byte == '\n') {
        codes.push_back(key_enter.code);
    } else if (byte == 0x7F || byte == 0x08) {
        codes.push_back(key_backspace.code);
    } else if (byte == 0x00) {
        // Ctrl+Space: a 0 would announce an extended key, so it is not passed on
    } else if (byte < 0x80) {
        codes.push_back(byte);  // printable ASCII, and Ctrl+letter as its control code
    } else if (charset_ == InputCharset::locale) {
        state_ = State::locale_char;
        locale_char(byte, codes);
    } else if (utf8_.take(byte) == Utf8Decoder::Step::pending) {
        state_ = State::utf8;  // a byte that cannot begin a character shows nothing
    }
}

void KeyDecoder::escape(std::uint8_t byte, std::vector<std::uint8_t>& codes) {
    if (byte == '[') {
        start_sequence(State::csi);
    } else if (byte == 'O') {
        start_sequence(State::ss3);
    } else if (byte == esc) {
        codes.push_back(esc);  // Esc pressed twice: the first one was alone
    } else if (gap_ms_ > escape_delay_ms_) {
        // Longer after the ESC than a key's bytes come, and no answer begins so: an Esc, then
        // a key of its own (the ESC was kept only for the terminal's answer).
        state_ = State::ground;
        codes.push_back(esc);
        ground(byte, codes);
    } else if (byte == '0') {
        state_ = State::ground;
        codes.push_back(0);
        codes.push_back(key_alt_0.code);
    } else if (byte == 0x7F || byte == 0x08) {
        state_ = State::ground;  // Alt+Backspace: undo on the sheet
        codes.push_back(0);
        codes.push_back(key_alt_backspace.code);
    } else {
        state_ = State::ground;  // Alt with another key, or a sequence no key has
    }
}

void KeyDecoder::start_sequence(State state) {
    state_ = state;
    numbers_ = {};
    number_count_ = 0;
    marker_ = 0;
    mode_report_ = false;
    foreign_ = false;
}

void KeyDecoder::take_parameter(std::uint8_t byte) {
    if (mode_report_) {
        foreign_ = true;  // nothing follows the $ but the final byte
        return;
    }
    if (byte >= '<' && byte <= '?' && number_count_ == 0 && marker_ == 0 && !foreign_ &&
        state_ == State::csi) {
        marker_ = byte;
        return;
    }
    if (foreign_) return;
    if (byte >= '0' && byte <= '9') {
        if (number_count_ == 0) number_count_ = 1;
        Number& number = numbers_[number_count_ - 1];
        if (++number.digits > max_digits) {
            foreign_ = true;  // also what keeps a long number from wrapping round to a key's
            return;
        }
        number.value = number.value * 10 + static_cast<std::uint32_t>(byte - '0');
    } else if (byte == ';' && state_ == State::csi) {
        if (number_count_ == 0) number_count_ = 1;  // the first was left empty
        if (number_count_ == max_numbers) {
            foreign_ = true;
        } else {
            ++number_count_;
        }
    } else {
        foreign_ = true;  // private markers (< = > ?), sub-parameters, intermediate bytes
    }
}

void KeyDecoder::csi(std::uint8_t byte, std::vector<std::uint8_t>& codes) {
    if (byte == '[' && number_count_ == 0 && marker_ == 0 && !foreign_) {
        state_ = State::linux_fkey;
    } else if (byte == '$' && number_count_ == 1 && marker_ == 0 && !foreign_) {
        finish_csi(byte, codes);  // rxvt's Shift forms end in '$'
    } else if (byte == '$' && marker_ == '?' && !mode_report_) {
        mode_report_ = true;  // the answer to a mode query, never a key: taken whole
    } else if (is_parameter(byte)) {
        take_parameter(byte);
    } else if (is_final(byte)) {
        finish_csi(byte, codes);
    } else {
        state_ = State::ground;  // broken off: drop what came, then take the byte
        ground(byte, codes);
    }
}

void KeyDecoder::finish_csi(std::uint8_t final_byte, std::vector<std::uint8_t>& codes) {
    state_ = State::ground;
    if (marker_ == '?') return take_report(final_byte);
    if (marker_ == '<' && !foreign_) return take_mouse_report(final_byte, codes);
    if (foreign_ || marker_ != 0 || number_count_ > 2) return;
    const Number& first = numbers_[0];
    if (final_byte == '~' && number_count_ == 1 && first.value == paste_start_number) {
        state_ = State::paste;
        paste_bytes_.clear();
        paste_end_seen_ = 0;
        return;
    }
    const bool modifier_given = number_count_ < 2 || numbers_[1].digits > 0;
    if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
        if (number_count_ > 0 && first.digits > 0 && modifier_given) {
            emit(Form::csi_number, first.value, codes);
        }
    } else if (final_byte == 'u') {
        if (kitty_keys_ && number_count_ > 0 && first.digits > 0 && modifier_given) {
            kitty_key_codes(first.value, number_count_ > 1 ? numbers_[1].value : 0, codes);
        }
    } else if (number_count_ == 0) {
        const auto kitty = kitty_keys_ ? kitty_plain_csi_key(final_byte) : std::nullopt;
        if (!kitty) return emit(Form::csi_plain, final_byte, codes);
        if (kitty->extended) codes.push_back(0);
        codes.push_back(kitty->code);
    } else if (first.digits > 0 && first.value == 1 && modifier_given) {
        emit(Form::csi_modified, final_byte, codes);
    }
}

std::vector<MouseReport> KeyDecoder::take_mouse_reports() {
    return std::exchange(mouse_reports_, {});
}

// CSI < button ; column ; row M for a press, m for a release. Only presses of the left button
// and turns of the wheel mean something; a motion report (never asked for) neither.
void KeyDecoder::take_mouse_report(std::uint8_t final_byte, std::vector<std::uint8_t>& codes) {
    if (final_byte != 'M' || number_count_ != 3) return;
    for (const Number& number : numbers_) {
        if (number.digits == 0) return;
    }
    const std::uint32_t button = numbers_[0].value;
    constexpr std::uint32_t modifiers = 4 | 8 | 16;  // Shift, Alt, Ctrl: taken as a plain press
    constexpr std::uint32_t motion = 32, wheel = 64;
    const std::uint32_t plain = button & ~modifiers;
    MouseAction action = MouseAction::click;
    if (plain == wheel) {
        action = MouseAction::wheel_up;
    } else if (plain == wheel + 1) {
        action = MouseAction::wheel_down;
    } else if (plain != 0 || (button & motion) != 0) {
        return;
    }
    mouse_reports_.push_back(MouseReport{action, numbers_[2].value, numbers_[1].value});
    codes.push_back(0);
    codes.push_back(key_mouse.code);
}

void KeyDecoder::paste(std::uint8_t byte) {
    if (byte == static_cast<std::uint8_t>(paste_end[paste_end_seen_])) {
        ++paste_end_seen_;
        return;
    }
    // What looked like the end marker was text; only its ESC can begin the marker again.
    const std::string_view text = paste_end.substr(0, paste_end_seen_);
    paste_end_seen_ = 0;
    for (const char c : text) {
        if (paste_bytes_.size() < paste_limit) paste_bytes_.push_back(c);
    }
    if (byte == esc) {
        paste_end_seen_ = 1;
    } else if (paste_bytes_.size() < paste_limit) {
        paste_bytes_.push_back(static_cast<char>(byte));
    }
}

void KeyDecoder::finish_paste(std::vector<std::uint8_t>& codes) {
    state_ = State::ground;
    std::string text;
    if (charset_ == InputCharset::utf8) {
        text = std::move(paste_bytes_);  // checked where it is used, as every name is
    } else {
        std::mbstate_t state{};
        for (const char c : paste_bytes_) {
            wchar_t wide = 0;
            const std::size_t length = std::mbrtowc(&wide, &c, 1, &state);
            if (length == static_cast<std::size_t>(-2)) continue;
            if (length == static_cast<std::size_t>(-1)) {
                state = std::mbstate_t{};
                continue;
            }
            append_utf8(text, length == 0 ? U'\0' : static_cast<char32_t>(wide));
        }
    }
    paste_bytes_.clear();
    paste_end_seen_ = 0;
    pastes_.push_back(std::move(text));
    codes.push_back(0);
    codes.push_back(key_paste.code);
}

std::vector<std::string> KeyDecoder::take_pastes() {
    return std::exchange(pastes_, {});
}

bool KeyDecoder::take_keyboard_report() {
    return std::exchange(keyboard_report_, false);
}

void KeyDecoder::take_report(std::uint8_t final_byte) {
    // Only asked for when wanted. A terminal that has the protocol never sends the SCO
    // console's forms, so its table holds from here on, before the push has reached it.
    if (final_byte == 'u') keyboard_report_ = kitty_keys_ = true;
    // CSI ? 2026 ; Ps $ y: 1 set, 2 reset, both of which it can be; 0 not known, 3 and 4 fixed.
    constexpr std::uint32_t synchronized_output_mode = 2026;
    if (final_byte == 'y' && mode_report_ && !foreign_ && number_count_ == 2 &&
        numbers_[0].value == synchronized_output_mode) {
        synchronized_output_ = numbers_[1].value == 1 || numbers_[1].value == 2;
    }
    if (final_byte != 'c') return;  // other reports are dropped like unknown keys
    // One answer for each query; one that was given up on may still come.
    if (queries_pending_ > 0) --queries_pending_;
    asking_ = may_ask_;
    answered_ = true;
}

void KeyDecoder::ss3(std::uint8_t byte, std::vector<std::uint8_t>& codes) {
    if (is_parameter(byte)) {
        take_parameter(byte);
    } else if (is_final(byte)) {
        finish_ss3(byte, codes);
    } else {
        state_ = State::ground;
        ground(byte, codes);
    }
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte, std::vector<std::uint8_t>& codes) {
    state_ = State::ground;
    if (!foreign_) emit(Form::ss3, final_byte, codes);
}

void KeyDecoder::linux_fkey(std::uint8_t byte, std::vector<std::uint8_t>& codes) {
    state_ = State::ground;
    if (is_final(byte)) {
        emit(Form::linux_console, byte, codes);
    } else if (!is_parameter(byte)) {
        ground(byte, codes);
    }
}

void KeyDecoder::utf8(std::uint8_t byte, std::vector<std::uint8_t>& codes) {
    switch (utf8_.take(byte)) {
        case Utf8Decoder::Step::pending:
            return;
        case Utf8Decoder::Step::character:
            state_ = State::ground;
            return take_character(utf8_.character(), codes);
        case Utf8Decoder::Step::broken:
        case Utf8Decoder::Step::not_a_lead:
            state_ = State::ground;  // a broken character shows nothing
            return ground(byte, codes);
    }
}

void KeyDecoder::locale_char(std::uint8_t byte, std::vector<std::uint8_t>& codes) {
    if (byte < 0x20 || byte == 0x7F) {
        state_ = State::ground;  // a control breaks off a character of several bytes
        locale_state_ = std::mbstate_t{};
        return ground(byte, codes);
    }
    wchar_t wide = 0;
    const char c = static_cast<char>(byte);
    const std::size_t length = std::mbrtowc(&wide, &c, 1, &locale_state_);
    if (length == static_cast<std::size_t>(-2)) return;  // more bytes to come
    state_ = State::ground;
    if (length == static_cast<std::size_t>(-1)) {
        locale_state_ = std::mbstate_t{};  // not a character of the locale's set
        return;
    }
    // glibc's wide characters are Unicode code points.
    take_character(static_cast<char32_t>(wide), codes);
}

void KeyDecoder::take_character(char32_t character, std::vector<std::uint8_t>& codes) {
    if (const auto code = unicode_to_cp437(character)) codes.push_back(*code);
}

}  // namespace host
