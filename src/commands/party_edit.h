// What the commands share: reading a save file's party, and writing a changed party back with
// the exit status and the words that tell how it went.
#pragma once

#include <string>
#include <string_view>

#include "character/party.h"
#include "commands/commands.h"
#include "commands/party_json.h"

namespace commands {

// A path or word as it may be shown on a terminal: no control byte of it reaches the terminal.
std::string shown(std::string_view text);
// The last part of a path.
std::string file_name_of(const std::string& path);
// "fenedit: PATH: TEXT" and a newline, on the error stream.
void complain(CommandIo& io, const std::string& path, const std::string& text);

// What a command does with the save: only reads it, or reads it to write it.
enum class Access { read, write };

// Reads the party, opened only to read or for update; on failure says why and returns
// unusable, or not_written for a file that may be read but not written.
int read_save(const std::string& path, character::PartyRead& read, CommandIo& io, Access access);

// The bytes of `as_read` with every field of `party` that differs from them put in.
character::PartySpan party_bytes(const character::PartyRead& as_read, const Party& party);

// Writes `party` if it differs from what was read; the status, having said what went wrong.
int write_changes(const std::string& path, const character::PartyRead& as_read, const Party& party,
                  CommandIo& io);

}  // namespace commands
