// Draws the user interface over the scene: layers in sorting order, images
// and pictures, sliders, and text in the DejaVu font, each faded by its canvas groups.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/picture/Picture.h"
#include "platform/render/Renderers.h"

namespace furrow {

class UiSystem;
class World;

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Needs a current OpenGL 3.3 context and the font file; false with why.
  bool init(const std::string& font_file, std::string& why);
  void draw(const UiSystem& ui, int width, int height);

  // Filled rectangles and text for other overlays (the minimap, ad overlays), in screen pixels.
  void begin(int width, int height);
  void rect(float x, float y, float w, float h, Colour c);
  void picture(float x, float y, float w, float h, const std::shared_ptr<const Picture>& p, Colour tint);
  // align: 0 left, 1 centre, 2 right, within [x, x + w]; the text is centred vertically in [y, y + h].
  void text(const std::string& utf8, float x, float y, float w, float h, float px, int align, Colour c);
  // How wide `text` draws at a size of `px` pixels.
  float text_width(const std::string& utf8, float px) const;
  void end();

  // Textures held for pictures: those of pictures let go are deleted when the next new picture is drawn.
  std::size_t textures_held() const { return textures_.size(); }

  // Texts laid out so far: a text is laid out once while it is drawn unchanged.
  std::size_t text_layouts_made() const { return layouts_made_; }

  // Reads a picture named by a scene (Image.picture_file); nullptr when it can't.
  std::function<std::shared_ptr<const Picture>(const std::string&)> load_picture;

  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };

 private:
  void flush();
  unsigned texture_for(const std::shared_ptr<const Picture>& p);
  struct TextLayout;
  // The glyphs of a text at the baked size, laid out from the pen at 0 on the baseline.
  const TextLayout& layout_of(const std::string& utf8);

  unsigned program_ = 0, vao_ = 0, vbo_ = 0, font_tex_ = 0, white_tex_ = 0;
  int u_proj_ = -1;
  unsigned bound_ = 0;
  std::vector<Vertex> batch_;
  // Baked glyphs of code points 32..255 at kBakePx.
  struct Glyph {
    float x0, y0, x1, y1, xoff, yoff, advance;
  };
  std::vector<Glyph> glyphs_;
  float ascent_ = 0;
  struct GlyphQuad {
    float x0, y0, x1, y1;  // from the pen at 0 on the baseline, at the baked size
    float u0, v0, u1, v1;  // in the atlas
  };
  struct TextLayout {
    float width = 0;  // at the baked size
    std::vector<GlyphQuad> quads;
    std::uint64_t last_used = 0;
  };
  std::unordered_map<std::string, TextLayout> layouts_;  // by content
  std::uint64_t pass_ = 0;                               // drawing passes begun
  std::size_t layouts_made_ = 0;
  std::map<const Picture*, std::pair<std::weak_ptr<const Picture>, unsigned>> textures_;
  std::map<std::string, std::shared_ptr<const Picture>> files_;
};

}  // namespace furrow
