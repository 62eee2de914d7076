// Turning parts (hands): the quad stays put and the texture lookup turns about the pivot.

struct VertexInput {
    @location(0) position: vec3<f32>,
    @location(1) tex_coords: vec2<f32>,
};

struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) tex_coords: vec2<f32>,
};

struct Transform {
    matrix: mat4x4<f32>,
    // x, y: the pivot in texture coordinates; z: the texture's width / height.
    pivot: vec4<f32>,
};

@group(0) @binding(0) var t_texture: texture_2d<f32>;
@group(0) @binding(1) var t_sampler: sampler;
@group(1) @binding(0) var<uniform> transform: Transform;

@vertex
fn vs_main(in: VertexInput) -> VertexOutput {
    let aspect = transform.pivot.z;
    let centre = transform.pivot.xy;
    // Turn in square units so that a non-square texture is not sheared.
    var d = in.tex_coords - centre;
    d.x = d.x * aspect;
    let m = transform.matrix;
    var r = vec2<f32>(m[0][0] * d.x + m[0][1] * d.y, m[1][0] * d.x + m[1][1] * d.y);
    r.x = r.x / aspect;

    var out: VertexOutput;
    out.clip_position = vec4<f32>(in.position, 1.0);
    out.tex_coords = r + centre;
    return out;
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    // Sampled before the test: sampling needs uniform control flow.
    let colour = textureSample(t_texture, t_sampler, in.tex_coords);
    let uv = in.tex_coords;
    let inside = all(uv >= vec2<f32>(0.0)) && all(uv <= vec2<f32>(1.0));
    // Outside its texture a turned part has nothing; clamping would smear its edges.
    return select(vec4<f32>(0.0), colour, inside);
}
