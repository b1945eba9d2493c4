// Every behaviour's source includes Reflect.h and World.h. They name JSON values but must not bring
// in the JSON library itself, which would make each behaviour compile some 130 k lines more
// (docs/BUILD.md): this file does not build if one of them, or what they include, does.
#include <type_traits>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace furrow {
namespace {

template <class T, class = void>
struct IsComplete : std::false_type {};
template <class T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

static_assert(!IsComplete<nlohmann::json>::value,
              "Reflect.h or World.h includes <nlohmann/json.hpp>: keep reading JSON in the .cpp files");

}  // namespace
}  // namespace furrow
