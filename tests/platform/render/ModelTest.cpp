/*
 * Tests model reading at two levels. The first tests build a tiny glTF binary in memory, with
 * triangle_bin and triangle_json giving its two chunks and glb wrapping them, and hand it to
 * parse_model whole or damaged. The later ones load scenes that name model files and look at the
 * child objects made from the nodes. The byte counts in the JSON, the layout of the binary and the
 * padding must agree, so a change to one needs a change to the others.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "SceneFixture.h"
#include "platform/render/Model.h"
#include "platform/scene/SceneLoader.h"

using furrow::testing::SceneFixture;

namespace furrow {
namespace {

namespace fs = std::filesystem;

// A .glb container around `json` and `bin`, each padded to four bytes as the format wants.
std::vector<std::uint8_t> glb(std::string json, std::vector<std::uint8_t> bin) {
  while (json.size() % 4) json += ' ';
  while (bin.size() % 4) bin.push_back(0);
  // The padding is done before any length is written, so the lengths below include it. Spaces
  // after the JSON do not disturb a parser.
  std::vector<std::uint8_t> out;
  // Writes the low byte first, as the format asks, whatever the byte order of the machine: 44
  // becomes 44, 0, 0, 0.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  out.insert(out.end(), {'g', 'l', 'T', 'F'});
  u32(2);
  // The length of the whole file: 12 bytes of header, then two chunks, each with 8 bytes of its
  // own length and type before its data.
  u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  u32(static_cast<std::uint32_t>(json.size()));
  u32(0x4E4F534A);
  out.insert(out.end(), json.begin(), json.end());
  u32(static_cast<std::uint32_t>(bin.size()));
  u32(0x004E4942);
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

// One triangle (three positions, three 16-bit indices) in a two-node tree.
std::vector<std::uint8_t> triangle_bin(std::uint16_t last_index = 2) {
  // Nine floats take 36 bytes and three 16-bit indices take 6. The container pads these 42 bytes
  // to the 44 that the JSON gives as the buffer's length.
  std::vector<std::uint8_t> bin(42);
  const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::uint16_t idx[3] = {0, 1, last_index};
  std::memcpy(bin.data(), pos, sizeof pos);
  // The indices start at byte 36, where the second buffer view begins.
  std::memcpy(bin.data() + 36, idx, sizeof idx);
  return bin;
}

// The JSON that goes with triangle_bin. The defaults describe a good file; the damage tests pass
// other nodes or a position count that the buffer cannot hold.
std::string triangle_json(const std::string& nodes = R"([{"name":"Root","children":[1]},)"
                                                     R"({"name":"Arm","translation":[1,2,3],"mesh":0}])",
                          int position_count = 3) {
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":)" + nodes +
         R"(,"meshes":[{"name":"M","primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],)"
         R"("materials":[{"name":"Paint","pbrMetallicRoughness":{"baseColorFactor":[0.5,0.25,1,1]}}],)"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" +
         std::to_string(position_count) +
         R"(,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
         R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)"
         R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],)"
         R"("buffers":[{"byteLength":44}]})";
}

TEST(ModelFile, ReadsTheNodeTreeTheMeshAndItsMaterial) {
  std::vector<std::uint8_t> bytes = glb(triangle_json(), triangle_bin());
  std::string why;
  auto model = parse_model(bytes.data(), bytes.size(), why);
  ASSERT_TRUE(model) << why;
  ASSERT_EQ(model->nodes.size(), 2u);
  EXPECT_EQ(model->nodes[0].name, "Root");
  // A node without a parent has -1 here; the others hold their parent's index in the same list.
  EXPECT_EQ(model->nodes[0].parent, -1);
  EXPECT_EQ(model->nodes[1].name, "Arm");
  EXPECT_EQ(model->nodes[1].parent, 0);
  EXPECT_FLOAT_EQ(model->nodes[1].position.y, 2);
  // Fatal, because the lines below go on to read that mesh.
  ASSERT_EQ(model->nodes[1].mesh, 0);
  const ModelPart& part = model->meshes[0].parts.at(0);
  ASSERT_EQ(part.vertices.size(), 3u);
  EXPECT_FLOAT_EQ(part.vertices[1].position[0], 1);
  // The file holds 16-bit indices; the parsed part holds them as 32-bit ones.
  EXPECT_EQ(part.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_FLOAT_EQ(part.colour.g, 0.25f);
  EXPECT_TRUE(part.paint);
}

TEST(ModelFile, RefusesDamagedFilesSayingWhatIsWrong) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* why;
  };
  std::vector<std::uint8_t> good = glb(triangle_json(), triangle_bin());
  // A copy of the good file with one byte changed. Byte 4 is the low byte of the version and byte
  // 8 the low byte of the total length.
  auto with = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> b = good;
    b[at] = value;
    return b;
  };
  // Takes 8 bytes off the end, so the binary chunk still claims 44 bytes where 36 are left. Bytes
  // 8 and 9 of the header are then corrected, or the check of the total length would refuse the
  // file before the chunk is looked at.
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 8);
  cut[8] = static_cast<std::uint8_t>(cut.size());  // a header that agrees with the shorter file
  cut[9] = static_cast<std::uint8_t>(cut.size() >> 8);
  // Exactly 12 characters, so no padding is added and the parser runs out at column 13.
  std::string text = "{\"scenes\": [";
  // Each case names a part of the message it must give. In the buffer case, 30 positions need 360
  // bytes where the view has 36. In the cycle, A leads to B and B back to A, so the walk from the
  // scene's root meets A again.
  const Case cases[] = {
      {"a picture", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a glTF binary"},
      {"version 1", with(4, 1), "glTF version 1, only version 2 is read"},
      {"a longer length in its header", with(8, static_cast<std::uint8_t>(good[8] + 4)), "the header gives a length"},
      {"a cut binary chunk", cut, "chunk 1 at byte"},
      {"JSON that breaks off", glb(text, triangle_bin()), "parse error at line 1, column 13"},
      {"an index past the vertices", glb(triangle_json(), triangle_bin(7)), "names vertex 7 of 3"},
      {"positions past their buffer", glb(triangle_json(R"([{"name":"A","mesh":0}])", 30), triangle_bin()),
       "accessor 0"},
      {"a node tree with a cycle",
       glb(triangle_json(R"([{"name":"A","children":[1]},{"name":"B","children":[0]}])"), triangle_bin()),
       "reached twice"},
      {"a node naming a missing mesh", glb(triangle_json(R"([{"name":"A","mesh":5}])"), triangle_bin()),
       "names mesh 5"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(parse_model(c.bytes.data(), c.bytes.size(), why)) << c.what;
    // Looks for a part of the message only, so the words around it may change.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
}

// Makes the real content folder the default library for each test, and clears the pointer again
// before the library member is destroyed.
struct ShippedContent : ::testing::Test {
  ContentLibrary library{FURROW_CONTENT_SOURCE_DIR};
  void SetUp() override { set_default_content_library(&library); }
  void TearDown() override { set_default_content_library(nullptr); }
};

TEST_F(ShippedContent, AModelsNodesBecomeChildObjectsWhenItsObjectFirstBecomesActive) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Level", "active": false, "children": [
      {"name": "Tractor", "position": [10, 1, 0], "components": [{"class": "MeshRenderer", "model": "models/tractor.glb"}]}]}
  ]})");
  SceneObject& tractor = f.at("Level/Tractor");
  EXPECT_EQ(tractor.child_count(), 0) << "an inactive level reads no model";
  f.at("Level").set_active(true);
  f.step();
  // Two levels down: the scene's Tractor object holds the model's root node, also called Tractor,
  // and the wheels and other parts hang below that.
  SceneObject* wheel = tractor.find_child("Tractor") ? tractor.find_child("Tractor")->find_child("WheelFL") : nullptr;
  ASSERT_TRUE(wheel) << "the model's root node and its wheel are objects";
  for (const char* name : {"WheelFR", "WheelRL", "WheelRR", "Cab", "Glass", "Bonnet", "Exhaust"})
    EXPECT_TRUE(wheel->parent()->find_child(name)) << name;
  // The object stands at x = 10 and z = 0 without rotation, so world positions can be compared
  // with those numbers directly.
  EXPECT_LT(wheel->transform().position().x, 10) << "the front left wheel stands left of the tractor's middle";
  EXPECT_GT(wheel->transform().position().z, 0.5f) << "and towards its front";
  const Renderer& r = *tractor.get_component<MeshRenderer>();
  ASSERT_TRUE(r.model_data());
  // One entry for each node of the model.
  EXPECT_EQ(r.model_nodes().size(), r.model_data()->nodes.size());
}

TEST_F(ShippedContent, AModelIsStretchedBySizeAndMovedByOffsetOfItsLook) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Plain", "components": [{"class": "MeshRenderer", "model": "models/tractor.glb"}]},
    {"name": "Placed", "position": [20, 0, 0], "components": [
      {"class": "MeshRenderer", "model": "models/tractor.glb", "size": [2, 0.5, 3], "offset": [1, 2, -4]}]}
  ]})");
  f.step();
  SceneObject* plain = f.at("Plain").find_child("Tractor");
  SceneObject* placed = f.at("Placed").find_child("Tractor");
  ASSERT_TRUE(plain && placed);
  EXPECT_EQ(placed->transform().local_position(), (Vec3{1, 2, -4})) << "the model's origin stands at the offset";
  EXPECT_EQ(placed->transform().local_scale(), (Vec3{2, 0.5f, 3}));
  // A wheel keeps its place in the model: stretched with it, beside the moved origin.
  Vec3 a = plain->find_child("WheelFL")->transform().position();
  Vec3 b = placed->find_child("WheelFL")->transform().position();
  // The plain model stands at the origin, so a is the wheel's place in the model itself. A wheel
  // at x = -1 would land at 20 + 1 - 2 = 19: the object's position, then the offset, then the
  // stretched place.
  EXPECT_NEAR(b.x, 20 + 1 + 2 * a.x, 1e-4f);
  EXPECT_NEAR(b.y, 2 + 0.5f * a.y, 1e-4f);
  EXPECT_NEAR(b.z, -4 + 3 * a.z, 1e-4f);
}

TEST_F(ShippedContent, AModelThatCannotBeReadIsLoggedAndLeavesTheObjectAsItWas) {
  fs::path dir = fs::temp_directory_path() / ("furrow-models-" + std::to_string(::getpid()));
  fs::create_directories(dir / "models");
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the scene is loaded. It starts with the format's four letters, which alone must not be enough.
  std::ofstream(dir / "models" / "broken.glb") << "glTF but not really";
  ContentLibrary temp(dir);
  set_default_content_library(&temp);
  SceneFixture f;
  // Three ways to fail: a file that is no model, a name that leads out of the content folder, and
  // a file that is not there.
  f.load(R"({"objects": [
    {"name": "A", "components": [{"class": "MeshRenderer", "model": "models/broken.glb"}]},
    {"name": "B", "components": [{"class": "MeshRenderer", "model": "../../etc/passwd.glb"}]},
    {"name": "C", "components": [{"class": "MeshRenderer", "model": "models/missing.glb"}]}
  ]})");
  f.step();
  for (const char* name : {"A", "B", "C"}) EXPECT_EQ(f.at(name).child_count(), 0) << name;
  EXPECT_TRUE(f.log().contains_text("MODEL: [models/broken.glb] not a glTF binary (.glb) file"));
  EXPECT_TRUE(f.log().contains_text("MODEL: [../../etc/passwd.glb] not the name of a .glb file of the content folder"));
  EXPECT_TRUE(f.log().contains_text("MODEL: [models/missing.glb]"));
  // Puts the fixture's library back before temp goes out of scope, so the global pointer does not
  // outlive what it points to.
  set_default_content_library(&library);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace furrow
