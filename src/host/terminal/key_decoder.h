// Terminal key bytes to console codes: a state machine fed one byte at a time, with the time
// each byte came, so a lone Esc can be told from the start of a key's escape sequence.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "host/mouse.h"
#include "host/utf8.h"

namespace host {

constexpr int default_escape_delay_ms = 40;
// Over ssh the bytes of one key may come in packets far apart.
constexpr int remote_escape_delay_ms = 100;
// How long a query may go unanswered before the terminal is taken for one that never answers;
// until then a half-received key waits for the answer, however slow the link.
constexpr int answer_patience_ms = 2000;
// The primary device attributes query: every terminal answers it, in order with its keys.
constexpr const char* device_attributes_query = "\x1b[c";

// The Esc wait: ESCDELAY as terminals' users set it, in milliseconds; otherwise longer when
// SSH_CONNECTION or SSH_TTY says the terminal is at the other end of a network.
int escape_delay_from(const char* escdelay, const char* ssh_connection, const char* ssh_tty);
// The milliseconds ESCDELAY names, 0 to 10000; nothing for any other text.
std::optional<int> escape_delay_named(const char* escdelay);

// How typed bytes from 0x80 up are read: as UTF-8, or through the C library in the locale's
// character set (LC_CTYPE as it is when they arrive).
enum class InputCharset { utf8, locale };

// A mouse report as the terminal sends it (SGR, mode 1006): cells counted from 1.
struct MouseReport {
    MouseAction action;
    std::uint32_t row, column;
    friend constexpr bool operator==(MouseReport, MouseReport) = default;
};

class KeyDecoder {
  public:
    // `ask_terminal`: the caller sends the device attributes query when wants_query() says.
    explicit KeyDecoder(int escape_delay_ms = default_escape_delay_ms,
                        InputCharset charset = InputCharset::utf8, bool ask_terminal = false);

    // Takes one byte that arrived at `ms`; appends the codes of any key it completes.
    void feed(std::uint8_t byte, std::int64_t ms, std::vector<std::uint8_t>& codes);
    // While a key is half received: the last moment at which the rest of it may come.
    std::optional<std::int64_t> deadline() const;
    // At `ms` past the deadline: a lone Esc is delivered, an unfinished sequence dropped.
    void expire(std::int64_t ms, std::vector<std::uint8_t>& codes);

    // After the bytes of one read: a key is half received and no answer is awaited, so the
    // terminal should be asked. Its answer comes after any rest of the key.
    bool wants_query() const;
    // The device attributes query went out at `ms`.
    void query_sent(std::int64_t ms);
    // Queries sent and not yet answered.
    int queries_pending() const { return queries_pending_; }
    // False once a query went unanswered for answer_patience_ms; an answer turns it on again.
    bool asking() const { return asking_; }
    // Whether the terminal has answered a query at all.
    bool answered() const { return answered_; }

    // The keyboard protocol query (CSI ? u) was answered since the last call: the terminal
    // has the kitty keyboard protocol, whose key forms are read from then on.
    bool take_keyboard_report();
    // The mouse reports whose key_mouse came out since the last call, in order.
    std::vector<MouseReport> take_mouse_reports();
    // The texts, as UTF-8, of the pastes whose key_paste came out since the last call.
    std::vector<std::string> take_pastes();

    // The terminal answered the synchronized output query (CSI ? 2026 $ p) that it has the
    // mode: a frame sent between CSI ? 2026 h and l shows at once, never half drawn.
    bool synchronized_output() const { return synchronized_output_; }

    // Read the kitty keyboard protocol's key forms (while it is pushed).
    void use_kitty_keys(bool on) { kitty_keys_ = on; }

  private:
    enum class State { ground, escape, csi, ss3, linux_fkey, utf8, locale_char, paste };

    // One per state: each takes the byte, or goes back to ground and hands it on.
    void ground(std::uint8_t byte, std::vector<std::uint8_t>& codes);
    void escape(std::uint8_t byte, std::vector<std::uint8_t>& codes);
    void csi(std::uint8_t byte, std::vector<std::uint8_t>& codes);
    void ss3(std::uint8_t byte, std::vector<std::uint8_t>& codes);
    void linux_fkey(std::uint8_t byte, std::vector<std::uint8_t>& codes);
    void utf8(std::uint8_t byte, std::vector<std::uint8_t>& codes);
    void locale_char(std::uint8_t byte, std::vector<std::uint8_t>& codes);
    // Between ESC [ 200 ~ and ESC [ 201 ~: text, kept until the end comes.
    void paste(std::uint8_t byte);
    void finish_paste(std::vector<std::uint8_t>& codes);

    void start_sequence(State state);
    void finish_csi(std::uint8_t final_byte, std::vector<std::uint8_t>& codes);
    void finish_ss3(std::uint8_t final_byte, std::vector<std::uint8_t>& codes);
    // A parameter byte of CSI or SS3: digits build the current number, ';' starts the next.
    void take_parameter(std::uint8_t byte);
    void take_character(char32_t character, std::vector<std::uint8_t>& codes);
    // A report the terminal sent of its own, CSI ? ... with `final_byte`; never a key.
    void take_report(std::uint8_t final_byte);
    // Once the answer awaited is overdue at `ms`, the terminal is taken for one that never
    // answers.
    void give_up_on_answer(std::int64_t ms);
    void take_mouse_report(std::uint8_t final_byte, std::vector<std::uint8_t>& codes);

    int escape_delay_ms_;
    InputCharset charset_;
    State state_ = State::ground;
    std::int64_t last_byte_ms_ = 0;
    std::int64_t gap_ms_ = 0;  // from the byte before to the one being taken

    bool may_ask_;
    bool asking_;
    int queries_pending_ = 0;
    bool keyboard_report_ = false;
    bool kitty_keys_ = false;
    bool synchronized_output_ = false;
    bool answered_ = false;
    std::vector<MouseReport> mouse_reports_;
    std::string paste_bytes_;         // the paste so far, as the terminal sent it
    std::size_t paste_end_seen_ = 0;  // bytes of the end marker matched so far
    std::vector<std::string> pastes_;
    std::int64_t query_ms_ = 0;  // when the oldest query still awaited went out

    // A CSI or SS3 sequence's numbers so far: ESC [ 1 ; 5 A holds 1 and 5.
    struct Number {
        std::uint32_t value = 0;
        int digits = 0;  // none: the number was left empty
    };
    static constexpr std::size_t max_numbers = 3;  // a key's and a modifier; a mouse report's
    static constexpr int max_digits = 5;           // no key's number is longer
    std::array<Number, max_numbers> numbers_{};
    std::size_t number_count_ = 0;  // numbers begun: a digit or a ';' begins one
    std::uint8_t marker_ = 0;       // a private marker (< = > ?) before the numbers, or 0
    bool mode_report_ = false;      // CSI ? ... $: a mode's report (DECRPM) ends in y
    bool foreign_ = false;  // a byte no key's sequence has: the sequence is dropped at its end

    Utf8Decoder utf8_;
    std::mbstate_t locale_state_{};
};

}  // namespace host
