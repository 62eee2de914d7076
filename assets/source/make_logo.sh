#!/bin/sh
# Renders assets/source/logo.svg into assets/logo.png (512 x 512, 8-bit RGBA) with librsvg.
# Run from anywhere: sh assets/source/make_logo.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sh "$here/render_svg.sh" "$here/logo.svg" "$here/../logo.png" 512 512
