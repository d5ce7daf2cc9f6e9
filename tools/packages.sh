# Installs the Debian packages named as arguments, if any is missing.
# Sourced by the run and test scripts.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# qt6-l10n-tools builds the Russian texts into the program;
# qt6-translations-l10n gives Qt's own dialogs theirs; libhunspell-dev and
# the two dictionaries give spell checking; qt6-base-private-dev lets keys
# kept during long work be given again as the window system gives them.
BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-private-dev qt6-base-dev-tools libgl-dev
                qt6-l10n-tools qt6-translations-l10n fonts-liberation fonts-dejavu-core
                libhunspell-dev hunspell-ru hunspell-en-us)
