# Shared by run.sh and test.sh: install what is missing, then configure and build.
set -euo pipefail

QUORRIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUORRIN_BUILD="${QUORRIN_BUILD_DIR:-$QUORRIN_ROOT/build}"

QUORRIN_PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libxcb1-dev libxcb-xinput-dev
  libsqlite3-dev libpoppler-qt6-dev qt6-image-formats-plugins fonts-noto-cjk
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus xdg-utils
  # The desktop tests: a window manager, a notification daemon, X input and
  # the bus's own tools, and screenshots of failing cases.
  openbox dunst xdotool x11-utils imagemagick dbus-bin
  # Monitors plugged, unplugged and switched to other modes.
  x11-xserver-utils
  # The window managers of the other common desktops, on X11 and (through
  # XWayland) on Wayland.
  mutter kwin-x11 kwin-wayland xfwm4 xwayland
  # The input methods Chinese is typed with: IBus with its pinyin engine,
  # Fcitx5 with its Chinese addons and its Qt 6 module.
  ibus ibus-libpinyin fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6
  # A system tray that starts after the application.
  trayer
  # The desktop's own checks of the installed entry and icon.
  desktop-file-utils librsvg2-bin
  # Another program's reading of the PDFs a note annotates.
  poppler-utils
)

quorrin_install_missing() {
  local missing=()
  for package in "${QUORRIN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$package")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

quorrin_build() {
  cmake -S "$QUORRIN_ROOT" -B "$QUORRIN_BUILD" -G Ninja "$@"
  cmake --build "$QUORRIN_BUILD" --parallel "$(nproc)"
}
