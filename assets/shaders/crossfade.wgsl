// The old look laid over the new one while it fades out.

@group(0) @binding(0) var old_frame: texture_2d<f32>;
@group(0) @binding(1) var<uniform> opacity: vec4<f32>;

@vertex
fn vs_main(@builtin(vertex_index) i: u32) -> @builtin(position) vec4<f32> {
    // Vertices 0, 1, 2: (-1, -1), (3, -1), (-1, 3), one triangle over the whole window.
    let x = f32((i << 1u) & 2u) * 2.0 - 1.0;
    let y = f32(i & 2u) * 2.0 - 1.0;
    return vec4<f32>(x, y, 0.0, 1.0);
}

@fragment
fn fs_main(@builtin(position) p: vec4<f32>) -> @location(0) vec4<f32> {
    // The old frame has the window's size: one texel per pixel, no sampler needed.
    let texel = textureLoad(old_frame, vec2<i32>(i32(p.x), i32(p.y)), 0);
    return texel * opacity;
}
