// JPEG pictures, decoded by libjpeg-turbo. The library reports an error by
// calling a function that must not return: ours jumps back to where decoding
// began (the decoding state lives with the caller, so nothing is lost by the
// jump), and every warning about corrupt data counts as such an error.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "platform/core/SharedLibrary.h"
#include "platform/picture/PictureDecoders.h"

namespace furrow {

namespace {

struct JpegLibrary {
  decltype(&::jpeg_std_error) std_error = nullptr;
  decltype(&::jpeg_CreateDecompress) create_decompress = nullptr;
  decltype(&::jpeg_destroy_decompress) destroy_decompress = nullptr;
  decltype(&::jpeg_mem_src) mem_src = nullptr;
  decltype(&::jpeg_read_header) read_header = nullptr;
  decltype(&::jpeg_start_decompress) start_decompress = nullptr;
  decltype(&::jpeg_read_scanlines) read_scanlines = nullptr;
};

const JpegLibrary* jpeg_library(std::string& why) {
  return library_table<JpegLibrary>(
      "libjpeg.so.62",
      [](const SharedLibrary& l, JpegLibrary& f, std::string& e) {
        return l.bind(f.std_error, "jpeg_std_error", e) && l.bind(f.create_decompress, "jpeg_CreateDecompress", e) &&
               l.bind(f.destroy_decompress, "jpeg_destroy_decompress", e) && l.bind(f.mem_src, "jpeg_mem_src", e) &&
               l.bind(f.read_header, "jpeg_read_header", e) && l.bind(f.start_decompress, "jpeg_start_decompress", e) &&
               l.bind(f.read_scanlines, "jpeg_read_scanlines", e);
      },
      why);
}

// A progressive picture is read one scan at a time, each over the whole
// picture: real ones have about ten, a hostile one could have thousands of tiny
// ones, each costing a pass. More than this many is damaged.
constexpr int kMaxScans = 100;

// One decode's whole state. `error` comes first: the library hands our
// handlers a pointer to it.
struct JpegDecode {
  jpeg_error_mgr error{};
  std::jmp_buf escape{};
  char message[JMSG_LENGTH_MAX] = {};  // why the library stopped
  jpeg_progress_mgr progress{};
  jpeg_decompress_struct info{};  // all zero: destroying it is safe before it is made
  enum class Refusal { None, TooLarge, Colours } refusal = Refusal::None;  // refused for what it is, not damage
};

JpegDecode& decode_of(j_common_ptr common) { return *reinterpret_cast<JpegDecode*>(common->err); }

[[noreturn]] void stop(j_common_ptr common) {
  JpegDecode& d = decode_of(common);
  d.error.format_message(common, d.message);
  std::longjmp(d.escape, 1);
}

// msg_level -1 is a warning (the data is corrupt, the library would guess);
// 0 and above are traces, never shown.
void on_message(j_common_ptr common, int msg_level) {
  if (msg_level < 0) stop(common);
}

void no_output(j_common_ptr) {}

void on_progress(j_common_ptr common) {
  const auto* info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->progressive_mode && info->input_scan_number > kMaxScans) {
    JpegDecode& d = decode_of(common);
    std::snprintf(d.message, sizeof d.message, "more than %d progressive scans", kMaxScans);
    std::longjmp(d.escape, 1);
  }
}

// Decodes into `out`; false with d.message or d.refusal. Every library call
// that can fail is made below the setjmp, and nothing of this function needs
// destroying when the library jumps back to it (its state is the caller's).
bool run(const JpegLibrary& jpeg, JpegDecode& d, const std::uint8_t* bytes, std::size_t size, Picture& out,
         std::size_t max_pixels) {
  d.info.err = jpeg.std_error(&d.error);
  d.error.error_exit = stop;
  d.error.emit_message = on_message;
  d.error.output_message = no_output;
  if (setjmp(d.escape)) return false;
  jpeg.create_decompress(&d.info, JPEG_LIB_VERSION, sizeof d.info);
  d.progress.progress_monitor = on_progress;
  d.info.progress = &d.progress;
  jpeg.mem_src(&d.info, bytes, size);
  jpeg.read_header(&d.info, TRUE);
  // The header is read: refuse what is too large before anything is decoded.
  if (std::uint64_t{d.info.image_width} * d.info.image_height > max_pixels) {
    d.refusal = JpegDecode::Refusal::TooLarge;
    return false;
  }
  if (d.info.jpeg_color_space != JCS_GRAYSCALE && d.info.jpeg_color_space != JCS_YCbCr &&
      d.info.jpeg_color_space != JCS_RGB) {
    d.refusal = JpegDecode::Refusal::Colours;
    return false;
  }
  d.info.out_color_space = JCS_EXT_RGBA;
  jpeg.start_decompress(&d.info);
  const std::size_t row_bytes = std::size_t{d.info.output_width} * 4;
  out.rgba.resize(row_bytes * d.info.output_height);
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = out.rgba.data() + row_bytes * d.info.output_scanline;
    jpeg.read_scanlines(&d.info, &row, 1);
  }
  out.width = static_cast<int>(d.info.output_width);
  out.height = static_cast<int>(d.info.output_height);
  return true;
}

}  // namespace

bool decode_jpeg(const std::uint8_t* bytes, std::size_t size, Picture& out, std::string& why, std::size_t max_pixels) {
  out = {};
  if (!start_decoding(bytes, size, max_pixels, 0xFFFF, why)) return false;
  const JpegLibrary* jpeg = jpeg_library(why);
  if (!jpeg) return false;
  JpegDecode d;
  const bool decoded = run(*jpeg, d, bytes, size, out, max_pixels);
  if (!decoded) {
    switch (d.refusal) {
      case JpegDecode::Refusal::TooLarge: why = picture_too_large(d.info.image_width, d.info.image_height); break;
      case JpegDecode::Refusal::Colours:
        why = "not a picture we show (a JPEG whose colours are neither grey nor RGB, such as CMYK)";
        break;
      case JpegDecode::Refusal::None: {
        // Where the library had got to: the end when it ran out of bytes, else
        // the start of the segment or the stretch of coded data it was reading.
        std::size_t at = d.info.src ? size - d.info.src->bytes_in_buffer : 0;
        if (d.error.msg_code == JWRN_JPEG_EOF) at = size;
        why = damaged_picture("JPEG", at, d.message);
        break;
      }
    }
    out = {};
  }
  jpeg->destroy_decompress(&d.info);
  return decoded;
}

}  // namespace furrow
