#!/bin/sh
# Renders assets/source/badge.svg into assets/badge.png (804 x 112, 8-bit RGBA) with librsvg.
# Run from anywhere: sh assets/source/make_badge.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sh "$here/render_svg.sh" "$here/badge.svg" "$here/../badge.png" 804 112
