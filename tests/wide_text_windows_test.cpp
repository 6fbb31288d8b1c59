/*
 * Pins down conversion between wide strings and UTF-8. One table is run through both functions, so
 * a loss in either direction shows; malformed bytes then go through utf8_to_wide alone, fixing how
 * many U+FFFD come out.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/windows/wide_text.h"

namespace {

TEST(WideText, NamesGoBothWaysUnchanged) {
    struct Case {
        const char* what;
        std::wstring wide;
        std::string bytes;
    };
    // A lone D800 has to become ED A0 80, which strict UTF-8 forbids, or it could not come back
    // unchanged.
    for (const auto& [what, wide, bytes] : {
             Case{"ASCII", L"PARTY1.SAV", "PARTY1.SAV"},
             Case{"two bytes", L"\u00e9t\u00e9.SAV", "\xc3\xa9t\xc3\xa9.SAV"},
             Case{"three bytes", L"\u2500", "\xe2\x94\x80"},
             Case{"a surrogate pair", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)},
                  "\xf0\x9f\x98\x80"},
             Case{"an unpaired surrogate", std::wstring{L'a', wchar_t(0xD800), L'b'},
                  "a\xed\xa0\x80"
                  "b"},
         }) {
        EXPECT_EQ(host::wide_to_utf8(wide), bytes) << what;
        EXPECT_EQ(host::utf8_to_wide(bytes), wide) << what;
    }
}

TEST(WideText, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // The literal is split because b is a hex digit and would join the \xff escape.
    EXPECT_EQ(host::utf8_to_wide("a\xff"
                                 "b"),
              (std::wstring{L'a', wchar_t(0xFFFD), L'b'}));
    EXPECT_EQ(host::utf8_to_wide("\xc3"), std::wstring(1, wchar_t(0xFFFD)));      // cut short
    EXPECT_EQ(host::utf8_to_wide("\xc0\xaf"), std::wstring(2, wchar_t(0xFFFD)));  // overlong
    // These bits give 0x110000, one past the last code point, so each byte is replaced separately.
    EXPECT_EQ(host::utf8_to_wide("\xf4\x90\x80\x80"), std::wstring(4, wchar_t(0xFFFD)));
    // No character begins with F5 to FF, though three bytes after one would make one.
    for (const char* lead : {"\xf5", "\xf8", "\xfd", "\xff"}) {
        // Adding 0 promotes the byte to int, so std::hex prints a number, not a character.
        EXPECT_EQ(host::utf8_to_wide(std::string(lead) + "\x80\x80"),
                  std::wstring(3, wchar_t(0xFFFD)))
            << "lead " << std::hex << (static_cast<unsigned char>(lead[0]) + 0);
    }
}

}  // namespace
