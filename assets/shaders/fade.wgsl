// Glyph changes: the old and the new glyph mixed pixel by pixel, each inside its own rectangle.

struct VertexInput {
    @location(0) position: vec3<f32>,
    @location(1) tex_coords: vec2<f32>,
};

struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
};

struct Fade {
    // x, y (top-left) and width, height, in window pixels.
    from_rect: vec4<f32>,
    to_rect: vec4<f32>,
    progress: f32,
};

@group(0) @binding(0) var from_texture: texture_2d<f32>;
@group(0) @binding(1) var to_texture: texture_2d<f32>;
@group(0) @binding(2) var glyph_sampler: sampler;
@group(1) @binding(0) var<uniform> fade: Fade;

@vertex
fn vs_main(in: VertexInput) -> VertexOutput {
    var out: VertexOutput;
    out.clip_position = vec4<f32>(in.position, 1.0);
    return out;
}

fn texel_at(glyph: texture_2d<f32>, rect: vec4<f32>, pixel: vec2<f32>) -> vec4<f32> {
    let uv = (pixel - rect.xy) / rect.zw;
    let inside = all(uv >= vec2<f32>(0.0)) && all(uv <= vec2<f32>(1.0));
    let texel = textureSampleLevel(glyph, glyph_sampler, uv, 0.0);
    return select(vec4<f32>(0.0), texel, inside);
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    let pixel = in.clip_position.xy;
    let f = texel_at(from_texture, fade.from_rect, pixel);
    let t = texel_at(to_texture, fade.to_rect, pixel);
    // Premultiplied texels: a transparent one adds no colour.
    return f * (1.0 - fade.progress) + t * fade.progress;
}
