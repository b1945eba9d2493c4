// A system library opened while the game runs rather than linked to it. The
// window's libraries are loaded only by runs that open a window, so a headless run
// does not pay for mapping them and the dozens of libraries they bring with them.
// A library once opened stays loaded until the process ends.
#pragma once

#include <string>

namespace furrow {

class SharedLibrary {
 public:
  // Opens `file` (a library's soname, such as "libSDL2-2.0.so.0"); false with why.
  bool open(const char* file, std::string& why);
  bool is_open() const { return handle_ != nullptr; }

  // Points `function` at the library's function `name`; false with why when it has none.
  template <class Function>
  bool bind(Function& function, const char* name, std::string& why) const {
    void* address = find(name, why);
    function = reinterpret_cast<Function>(address);
    return address != nullptr;
  }

 private:
  void* find(const char* name, std::string& why) const;
  void* handle_ = nullptr;
  std::string file_;
};

}  // namespace furrow
