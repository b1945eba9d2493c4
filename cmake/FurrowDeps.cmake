# Every library comes from a Debian package; scripts/setup installs them.
find_package(PkgConfig REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(Bullet REQUIRED)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# glTF models: the reader is compiled into the game from its header (the packaged
# shared library is not linked). PNG textures: libspng's header only, the library
# is opened by windowed runs when they decode their first texture.
find_package(TinyGLTF REQUIRED)
pkg_check_modules(SPNG REQUIRED spng)
if(FURROW_BUILD_TESTS)
  find_package(GTest REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(FURROW_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
