# Sourced by the README's two commands: makes sure the Debian packages they need are here.
# As root it installs what is missing; otherwise it prints the command that would.
fenedit_packages="cmake ninja-build g++ libgtest-dev libbenchmark-dev tmux git clang libclang-rt-14-dev locales"

ensure_packages() {
    local missing=""
    local package
    for package in $fenedit_packages; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing="$missing $package"
        fi
    done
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

# Configures (once) and builds one preset.
build_preset() {
    local preset=$1
    if [ ! -f "build/$preset/build.ninja" ]; then
        cmake --preset "$preset" >/dev/null || return 1
    fi
    cmake --build --preset "$preset" --parallel "$(nproc)"
}
