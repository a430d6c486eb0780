// pc::run when memory runs out while it writes what the run made: one line and status 1,
// never an abort. This program's operator new can be told to fail large requests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/run.h"
#include "tests/support/files.h"

namespace {

bool g_refuse_large = false;  // requests of kLarge bytes and more fail
constexpr std::size_t kLarge = 32768;

void* allocate(std::size_t n) {
  if (g_refuse_large && n >= kLarge) throw std::bad_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) {
  return allocate(n);
}
void* operator new[](std::size_t n) {
  return allocate(n);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

namespace fs = std::filesystem;

// Draws a little and ends; from then on memory is short.
void short_of_memory_at_the_end() {
  dos::bios_set_mode(0x13);
  dos::vga_memory()[0] = 5;
  dos::delay(10);
  g_refuse_large = true;
}

TEST(RunMemory, OutputsThatRunOutOfMemoryAreOneLineAndStatusOne) {
  const zxtest::TempDir dir("zx-run-memory");
  const std::string script = (dir.path / "s.txt").string();
  const std::string shot = (dir.path / "last.png").string();
  std::ofstream(script) << "seed 1\n";
  std::vector<std::string> args = {"zorvanix", "--headless",   "--play",
                                   script,     "--screenshot", shot};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  ::testing::internal::CaptureStderr();
  const int status = pc::run(static_cast<int>(args.size()), argv.data(),
                             pc::Program{"zorvanix", "1", &short_of_memory_at_the_end});
  g_refuse_large = false;
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "zorvanix: writing what the run made: std::bad_alloc\n");
  EXPECT_FALSE(fs::exists(shot));
}

}  // namespace
