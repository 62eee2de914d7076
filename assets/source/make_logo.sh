#!/bin/sh
# Renders assets/source/logo.svg into assets/logo.png (512 x 512, 8-bit RGBA) with librsvg.
# Run from anywhere: sh assets/source/make_logo.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
cat > "$tool/render.c" <<'C'
#include <librsvg/rsvg.h>
#include <stdio.h>
int main(int argc, char** argv) {
    if (argc != 4) return 2;
    int side = atoi(argv[3]);
    GError* error = NULL;
    RsvgHandle* handle = rsvg_handle_new_from_file(argv[1], &error);
    if (!handle) { fprintf(stderr, "%s\n", error->message); return 1; }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport = {0, 0, side, side};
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
"$tool/render" "$here/logo.svg" "$here/../logo.png" 512
