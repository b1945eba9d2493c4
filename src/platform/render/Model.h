// Models as files: a glTF 2.0 binary (.glb) read into a node tree and its meshes.
// Nothing here touches OpenGL: headless runs read a model to build its node
// objects, and only the windowed renderer puts the meshes on the graphics card.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Renderers.h"

namespace furrow {

struct ModelVertex {
  float position[3];
  float normal[3];
  float uv[2];
};

// One primitive of a mesh: triangles of one material.
struct ModelPart {
  std::vector<ModelVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, each below vertices.size()
  Colour colour;                       // the material's base colour
  std::string texture;                 // a picture below textures/, or empty
  bool paint = false;                  // a material named "Paint": the renderer's paint colour replaces it
};

struct ModelMesh {
  std::vector<ModelPart> parts;
};

struct ModelNode {
  std::string name;
  int parent = -1;  // an earlier node, or -1 for a root of the model
  Vec3 position{};
  Quat rotation{};
  Vec3 scale{1, 1, 1};
  int mesh = -1;  // into ModelData::meshes, or -1
};

struct ModelData {
  std::vector<ModelNode> nodes;  // parents before their children
  std::vector<ModelMesh> meshes;
};

// Reads .glb bytes; nullptr with why (naming the part of the file) when they are
// not a model we can draw: another format, a damaged container, accessors or
// indices that point outside their data, a node tree with a cycle.
std::shared_ptr<const ModelData> parse_model(const std::uint8_t* bytes, std::size_t size, std::string& why);

// A model file of the content folder ("models/tractor.glb"), read once and kept
// for the run; nullptr after logging "MODEL: [file] why".
std::shared_ptr<const ModelData> load_model(const std::string& name);

}  // namespace furrow
