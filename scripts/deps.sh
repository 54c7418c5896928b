#!/usr/bin/env bash
# The one list of Debian packages the project needs, and their installer. Sourced by
# scripts/run and scripts/test; installs only what is missing.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libglm-dev
  nlohmann-json3-dev libsqlite3-dev sqlite3 zlib1g-dev libcli11-dev libfmt-dev libstb-dev
  libgoogle-perftools-dev
  fonts-dejavu-core fonts-font-awesome fonts-noto-color-emoji xvfb xauth libgl1-mesa-dri libegl1 libegl-mesa0
  clang clang-format libclang-rt-14-dev
  openjdk-17-jdk-headless
  python3-pandas python3-matplotlib python3-distributed
)

zindle_install_deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
  else
    echo "Cannot install as a normal user. Run:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}
