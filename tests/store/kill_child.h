#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

// Runs `work` in a forked child and kills it (kill -9) at a random moment,
// up to `maxMicroseconds` after it says it is ready by writing one byte to
// the descriptor it is handed. `work` never returns. Returns the empty text
// once the child died of the kill, else what went wrong.
inline std::string KillAtRandom(const std::function<void(int ready)>& work, std::mt19937& random,
                                int maxMicroseconds = 40000) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(pipe[0]);
    work(pipe[1]);
    ::_exit(6);
  }
  ::close(pipe[1]);
  char byte = 0;
  const bool started = ::read(pipe[0], &byte, 1) == 1;
  ::close(pipe[0]);
  if (started)
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxMicroseconds)(random)));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!started) return "the child did not start";
  if (!WIFSIGNALED(status)) return "the child ended by itself: " + std::to_string(status);
  return {};
}
