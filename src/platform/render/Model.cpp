/*
 * Turns the bytes of a .glb file into ModelData: meshes made of drawable parts, and a flat list of
 * nodes that name their parent by index. load_model() looks in a cache, reads the file and calls
 * parse_model(), which checks the container, lets tinygltf parse it, then converts the primitives
 * and walks the node tree. The counts, offsets and indices used for copying are checked against
 * the real sizes first. A helper that fails returns false with the reason in `why`, the whole
 * model is dropped, and load_model() logs the reason.
 */
#include "platform/render/Model.h"

#include <cstring>
#include <filesystem>
#include <fstream>  // the reader's writer half needs it, though the game never writes models
#include <map>
#include <mutex>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneRegistry.h"

// The reader is used for .glb containers only: pictures are the renderer's to
// decode, and nothing outside the bytes handed over is read.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#if !defined(__clang__)  // warnings only g++ has
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wduplicated-branches"
#endif
#pragma GCC diagnostic ignored "-Wfloat-equal"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wextra"
#endif
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace furrow {

namespace {

// Puts the number together byte by byte, lowest first, so neither the host's byte order nor the
// pointer's alignment matters: 02 00 00 00 gives 2.
std::uint32_t read_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The container's own layout, checked before the reader sees it: a header of
// magic, version 2 and the total length, then a JSON chunk and at most one
// binary chunk, each inside the file.
bool check_container(const std::uint8_t* bytes, std::size_t size, std::string& why) {
  // 20 bytes are the 12 of the file header and the 8 of the first chunk's header, so the fixed
  // reads below stay inside the data.
  if (size < 20 || std::memcmp(bytes, "glTF", 4) != 0) {
    why = "not a glTF binary (.glb) file";
    return false;
  }
  if (read_u32(bytes + 4) != 2) {
    why = "glTF version " + std::to_string(read_u32(bytes + 4)) + ", only version 2 is read";
    return false;
  }
  // The length must match exactly, so a file cut short is refused and so is one with extra bytes
  // at its end.
  if (read_u32(bytes + 8) != size) {
    why = "the header gives a length of " + std::to_string(read_u32(bytes + 8)) + " bytes, the file has " +
          std::to_string(size);
    return false;
  }
  std::size_t at = 12;
  int chunk = 0;
  while (at < size) {
    if (size - at < 8) {
      why = "chunk " + std::to_string(chunk) + " at byte " + std::to_string(at) + " has no complete header";
      return false;
    }
    std::size_t length = read_u32(bytes + at);
    std::uint32_t kind = read_u32(bytes + at + 4);
    // Compared by subtraction, since adding a huge length to `at` could wrap. The test above
    // ensures that at least 8 bytes remain, so the right side can't go below zero. In a file of
    // 100 bytes the chunk at 12 may hold up to 80.
    if (length > size - at - 8) {
      why = "chunk " + std::to_string(chunk) + " at byte " + std::to_string(at) + " runs past the end of the file";
      return false;
    }
    // The constant is the text JSON as read_u32 sees it, lowest byte first.
    if (chunk == 0 && kind != 0x4E4F534Au) {
      why = "the first chunk is not JSON";
      return false;
    }
    at += 8 + length;
    ++chunk;
  }
  return true;
}

// Where an accessor's elements of `element` bytes lie: the first one and the
// stride between them, every element checked to lie inside its buffer.
bool element_bytes(const tinygltf::Model& m, const tinygltf::Accessor& a, std::size_t element, const std::string& where,
                   const unsigned char*& first, std::size_t& stride, std::string& why) {
  // An accessor without a view is refused here, as there are no bytes to point at.
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size()) {
    why = where + " has no buffer view";
    return false;
  }
  const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size()) {
    why = where + " names a missing buffer";
    return false;
  }
  const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
  // A stride of 0 in the file means the elements are packed one after the other.
  stride = v.byteStride ? v.byteStride : element;
  // The order matters: each subtraction is made only after the test that keeps it from wrapping.
  // The last part divides instead of multiplying count by stride, which could overflow. With a
  // view of 100 bytes, offset 4, elements of 12 and stride 16, (100 - 4 - 12) / 16 = 5, so up to 6
  // elements fit; the sixth starts at 84 and ends at 96.
  if (stride < element || v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset ||
      a.byteOffset > v.byteLength ||
      (a.count > 0 &&
       (v.byteLength - a.byteOffset < element || a.count - 1 > (v.byteLength - a.byteOffset - element) / stride))) {
    why = where + " reaches outside its buffer";
    return false;
  }
  // Points into the model's own buffer, so it is good only while `m` lives and its buffers stay
  // unchanged.
  first = data.data() + v.byteOffset + a.byteOffset;
  return true;
}

