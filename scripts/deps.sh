#!/usr/bin/env bash
# Installs the Debian packages Quellix needs to build, run and test, when missing.
# Usage: scripts/deps.sh [build|run|test|bench|fuzz]...
set -u
want=(cmake ninja-build g++ lld pkg-config make
      libfltk1.3-dev libx11-dev libxext-dev libfreetype-dev libfontconfig-dev
      libsndfile1-dev libasound2-dev libxcomposite-dev libxrandr-dev libxrender-dev libxfixes-dev libxdamage-dev
      libcurl4-openssl-dev
      fonts-liberation fonts-ipafont-gothic)
for what in "$@"; do
  case "$what" in
    run)   want+=(xvfb hsetroot imagemagick x11-utils) ;;
    test)  want+=(libgtest-dev libgmock-dev xvfb x11-utils x11-xserver-utils xdotool trayer openbox hsetroot
                  imagemagick python3 python3-pil picom xcompmgr prometheus-node-exporter) ;;
    bench) want+=(libbenchmark-dev imagemagick python3 python3-pil picom xcompmgr prometheus-node-exporter) ;;
    fuzz)  want+=(clang libclang-rt-14-dev) ;;
    package) want+=(dpkg-dev file) ;;
  esac
done
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "error: packages missing (${missing[*]}) and not root; install them with apt-get" >&2
    exit 3
  fi
fi
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y -q "${missing[@]}" >/tmp/quellix-apt.log 2>&1; then
  $sudo apt-get update -q >>/tmp/quellix-apt.log 2>&1
  if ! $sudo apt-get install -y -q "${missing[@]}" >>/tmp/quellix-apt.log 2>&1; then
    echo "error: apt-get could not install: ${missing[*]} (see /tmp/quellix-apt.log)" >&2
    exit 3
  fi
fi
