/*
 * Deleters that let std::unique_ptr own cairo surfaces and contexts, GLib objects and GErrors,
 * releasing each with its library's own destroy, unref or free call. unique_ptr skips the deleter
 * when empty, so none of these calls is ever handed null.
 */
#pragma once

// Owning handles for the cairo and GLib objects of this module.

#include <cairo.h>
#include <glib-object.h>

#include <memory>

namespace vantorell::svg {

struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct GObjectRelease {
    void operator()(void* object) const { g_object_unref(object); }
};
struct GErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};

using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextRelease>;
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease>;
using GErrorPtr = std::unique_ptr<GError, GErrorRelease>;

}  // namespace vantorell::svg
