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
# shared library is not linked). Pictures: the headers of libspng (PNG) and
# libjpeg-turbo (JPEG) only; each library is opened when the first picture of
# its kind is decoded (platform/picture).
find_package(TinyGLTF REQUIRED)
pkg_check_modules(SPNG REQUIRED spng)
pkg_check_modules(JPEG REQUIRED libjpeg)
if(FURROW_BUILD_TESTS)
  find_package(GTest REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(FURROW_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
