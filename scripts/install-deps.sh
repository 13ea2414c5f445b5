#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the sample
# board use.
# Does nothing when they are all there already.
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev libgmock-dev nlohmann-json3-dev libtomlplusplus-dev
          python3 python3-pyte python3-pexpect python3-pytest python3-pil fonts-dejavu-core faketime
          zip unzip arj jlha-utils arc lrzsz time clang clang-format libclang-rt-14-dev ripgrep lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