// The elements of an accessor as floats (count x width), every byte checked to
// lie inside its buffer.
bool read_floats(const tinygltf::Model& m, int index, int type, std::vector<float>& out, std::string& why) {
  if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) {
    why = "accessor " + std::to_string(index) + " does not exist";
    return false;
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  std::string where = "accessor " + std::to_string(index);
  // Integer and sparse accessors are refused rather than converted, because the copy below takes
  // the bytes as floats just as they lie.
  if (a.type != type || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.sparse.isSparse) {
    why = where + " is not of plain float elements of the expected width";
    return false;
  }
  std::size_t width = static_cast<std::size_t>(tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(type)));
  std::size_t element = width * sizeof(float);
  std::size_t count = a.count;
  const unsigned char* base = nullptr;
  std::size_t stride = 0;
  // Has to come before the resize: it ties the count to bytes that are really there, so a false
  // count can't ask for a huge allocation.
  if (!element_bytes(m, a, element, where, base, stride, why)) return false;
  out.resize(count * width);
  // Copied element by element because the data may be interleaved with other attributes, and by
  // memcpy because it need not be aligned for float. A VEC3 is 12 bytes for each step.
  for (std::size_t i = 0; i < count; ++i) std::memcpy(&out[i * width], base + i * stride, element);
  for (float f : out)
    if (!std::isfinite(f)) {
      why = where + " holds a number that is not finite";
      return false;
    }
  return true;
}

// Widens 8, 16 or 32 bit indices to 32 bits. On success each one is below vertex_count and their
// number is a multiple of three, so drawing from them stays inside the part's vertices.
bool read_indices(const tinygltf::Model& m, int index, std::size_t vertex_count, std::vector<std::uint32_t>& out,
                  std::string& why) {
  std::string where = "accessor " + std::to_string(index);
  if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) {
    why = where + " does not exist";
    return false;
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  // Stays 0 for any other component type, which the test below turns into a refusal.
  std::size_t size = 0;
  if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) size = 1;
  if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) size = 2;
  if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) size = 4;
  if (a.type != TINYGLTF_TYPE_SCALAR || size == 0 || a.sparse.isSparse || a.bufferView < 0 ||
      static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size()) {
    why = where + " is not a list of unsigned indices";
    return false;
  }
  const unsigned char* base = nullptr;
  std::size_t stride = 0;
  if (!element_bytes(m, a, size, where, base, stride, why)) return false;
  if (a.count % 3 != 0) {
    why = where + " does not hold whole triangles";
    return false;
  }
  out.resize(a.count);
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = base + i * stride;
    // Two-byte indices are put together lowest byte first as well: 34 12 gives 0x1234, which is
    // 4660.
    std::uint32_t value = size == 1 ? p[0] : size == 2 ? static_cast<std::uint32_t>(p[0] | p[1] << 8) : read_u32(p);
    if (value >= vertex_count) {
      why = where + " names vertex " + std::to_string(value) + " of " + std::to_string(vertex_count);
      return false;
    }
    out[i] = value;
  }
  return true;
}

// Follows material to texture to image and gives an empty string when a link is missing or the
// name is not accepted. Folders in the uri are dropped, so "art/soil.png" becomes
// "textures/soil.png".
std::string texture_of(const tinygltf::Model& m, const tinygltf::Material& mat) {
  int t = mat.pbrMetallicRoughness.baseColorTexture.index;
  if (t < 0 || static_cast<std::size_t>(t) >= m.textures.size()) return {};
  int image = m.textures[static_cast<std::size_t>(t)].source;
  if (image < 0 || static_cast<std::size_t>(image) >= m.images.size()) return {};
  // Pictures live in the content's textures/ folder; the file names only the picture.
  std::string uri = m.images[static_cast<std::size_t>(image)].uri;
  std::string name = std::filesystem::path(uri).filename().string();
  return is_safe_content_name(name) && name.ends_with(".png") ? "textures/" + name : std::string();
}

