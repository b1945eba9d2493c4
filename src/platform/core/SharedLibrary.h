// A system library opened while the game runs rather than linked to it: SDL2 only
// by runs that open a window or the sound card, libcurl by the download worker on
// its own thread. Starting the game then does not wait for mapping them and the
// dozens of libraries they bring with them. A library once opened stays loaded
// until the process ends.
#pragma once

#include <string>

namespace furrow {

class SharedLibrary {
 public:
  // Opens `file` (a library's soname, such as "libSDL2-2.0.so.0"); false with why.
  bool open(const char* file, std::string& why);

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

// A table of `file`'s functions, opened and filled by `bind_all(library, table, why)`
// on the first call (from any thread, once) and kept for the run. nullptr with why
// when the library or one of its functions can't be had: the same answer every time.
template <class Table, class BindAll>
const Table* library_table(const char* file, BindAll bind_all, std::string& why) {
  struct Loaded {
    SharedLibrary library;
    Table table;
    std::string why;  // empty when loaded
  };
  static const Loaded loaded = [&] {
    Loaded l;
    if (l.library.open(file, l.why) && bind_all(l.library, l.table, l.why)) l.why.clear();
    return l;
  }();
  if (!loaded.why.empty()) {
    why = loaded.why;
    return nullptr;
  }
  return &loaded.table;
}

}  // namespace furrow
