// Pastes in the real terminal, as tmux delivers them to a program that asked for bracketed
// paste: a dropped folder or save opens in the picker, the roster ignores a paste, the name
// editor types it as text; and the mode is off again once fenedit has ended.
#include <gtest/gtest.h>

#include <string>

#include "e2e/fenedit_e2e.h"
#include "support/record_oracle.h"

namespace e2e {
namespace {

class Paste : public InTmux {};

// What a terminal sends when text is pasted: tmux brackets it where the program asked.
void paste(TmuxSession& session, const std::string& text) {
    session.tmux({"set-buffer", "--", text});
    session.tmux({"paste-buffer", "-p", "-d"});
}

TEST_F(Paste, PickerRosterAndNameEditor) {
    SampleSaves saves;
    const std::string before = saves.bytes("OLD/CAMP.SAV");
    TmuxSession session(fenedit_in(saves.path()));
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));

    // A folder as a file manager drops it: quoted, with a blank after it.
    paste(session, "'" + (saves.path() / "OLD").string() + "' ");
    ASSERT_TRUE(
        wait_for_cells(session, {picker_top_border(saves.path() / "OLD"), {9, 10, "../", 0x5E}}));
    ASSERT_TRUE(session.wait_for_text("CAMP.SAV"));
    // Text that names nothing: the listing stays as it is, bar and all.
    paste(session, "no such thing\n");
    paste(session, (saves.path() / "OLD" / "CAMP.SAV").string());
    const Span gwen = {9, 6, " Gwendolyn Ashcombe-Pike ", 0x5E};
    ASSERT_TRUE(wait_for_cells(session, {gwen, {13, 11, " Esc to Quit ", 0x74}}));

    // Enter's and Tab's bytes pasted on the roster open nothing.
    paste(session, "\r\t\r");
    session.send_keys({"Down"});
    ASSERT_TRUE(wait_for_cells(session, {{10, 6, " Hob Tinker              ", 0x5E}}));
    session.send_keys({"Enter"});  // Hob, whose nickname is empty
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "         ", 0x5E}, {10, 23, " 61", 0x74}}));
    session.send_keys({"Enter"});
    paste(session,
          "Q\n\tx\xe2\x82\xac"
          "\xc3\xa9tait-trop-long");
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Qx\xc3\xa9tait-t", 0x5E}}));
    session.send_keys({"Enter"});
    // The pasted Tab set no value.
    ASSERT_TRUE(wait_for_cells(session, {{10, 23, " 61", 0x74}}));
    session.send_keys({"Escape", "Escape"});
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    ASSERT_TRUE(end_run_from_picker(session));
    EXPECT_EQ(saves.bytes("OLD/CAMP.SAV"), before);
}

// After the run the shell's terminal takes a paste plain again: no brackets reach what reads it.
TEST_F(Paste, TheModeIsOffOnceFeneditHasEnded) {
    SampleSaves saves;
    const std::string script =
        "\"$1\"; echo READING; dd bs=1 count=6 2>/dev/null | od -An -c; exec sleep 600";
    TmuxSession session(session_options({"sh", "-c", script, "sh", fenedit_binary}, saves.path()));
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Hit a key to continue"));
    session.send_keys({"x"});
    ASSERT_TRUE(session.wait_for_text("READING"));
    paste(session, "abcdef\n");
    ASSERT_TRUE(session.wait_for_text("a   b   c   d   e   f")) << session.last_screen().text();
}

}  // namespace
}  // namespace e2e