// Fills `part` from one primitive. The positions are read first because their count is what the
// other attributes and the indices are measured against. On failure `part` may be half filled and
// has to be thrown away.
bool read_part(const tinygltf::Model& m, const tinygltf::Primitive& p, ModelPart& part, std::string& why) {
  if (p.mode != TINYGLTF_MODE_TRIANGLES) {
    why = "only triangles are drawn";
    return false;
  }
  // A missing attribute gives -1, which the callers below test before reading, so normals and
  // texture coordinates are optional and positions are not.
  auto attribute = [&](const char* name) {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
  };
  std::vector<float> pos, normal, uv;
  if (attribute("POSITION") < 0) {
    why = "no POSITION attribute";
    return false;
  }
  if (!read_floats(m, attribute("POSITION"), TINYGLTF_TYPE_VEC3, pos, why)) return false;
  std::size_t n = pos.size() / 3;
  if (attribute("NORMAL") >= 0 && !read_floats(m, attribute("NORMAL"), TINYGLTF_TYPE_VEC3, normal, why)) return false;
  if (attribute("TEXCOORD_0") >= 0 && !read_floats(m, attribute("TEXCOORD_0"), TINYGLTF_TYPE_VEC2, uv, why))
    return false;
  // The loop below indexes all three arrays with the same i, so a shorter one would be read past
  // its end. An empty one is let through and gets the defaults.
  if ((!normal.empty() && normal.size() != n * 3) || (!uv.empty() && uv.size() != n * 2)) {
    why = "attributes of different lengths";
    return false;
  }
  part.vertices.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    ModelVertex& v = part.vertices[i];
    std::memcpy(v.position, &pos[i * 3], sizeof v.position);
    if (normal.empty()) {
      // Without normals every vertex faces straight up, +y.
      v.normal[0] = 0, v.normal[1] = 1, v.normal[2] = 0;
    } else {
      std::memcpy(v.normal, &normal[i * 3], sizeof v.normal);
    }
    if (uv.empty()) {
      v.uv[0] = 0, v.uv[1] = 0;
    } else {
      std::memcpy(v.uv, &uv[i * 2], sizeof v.uv);
    }
  }
  if (p.indices >= 0) {
    if (!read_indices(m, p.indices, n, part.indices, why)) return false;
  } else {
    // Without an index list the vertices are taken in threes as they come, so the list becomes 0,
    // 1, 2 and so on.
    if (n % 3 != 0) {
      why = "vertices that are not whole triangles";
      return false;
    }
    part.indices.resize(n);
    for (std::size_t i = 0; i < n; ++i) part.indices[i] = static_cast<std::uint32_t>(i);
  }
  // A negative material means none was named, and the part keeps its default look; an index past
  // the list is an error.
  if (p.material >= 0 && static_cast<std::size_t>(p.material) < m.materials.size()) {
    const tinygltf::Material& mat = m.materials[static_cast<std::size_t>(p.material)];
    const std::vector<double>& c = mat.pbrMetallicRoughness.baseColorFactor;
    if (c.size() == 4)
      part.colour = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                     static_cast<float>(c[3])};
    part.texture = texture_of(m, mat);
    // The flag hangs on the material's exact name, capital included, so renaming it in the model
    // turns the flag off.
    part.paint = mat.name == "Paint";
  } else if (p.material >= 0) {
    why = "material " + std::to_string(p.material) + " does not exist";
    return false;
  }
  return true;
}

// Appends a node and then, depth first, its children, so a parent stands before its children in
// out.nodes. `parent` is an index into that list, not the file's: if root 2 has children 0 and 1,
// the list holds 2, 0, 1 with parents -1, 0, 0.
bool read_node(const tinygltf::Model& m, int index, int parent, std::vector<char>& seen, ModelData& out,
               std::string& why) {
  if (index < 0 || static_cast<std::size_t>(index) >= m.nodes.size()) {
    why = "node " + std::to_string(index) + " does not exist";
    return false;
  }
  // Also what ends the recursion: as no node is entered twice, a cycle in the file can't run
  // forever.
  if (seen[static_cast<std::size_t>(index)]) {
    why = "node " + std::to_string(index) + " is reached twice (the node tree has a cycle or a shared child)";
    return false;
  }
  seen[static_cast<std::size_t>(index)] = 1;
  const tinygltf::Node& n = m.nodes[static_cast<std::size_t>(index)];
  if (!n.matrix.empty()) {
    why = "node '" + n.name + "' is placed by a matrix; only translation, rotation and scale are read";
    return false;
  }
  ModelNode node;
  // A node without a name gets one from its index in the file, such as "Node3".
  node.name = n.name.empty() ? "Node" + std::to_string(index) : n.name;
  node.parent = parent;
  auto f = [](double d) { return static_cast<float>(d); };
  // Each of the three is taken only when it has the full number of values; otherwise the
  // ModelNode's default stays. The rotation is passed in the file's order x, y, z, w.
  if (n.translation.size() == 3) node.position = {f(n.translation[0]), f(n.translation[1]), f(n.translation[2])};
  if (n.rotation.size() == 4) node.rotation = {f(n.rotation[0]), f(n.rotation[1]), f(n.rotation[2]), f(n.rotation[3])};
  if (n.scale.size() == 3) node.scale = {f(n.scale[0]), f(n.scale[1]), f(n.scale[2])};
  // A negative mesh passes and is stored as it is: the node then only places its children.
  if (n.mesh >= 0 && static_cast<std::size_t>(n.mesh) >= m.meshes.size()) {
    why = "node '" + node.name + "' names mesh " + std::to_string(n.mesh) + " of " + std::to_string(m.meshes.size());
    return false;
  }
  node.mesh = n.mesh;
  // Taken before the push, when the list's size is the index this node is about to get; the
  // children receive it as their parent.
  int self = static_cast<int>(out.nodes.size());
  out.nodes.push_back(std::move(node));
  for (int c : n.children)
    if (!read_node(m, c, self, seen, out, why)) return false;
  return true;
}

}  // namespace

