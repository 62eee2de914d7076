#!/bin/sh
# Renders an SVG file into a PNG of the given size (8-bit RGBA) with librsvg:
#   sh render_svg.sh <in.svg> <out.png> <width> <height>
set -eu
[ $# -eq 4 ] || { echo "usage: $0 <in.svg> <out.png> <width> <height>" >&2; exit 2; }
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
cat > "$tool/render.c" <<'C'
#include <librsvg/rsvg.h>
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const int width = atoi(argv[3]);
    const int height = atoi(argv[4]);
    GError* error = NULL;
    RsvgHandle* handle = rsvg_handle_new_from_file(argv[1], &error);
    if (!handle) { fprintf(stderr, "%s\n", error->message); return 1; }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport = {0, 0, width, height};
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
        fprintf(stderr, "%s\n", error->message);
        return 1;
    }
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(surface, argv[2]) != CAIRO_STATUS_SUCCESS) return 1;
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return 0;
}
C
# shellcheck disable=SC2046
cc -o "$tool/render" "$tool/render.c" $(pkg-config --cflags --libs librsvg-2.0 cairo)
"$tool/render" "$1" "$2" "$3" "$4"
