/*
 * Turns the laid-out interface, or the rectangles and texts of an overlay, into textured
 * triangles. Drawing runs between begin(), which sets the GL state and the pixel projection, and
 * end(), which sends what is left. In between, rect(), picture() and text() append quads to one
 * batch, and a change of texture flushes it first, so quads reach the screen in call order. Glyphs
 * come from an atlas baked by init(), which must have succeeded before anything is drawn. Text
 * layouts and picture textures are cached between passes.
 */
#include "platform/gl/UiRenderer.h"

#include "platform/core/Files.h"
#include "platform/gl/Gl.h"
#include "platform/gl/GlUtil.h"
#include "platform/render/Mat4.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace furrow {

namespace {

constexpr int kAtlas = 1024;
// Glyphs are baked once at this height and scaled when drawn, so cached layouts and ascent_ are
// measured at it.
constexpr float kBakePx = 48.0f;
constexpr int kFirst = 32, kCount = 224;  // code points 32..255

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_colour;
void main() {
  v_uv = a_uv;
  v_colour = a_colour;
  gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

// The product serves all three kinds of quad: a white texel leaves the vertex colour as it is, a
// glyph texel scales its alpha, and a picture is tinted.
const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D u_tex;
out vec4 o_colour;
void main() { o_colour = v_colour * texture(u_tex, v_uv); }
)";

// Next code point of UTF-8 text; bad bytes read as '?'.
unsigned next_code_point(const std::string& s, std::size_t& i) {
  // The caller must pass i < s.size(). At least one byte is consumed whatever it holds, so loops
  // over a text end.
  auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  // The leading byte tells how many continuation bytes follow. A stray continuation byte such as
  // 0x80, or 0xF8 and above, gives -1.
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return '?';
  // Keeps the payload bits of the leading byte: 5, 4 or 3 of them. For C3 A9, 0xC3 & 0x1F is 3,
  // and (3 << 6) | 0x29 gives 0xE9, code point 233.
  unsigned cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // A byte that does not continue the sequence is left unread, so the next call starts with it
    // and no following character is lost.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

Colour faded(Colour c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

}  // namespace

UiRenderer::~UiRenderer() {
  // The deletions need the GL context still current. Names are 0 until init() makes them, so a
  // renderer that was never initialised, or failed part way, skips what it does not own.
  for (auto& [k, v] : textures_) glDeleteTextures(1, &v.second);
  if (font_tex_) glDeleteTextures(1, &font_tex_);
  if (white_tex_) glDeleteTextures(1, &white_tex_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool UiRenderer::init(const std::string& font_file, std::string& why) {
  std::vector<std::uint8_t> ttf;
  // An empty file is refused as well; why may then hold no reason, so the message leaves out the
  // colon.
  if (!read_whole_file(font_file, ttf, why) || ttf.empty()) {
    why = "can't read the font '" + font_file + "'" + (why.empty() ? "" : ": " + why);
    return false;
  }
  std::vector<unsigned char> atlas(static_cast<std::size_t>(kAtlas) * kAtlas);
  std::vector<stbtt_bakedchar> baked(kCount);
  // stb returns a positive value only when every glyph fitted; zero or a negative count means some
  // were left out.
  if (stbtt_BakeFontBitmap(ttf.data(), 0, kBakePx, atlas.data(), kAtlas, kAtlas, kFirst, kCount, baked.data()) <= 0) {
    why = "the font does not fit its atlas";
    return false;
  }
  stbtt_fontinfo info;
  stbtt_InitFont(&info, ttf.data(), 0);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  // The ascent comes in font units; scaled to the baked size, it can share text()'s scale with the
  // glyph quads.
  ascent_ = static_cast<float>(asc) * stbtt_ScaleForPixelHeight(&info, kBakePx);
  glyphs_.clear();
  // Keeps the baking order, so the glyph of code point cp sits at glyphs_[cp - kFirst].
  for (const stbtt_bakedchar& b : baked)
    glyphs_.push_back({static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                       static_cast<float>(b.y1), b.xoff, b.yoff, b.xadvance});
  // White with the glyph's coverage as alpha, so the vertex colour tints it.
  std::vector<unsigned char> rgba(atlas.size() * 4);
  for (std::size_t i = 0; i < atlas.size(); ++i) {
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = atlas[i];
  }
  glGenTextures(1, &font_tex_);
  glBindTexture(GL_TEXTURE_2D, font_tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlas, kAtlas, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // One white pixel lets plain rectangles go through the same shader and batch as text and
  // pictures.
  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_tex_);
  glBindTexture(GL_TEXTURE_2D, white_tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // On failure the textures made above stay in their members, and the destructor deletes them.
  program_ = build_program(kVertex, kFragment, why);
  if (!program_) return false;
  u_proj_ = glGetUniformLocation(program_, "u_proj");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // Offsets and sizes must match the field order of Vertex and the locations in kVertex: position
  // at float 0, texture coordinates at 2, colour at 4.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), gl_offset(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), gl_offset(4 * sizeof(float)));
  glBindVertexArray(0);
  return true;
}

unsigned UiRenderer::texture_for(const std::shared_ptr<const Picture>& p) {
  auto it = textures_.find(p.get());
  // An address alone does not prove a hit, since a new picture may reuse it; the weak pointer
  // tells whether the cached one still lives.
  if (it != textures_.end() && !it->second.first.expired()) return it->second.second;
  // The textures of pictures that went away are let go before a new one is made
  // (a picture may take the address of one that went).
  std::erase_if(textures_, [](auto& entry) {
    if (!entry.second.first.expired()) return false;
    glDeleteTextures(1, &entry.second.second);
    return true;
  });
  unsigned tex = 0;
  glGenTextures(1, &tex);
  // Binding here does not disturb quads already waiting, because flush() binds bound_ again before
  // drawing.
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width, p->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p->rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  textures_[p.get()] = {p, tex};
  return tex;
}

void UiRenderer::begin(int width, int height) {
  // Texts not drawn for a while are forgotten, once enough have piled up.
  constexpr std::size_t kKeptLayouts = 256;
  constexpr std::uint64_t kUnusedPasses = 600;
  // A layout last used in pass 100 stays through pass 700 and can go at 701. Adding to last_used,
  // rather than subtracting from pass_, keeps the unsigned arithmetic from wrapping in early
  // passes.
  if (++pass_ > kUnusedPasses && layouts_.size() > kKeptLayouts)
    std::erase_if(layouts_, [&](const auto& e) { return e.second.last_used + kUnusedPasses < pass_; });
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  // Screen pixels, origin at the top left.
  Mat4 proj = Mat4::orthographic(0, static_cast<float>(width), static_cast<float>(height), 0);
  glUniformMatrix4fv(u_proj_, 1, GL_FALSE, proj.m.data());
  glActiveTexture(GL_TEXTURE0);
  // No generated texture is named 0, so the first quad of a pass selects its own texture.
  bound_ = 0;
  batch_.clear();
}

void UiRenderer::flush() {
  if (batch_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, bound_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  // Clearing keeps the vector's capacity, so later batches can reuse its memory.
  batch_.clear();
}

void UiRenderer::end() {
  flush();
  glBindVertexArray(0);
  // Depth testing and face culling stay off, as begin() left them; code that needs them turns them
  // on itself.
  glDisable(GL_BLEND);
}

static void push_quad(std::vector<UiRenderer::Vertex>& out, float x0, float y0, float x1, float y1, float u0, float v0,
                      float u1, float v1, Colour c) {
  // Corners run a top left, b top right, d bottom right, e bottom left; the two triangles share
  // the diagonal a-d.
  UiRenderer::Vertex a{x0, y0, u0, v0, c.r, c.g, c.b, c.a}, b{x1, y0, u1, v0, c.r, c.g, c.b, c.a},
      d{x1, y1, u1, v1, c.r, c.g, c.b, c.a}, e{x0, y1, u0, v1, c.r, c.g, c.b, c.a};
  out.insert(out.end(), {a, b, d, a, d, e});
}

void UiRenderer::rect(float x, float y, float w, float h, Colour c) {
  if (bound_ != white_tex_) {
    flush();
    bound_ = white_tex_;
  }
  push_quad(batch_, x, y, x + w, y + h, 0, 0, 1, 1, c);
}

void UiRenderer::picture(float x, float y, float w, float h, const std::shared_ptr<const Picture>& p, Colour tint) {
  // Without a usable picture the area is still filled, with the tint as a plain colour.
  if (!p || p->width <= 0) return rect(x, y, w, h, tint);
  unsigned tex = texture_for(p);
  if (bound_ != tex) {
    flush();
    bound_ = tex;
  }
  push_quad(batch_, x, y, x + w, y + h, 0, 0, 1, 1, tint);
}

// The reference outlives later insertions, as unordered_map keeps its elements in place; only the
// clean-up in begin() removes layouts.
const UiRenderer::TextLayout& UiRenderer::layout_of(const std::string& s) {
  auto it = layouts_.find(s);
  if (it == layouts_.end()) {
    TextLayout l;
    float pen = 0;
    for (std::size_t i = 0; i < s.size();) {
      unsigned cp = next_code_point(s, i);
      // Anything outside the baked range, line breaks included, becomes '?', which is glyph 63 -
      // 32 = 31. This also keeps the index inside glyphs_.
      if (cp < static_cast<unsigned>(kFirst) || cp >= static_cast<unsigned>(kFirst + kCount)) cp = '?';
      const Glyph& g = glyphs_[cp - kFirst];
      const float x0 = pen + g.xoff, y0 = g.yoff;
      l.quads.push_back(
          {x0, y0, x0 + (g.x1 - g.x0), y0 + (g.y1 - g.y0), g.x0 / kAtlas, g.y0 / kAtlas, g.x1 / kAtlas, g.y1 / kAtlas});
      pen += g.advance;
    }
    l.width = pen;
    ++layouts_made_;
    it = layouts_.emplace(s, std::move(l)).first;
  }
  // Marks the layout as used in this pass, which protects it from the clean-up in begin().
  it->second.last_used = pass_;
  return it->second;
}

// Measures without touching the layout cache. The '?' replacement and the advances must stay the
// same as in layout_of(), or aligned text would not match its measured width.
float UiRenderer::text_width(const std::string& s, float px) const {
  float pen = 0;
  for (std::size_t i = 0; i < s.size();) {
    unsigned cp = next_code_point(s, i);
    if (cp < static_cast<unsigned>(kFirst) || cp >= static_cast<unsigned>(kFirst + kCount)) cp = '?';
    pen += glyphs_[cp - kFirst].advance;
  }
  return pen * px / kBakePx;
}

void UiRenderer::text(const std::string& s, float x, float y, float w, float h, float px, int align, Colour c) {
  if (s.empty() || px <= 0) return;
  if (bound_ != font_tex_) {
    flush();
    bound_ = font_tex_;
  }
  const TextLayout& l = layout_of(s);
  float scale = px / kBakePx;
  float tw = l.width * scale;
  // With x = 100, w = 200 and a text 80 wide, the pen starts at 100 for left, 220 for right and
  // 160 for centre. Text wider than w is not clipped.
  float pen = align == 0 ? x : align == 2 ? x + w - tw : x + (w - tw) * 0.5f;
  // Centres a line px high in h, then goes down by the scaled ascent: with h = 40 and px = 24, the
  // line's top is 8 below y.
  float baseline = y + (h - px) * 0.5f + ascent_ * scale;
  for (const GlyphQuad& q : l.quads)
    push_quad(batch_, pen + q.x0 * scale, baseline + q.y0 * scale, pen + q.x1 * scale, baseline + q.y1 * scale, q.u0,
              q.v0, q.u1, q.v1, c);
}

void UiRenderer::draw(const UiSystem& ui, int width, int height) {
  begin(width, height);
  // The UI is laid out for its screen; a screenshot at another size scales it.
  float sx = static_cast<float>(width) / static_cast<float>(ui.screen().width());
  float sy = static_cast<float>(height) / static_cast<float>(ui.screen().height());
  // With the depth test off, later elements cover earlier ones, so the order of layers and
  // elements decides what is on top.
  for (const UiLayer& layer : ui.layers()) {
    for (std::size_t i = layer.begin; i < layer.end; ++i) {
      const UiElement& e = ui.elements()[i];
      if (e.alpha <= 0.001f) continue;
      float x = e.rect.x * sx, y = e.rect.y * sy, w = e.rect.width * sx, h = e.rect.height * sy;
      // A widget destroyed since the list was laid out is not drawn.
      if (const Image* image = e.image.get()) {
        std::shared_ptr<const Picture> pic = image->picture;
        if (!pic && !image->picture_file.empty()) {
          // A failed load is cached as nullptr too, so the file is not tried again on each pass
          // and a plain rectangle stands in.
          auto it = files_.find(image->picture_file);
          if (it == files_.end())
            it = files_.emplace(image->picture_file, load_picture ? load_picture(image->picture_file) : nullptr).first;
          pic = it->second;
        }
        if (pic) picture(x, y, w, h, pic, faded(image->colour, e.alpha));
        else rect(x, y, w, h, faded(image->colour, e.alpha));
      }
      if (const Slider* slider = e.slider.get()) {
        float span = slider->max_value - slider->min_value;
        // An empty or reversed range shows an empty bar. For 0..10 at value 4, t is 0.4, and a
        // slider 104 wide fills (104 - 4) * 0.4 = 40 pixels.
        float t = span > 0 ? (slider->value - slider->min_value) / span : 0;
        rect(x, y, w, h, faded({0.15f, 0.15f, 0.15f, 0.8f}, e.alpha));
        rect(x + 2, y + 2, (w - 4) * std::clamp(t, 0.0f, 1.0f), h - 4, faded({0.95f, 0.75f, 0.2f, 1}, e.alpha));
      }
      // Drawn last, so a label lies over an image or slider of the same element. Its size follows
      // the vertical scale alone, which keeps glyph proportions when sx and sy differ.
      if (const Text* label = e.text.get())
        text(label->text, x, y, w, h, label->font_size * e.scale * sy, label->align, faded(label->colour, e.alpha));
    }
  }
  end();
}

}  // namespace furrow
