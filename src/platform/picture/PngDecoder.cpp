// PNG pictures, decoded by libspng from a stream that counts the bytes it hands
// over, so that a damaged picture is reported with how far the decoder had read.
#include <spng.h>

#include <algorithm>
#include <cstring>

#include "platform/core/SharedLibrary.h"
#include "platform/picture/PictureDecoders.h"

namespace furrow {

namespace {

struct SpngLibrary {
  decltype(&::spng_ctx_new) ctx_new = nullptr;
  decltype(&::spng_ctx_free) ctx_free = nullptr;
  decltype(&::spng_set_png_stream) set_png_stream = nullptr;
  decltype(&::spng_set_image_limits) set_image_limits = nullptr;
  decltype(&::spng_set_chunk_limits) set_chunk_limits = nullptr;
  decltype(&::spng_get_ihdr) get_ihdr = nullptr;
  decltype(&::spng_decoded_image_size) decoded_image_size = nullptr;
  decltype(&::spng_decode_image) decode_image = nullptr;
  decltype(&::spng_strerror) strerror = nullptr;
};

const SpngLibrary* spng_library(std::string& why) {
  return library_table<SpngLibrary>(
      "libspng.so.0",
      [](const SharedLibrary& l, SpngLibrary& f, std::string& e) {
        return l.bind(f.ctx_new, "spng_ctx_new", e) && l.bind(f.ctx_free, "spng_ctx_free", e) &&
               l.bind(f.set_png_stream, "spng_set_png_stream", e) &&
               l.bind(f.set_image_limits, "spng_set_image_limits", e) &&
               l.bind(f.set_chunk_limits, "spng_set_chunk_limits", e) && l.bind(f.get_ihdr, "spng_get_ihdr", e) &&
               l.bind(f.decoded_image_size, "spng_decoded_image_size", e) &&
               l.bind(f.decode_image, "spng_decode_image", e) && l.bind(f.strerror, "spng_strerror", e);
      },
      why);
}

// The picture's bytes as the decoder reads them; `at` is how many it has had.
struct Reader {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t at = 0;
};

int read_png(spng_ctx*, void* user, void* out, std::size_t length) {
  auto* r = static_cast<Reader*>(user);
  if (length > r->size - r->at) {
    r->at = r->size;
    return SPNG_IO_EOF;
  }
  std::memcpy(out, r->bytes + r->at, length);
  r->at += length;
  return 0;
}

}  // namespace

bool decode_png(const std::uint8_t* bytes, std::size_t size, Picture& out, std::string& why, std::size_t max_pixels,
                std::uint32_t max_side) {
  out = {};
  max_side = std::min<std::uint32_t>(max_side, 0x7FFFFFFF);  // the largest side a PNG can have
  if (!start_decoding(bytes, size, max_pixels, max_side, why)) return false;
  const SpngLibrary* spng = spng_library(why);
  if (!spng) return false;
  spng_ctx* ctx = spng->ctx_new(0);
  if (!ctx) {
    why = "out of memory";
    return false;
  }
  struct Free {
    const SpngLibrary* lib;
    spng_ctx* ctx;
    ~Free() { lib->ctx_free(ctx); }
  } free_ctx{spng, ctx};
  Reader reader{bytes, size};
  spng->set_image_limits(ctx, max_side, max_side);
  // Text and other ancillary chunks are never needed: a megabyte is far above any of ours.
  spng->set_chunk_limits(ctx, 1u << 20, 1u << 20);
  int err = spng->set_png_stream(ctx, read_png, &reader);
  spng_ihdr ihdr{};
  if (!err) err = spng->get_ihdr(ctx, &ihdr);
  if (!err && std::uint64_t{ihdr.width} * ihdr.height > max_pixels) {
    why = picture_too_large(ihdr.width, ihdr.height);
    return false;
  }
  std::size_t length = 0;
  if (!err) err = spng->decoded_image_size(ctx, SPNG_FMT_RGBA8, &length);
  if (!err) {
    out.rgba.resize(length);
    err = spng->decode_image(ctx, out.rgba.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  }
  if (err) {
    why = damaged_picture(
        "PNG", reader.at,
        err == SPNG_IO_EOF ? std::string("the file ends before the picture does") : std::string(spng->strerror(err)));
    out = {};
    return false;
  }
  out.width = static_cast<int>(ihdr.width);
  out.height = static_cast<int>(ihdr.height);
  return true;
}

}  // namespace furrow
