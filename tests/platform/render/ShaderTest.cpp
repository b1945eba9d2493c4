/*
 * Writes the text of each shader from scene_shaders() to a temporary directory, once as GLSL ES
 * and once as desktop GLSL, and has glslangValidator compile it. validate() runs the tool and
 * returns its exit code; the test reads the log it leaves to explain a failure. Each run truncates
 * that log, so it must be read before the next.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/gl/Shaders.h"

extern char** environ;

namespace furrow {
namespace {

namespace fs = std::filesystem;

// Runs the reference compiler on one file (no shell between), its output kept in `log`.
int validate(const fs::path& file, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in the order they were added, so stdout must already be the log when stderr is
  // copied from it.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::string path = file.string();
  char tool[] = "glslangValidator";
  char* argv[] = {tool, path.data(), nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, tool, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A tool killed by a signal has no exit code and gives -1 as well.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Shaders, EveryShaderCompilesAsGlslEs300AndAsDesktopGlsl330) {
  fs::path dir = fs::temp_directory_path() / ("furrow-shaders-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_FALSE(scene_shaders().empty());
  for (const ShaderSource& s : scene_shaders())
    for (bool es : {true, false}) {
      // The compiler tells the stage by the file's extension.
      fs::path file = dir / ((es ? "es_" : "gl_") + std::string(s.name));
      ASSERT_EQ(file.extension(), s.fragment ? ".frag" : ".vert") << s.name;
      // The temporary stream closes at the end of this statement, so the text is written out
      // before the compiler opens the file.
      std::ofstream(file) << shader_text(s.name, es);
      fs::path log = dir / "log.txt";
      int rc = validate(file, log);
      ASSERT_NE(rc, -1) << "glslangValidator (Debian's glslang-tools) is needed for this test";
      std::ifstream in(log);
      std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(rc, 0) << s.name << (es ? " as GLSL ES 3.00" : " as GLSL 3.30") << ":\n" << output;
    }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace furrow
