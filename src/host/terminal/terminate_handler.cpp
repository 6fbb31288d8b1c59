// What an exception nobody catches does: says so and aborts, and the abort gives the terminal
// back as every crash does. In place of the C++ library's own handler, which names the
// exception's type and so brings the whole C++ demangler into the program.
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace __gnu_cxx {

// The library's default handler, by its name: ours is linked in its place.
[[noreturn]] void __verbose_terminate_handler() {
    constexpr std::string_view message = "fenedit: terminated by an error it did not expect\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    std::abort();
}

}  // namespace __gnu_cxx
