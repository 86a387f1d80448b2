#!/bin/sh
# Renders the PNG icons from kelvamor.svg into the hicolor theme layout beside this script.
# Needs rsvg-convert (Debian package librsvg2-bin). Run it after every change to the SVG and commit
# the PNGs: the build installs them as they are.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$here/hicolor/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" "$here/kelvamor.svg" -o "$here/hicolor/${size}x${size}/apps/kelvamor.png"
done
