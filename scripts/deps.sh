# Sourced by the README's two commands: makes sure the Debian packages they need are here.
# As root it installs what is missing; otherwise it prints the command that would.

# What fenedit and make_samples need to be built, and all that scripts/run builds; the JSON
# library is header-only, so the Windows build takes the same header. lld lays out the static
# program's startup functions side by side (a build without it works, with more pages resident).
run_packages="cmake ninja-build g++ nlohmann-json3-dev lld"
# What the whole suite needs besides; groff-base renders the manual page, dpkg-dev gives the
# package its dependencies, lintian and zip are scripts/package's, jq edits a dump in the
# end-to-end test of the commands, and kitty, xvfb and xdotool run the test in a real kitty.
test_packages="$run_packages libgtest-dev libbenchmark-dev tmux git clang libclang-rt-14-dev locales groff-base dpkg-dev lintian zip jq kitty xvfb xdotool"

# The Windows build and wine for its tests: scripts/test installs them as root, and runs the
# windows preset whenever they are there.
windows_packages="g++-mingw-w64-x86-64-posix googletest wine wine64"

# missing_packages PACKAGE...: those of them not installed.
missing_packages() {
    local missing=""
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing="$missing $package"
        fi
    done
    echo "$missing"
}

# ensure_packages PACKAGE...
ensure_packages() {
    local missing
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" = 0 ]; then
        echo "Installing missing packages:$missing" >&2
        DEBIAN_FRONTEND=noninteractive apt-get update -q >&2 &&
            DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >&2 || return 1
    else
        echo "fenedit needs these Debian packages:$missing" >&2
        echo "Install them with:  sudo apt-get install -y$missing" >&2
        return 1
    fi
}

# Configures and builds one preset, or only the targets named after it. Configuring each time
# lets a build tree made before the test packages were there find them now.
build_preset() {
    local preset=$1
    shift
    [ $# -eq 0 ] || set -- --target "$@"
    cmake --preset "$preset" >/dev/null || return 1
    cmake --build --preset "$preset" --parallel "$(nproc)" "$@"
}