// Returns null with the reason in `why` on any failure, never a partly read model. The result
// holds its own copies, so the bytes may go once this returns.
std::shared_ptr<const ModelData> parse_model(const std::uint8_t* bytes, std::size_t size, std::string& why) {
  if (!check_container(bytes, size, why)) return nullptr;
  // The reader takes the length as an unsigned int, so it must fit before the cast below.
  if (size > 0xFFFFFFFFu) {
    why = "larger than 4 GB";
    return nullptr;
  }
  tinygltf::TinyGLTF reader;
  // Pictures are named, not decoded, here.
  reader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                           void*) { return true; },
                        nullptr);
  tinygltf::Model m;
  std::string err, warn;
  bool ok = false;
  // An exception from the reader ends as an ordinary failure with its text as the reason, so it
  // doesn't reach the caller.
  try {
    ok = reader.LoadBinaryFromMemory(&m, &err, &warn, bytes, static_cast<unsigned>(size));
  } catch (const std::exception& e) {
    err = e.what();
  }
  if (!ok) {
    while (!err.empty() && err.back() == '\n') err.pop_back();
    why = err.empty() ? "not a readable glTF file" : err;
    return nullptr;
  }
  auto out = std::make_shared<ModelData>();
  // One entry for each mesh of the file, in the same order, so the mesh number kept in a node
  // indexes this list directly.
  out->meshes.resize(m.meshes.size());
  for (std::size_t i = 0; i < m.meshes.size(); ++i)
    for (std::size_t j = 0; j < m.meshes[i].primitives.size(); ++j) {
      ModelPart part;
      if (!read_part(m, m.meshes[i].primitives[j], part, why)) {
        // Puts the mesh and primitive in front of the reason the helper gave, since that names
        // only the accessor or attribute.
        why = "mesh '" + m.meshes[i].name + "' primitive " + std::to_string(j) + ": " + why;
        return nullptr;
      }
      out->meshes[i].parts.push_back(std::move(part));
    }
  // Shared by all roots of the scene, so a node that hangs under two of them is caught too.
  std::vector<char> seen(m.nodes.size(), 0);
  // A file that names no default scene gets its first one; nodes outside the chosen scene are not
  // read.
  int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
  if (static_cast<std::size_t>(scene) >= m.scenes.size()) {
    why = "the file has no scene";
    return nullptr;
  }
  for (int root : m.scenes[static_cast<std::size_t>(scene)].nodes)
    if (!read_node(m, root, -1, seen, *out, why)) return nullptr;
  return out;
}

// Gives the shared, read-only model for a name inside the content folder, or null when it can't be
// used. Later calls for the same path return the same object.
std::shared_ptr<const ModelData> load_model(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const ModelData>> cache;
  std::filesystem::path root = default_content_library() ? default_content_library()->root() : ".";
  // Held through reading and parsing, so two threads asking for one model don't both load it; a
  // call for another model waits meanwhile.
  std::lock_guard lock(mutex);
  // The root is part of the key, so the same name under another content folder is a separate
  // entry.
  std::string key = (root / name).string();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const ModelData> model;
  std::string why;
  // Tested before the file is touched, so a refused name is never opened.
  if (!is_safe_content_name(name) || !name.ends_with(".glb")) {
    why = "not the name of a .glb file of the content folder";
  } else {
    std::vector<std::uint8_t> bytes;
    if (read_whole_file(root / name, bytes, why)) model = parse_model(bytes.data(), bytes.size(), why);
  }
  // The name is cut to 200 characters to keep the log line short.
  if (!model) log_error("MODEL", "[" + name.substr(0, 200) + "] " + why);
  // Failures are stored as well: a bad model is logged once and gives null from then on, and a
  // file mended while the game runs is not read again.
  cache.emplace(key, model);
  return model;
}

}  // namespace furrow
