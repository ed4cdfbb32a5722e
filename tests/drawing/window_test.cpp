// Runs the real window under a private Xvfb and checks its screenshot.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts Xvfb on a free display number and stops it at the end.
class Xvfb {
 public:
  Xvfb() {
    for (int n = 90 + static_cast<int>(::getpid() % 50); n < 200; ++n) {
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      if (std::filesystem::exists(lock)) continue;
      pid_ = ::fork();
      if (pid_ == 0) {
        const std::string display = ":" + std::to_string(n);
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
      }
      // Ready once its socket exists.
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (pid_ > 0 && std::filesystem::exists(socket)) {
        display_ = ":" + std::to_string(n);
        return;
      }
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(WindowTest, TheRealWindowDrawsTheSceneIntoItsScreenshot) {
  if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const std::string shot =
      (std::filesystem::temp_directory_path() / ("kv_window_" + std::to_string(::getpid()) + ".png")).string();
  // NOTE: in the sanitizer build the probe runs without the leak checker. SDL
  // loads its X11 and D-Bus libraries at run time and unloads them on quit,
  // and what those leave behind has no frames left to tell it from our own;
  // a bare SDL program that opens and closes a window shows the same report.
  // The drawing code itself is leak-checked by the offscreen tests.
  const std::string command = "DISPLAY=" + xvfb.display() +
                              " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" SDL_AUDIODRIVER=dummy " +
                              KORVANE_WINDOW_PROBE +
                              " --frames 20 --screenshot " + shot;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  SDL_Surface* loaded = IMG_Load(shot.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  EXPECT_EQ(png->w, 540);
  EXPECT_EQ(png->h, 960);
  std::set<Uint32> colours;
  for (int y = 0; y < png->h; y += 7)
    for (int x = 0; x < png->w; x += 7)
      colours.insert(*reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(png->pixels) + y * png->pitch + x * 4));
  EXPECT_GT(colours.size(), 10u);
  SDL_FreeSurface(png);
  std::filesystem::remove(shot);
}

}  // namespace
