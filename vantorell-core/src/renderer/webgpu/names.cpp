/*
 * Maps API enum values to fixed text for logs and error messages. Each function returns a view of
 * a string literal, so the result stays valid for the whole run of the program.
 */
#include "renderer/webgpu/names.h"

namespace vantorell::gpu {

std::string_view backend_name(WGPUBackendType backend) {
    switch (backend) {
        case WGPUBackendType_Undefined: return "Undefined";
        case WGPUBackendType_Null: return "Null";
        case WGPUBackendType_WebGPU: return "WebGPU";
        case WGPUBackendType_D3D11: return "D3D11";
        case WGPUBackendType_D3D12: return "D3D12";
        case WGPUBackendType_Metal: return "Metal";
        case WGPUBackendType_Vulkan: return "Vulkan";
        case WGPUBackendType_OpenGL: return "OpenGL";
        case WGPUBackendType_OpenGLES: return "OpenGLES";
    }
    // Reached for values that no case names, such as an integer cast to the enum. With no default
    // case, a compiler's switch warning can still flag enumerators left out.
    return "Unknown";
}

std::string_view adapter_type_name(WGPUAdapterType type) {
    switch (type) {
        case WGPUAdapterType_DiscreteGPU: return "DiscreteGPU";
        case WGPUAdapterType_IntegratedGPU: return "IntegratedGPU";
        case WGPUAdapterType_CPU: return "CPU";
        case WGPUAdapterType_Unknown: return "Unknown";
    }
    return "Unknown";
}

std::string_view error_type_name(WGPUErrorType type) {
    switch (type) {
        case WGPUErrorType_NoError: return "NoError";
        case WGPUErrorType_Validation: return "Validation";
        case WGPUErrorType_OutOfMemory: return "OutOfMemory";
        case WGPUErrorType_Internal: return "Internal";
        case WGPUErrorType_Unknown: return "Unknown";
    }
    return "Unknown";
}

// Only the surface formats listed here get their lower-case names. Every other format gives
// "other", so two different formats can print the same.
std::string_view texture_format_name(WGPUTextureFormat format) {
    switch (format) {
        case WGPUTextureFormat_Undefined: return "undefined";
        case WGPUTextureFormat_RGBA8Unorm: return "rgba8unorm";
        case WGPUTextureFormat_RGBA8UnormSrgb: return "rgba8unorm-srgb";
        case WGPUTextureFormat_BGRA8Unorm: return "bgra8unorm";
        case WGPUTextureFormat_BGRA8UnormSrgb: return "bgra8unorm-srgb";
        case WGPUTextureFormat_RGB10A2Unorm: return "rgb10a2unorm";
        case WGPUTextureFormat_RGBA16Float: return "rgba16float";
    }
    return "other";
}

// Only the two 8-bit sRGB variants count, and any other format, named here or not, returns false.
bool is_srgb(WGPUTextureFormat format) {
    return format == WGPUTextureFormat_RGBA8UnormSrgb || format == WGPUTextureFormat_BGRA8UnormSrgb;
}

}  // namespace vantorell::gpu
