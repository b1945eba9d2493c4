/*
 * Loads a library with dlopen and looks up its functions by name; open must succeed before find
 * can return an address.
 */
#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

namespace furrow {

bool SharedLibrary::open(const char* file, std::string& why) {
  // A second call succeeds at once and keeps the first library, whatever file it names.
  if (handle_) return true;
  handle_ = ::dlopen(file, RTLD_LAZY | RTLD_LOCAL);
  if (!handle_) {
    const char* error = ::dlerror();
    why = std::string("can't load ") + file + ": " + (error ? error : "unknown error");
    return false;
  }
  file_ = file;
  return true;
}

void* SharedLibrary::find(const char* name, std::string& why) const {
  if (!handle_) {
    why = std::string("no library is open to find ") + name + " in";
    return nullptr;
  }
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (!address) why = file_ + " has no function " + name;
  return address;
}

}  // namespace furrow
