// Scene-file readers for the look of things (colours, mesh kinds).
#pragma once

#include "platform/core/Reflect.h"
#include "platform/render/Renderers.h"

namespace furrow {

template <>
struct EnumTraits<MeshKind> {
  static const EnumTable& table();
};

template <>
struct FieldCodec<Colour> {
  static constexpr FieldKind kind = FieldKind::Value;
  static void load(Colour& out, const nlohmann::json& j, LoadSink& sink);
};

}  // namespace furrow
