/*
 * Renders a folder tree of JSON descriptions into clips held in memory and hands them out by name.
 * Loading lists the files first, then lets a group of threads pull jobs from that list, each job
 * being written by one thread. Once the threads have joined, the results move into the map in list
 * order. A failure is stored in its job until then, so which error gets reported does not depend
 * on thread timing.
 */
#include "engine/sound_bank.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/synth.h"

namespace kv {

namespace {

struct Job {
  std::filesystem::path file;
  bool song = false;
  AudioClip clip;
  std::exception_ptr error;
};

std::vector<std::filesystem::path> json_files(const std::filesystem::path& dir) {
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) {
    throw SoundDataError(dir.string(), "", "missing folder");
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      files.push_back(entry.path());
    }
  }
  // Directory iteration has no defined order; sorting fixes which file's error is reported first.
  std::sort(files.begin(), files.end());
  return files;
}

// An exception that escapes a thread's function terminates the process, so every failure is kept
// in the job for load to rethrow.
void run(Job& job) {
  try {
    std::ifstream in(job.file, std::ios::binary);
    if (!in) throw SoundDataError(job.file.string(), "", "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string name = job.file.stem().string();
    job.clip = job.song
                   ? render_song(parse_song(text.str(), job.file.string(), name))
                   : render_effect(parse_effect(text.str(), job.file.string(), name));
  } catch (...) {
    job.error = std::current_exception();
  }
}

}  // namespace

SoundBank SoundBank::load(const std::filesystem::path& data_dir,
                          unsigned threads) {
  std::vector<Job> jobs;
  for (const auto& file : json_files(data_dir / "music")) {
    jobs.push_back({file, true});
  }
  for (const auto& file : json_files(data_dir / "sounds")) {
    jobs.push_back({file, false});
  }
  // The songs come first in the list: they take far longer than one-shots,
  // so starting them first lets the threads finish close together.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // With no files this becomes 0: no thread is started and the worker call below returns at once.
  threads = std::min<unsigned>(threads, static_cast<unsigned>(jobs.size()));
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    // fetch_add gives each index to one thread, and jobs is not resized meanwhile, so the
    // references stay valid without a lock.
    for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) run(jobs[i]);
  };
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread works too: 4 threads means 3 started here.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& thread : pool) thread.join();

  SoundBank bank;
  std::map<std::string, std::filesystem::path, std::less<>> sources;
  for (Job& job : jobs) {
    if (job.error) std::rethrow_exception(job.error);
    // A song and a one-shot can share a file name across the two folders; add alone would silently
    // replace the first.
    const auto [it, fresh] = sources.emplace(job.clip.name, job.file);
    if (!fresh) {
      throw SoundDataError(job.file.string(), "",
                           "clip name \"" + job.clip.name + "\" is taken by " +
                               it->second.string());
    }
    bank.add(std::move(job.clip));
  }
  return bank;
}

void SoundBank::add(AudioClip clip) {
  // Copied first, because the right side of the assignment is evaluated before the key and leaves
  // clip moved from.
  std::string name = clip.name;
  clips_[std::move(name)] = std::make_shared<const AudioClip>(std::move(clip));
}

std::shared_ptr<const AudioClip> SoundBank::find(std::string_view name) const {
  const auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> SoundBank::names() const {
  std::vector<std::string> result;
  for (const auto& [name, clip] : clips_) result.push_back(name);
  return result;
}

std::size_t SoundBank::total_frames() const {
  std::size_t frames = 0;
  for (const auto& [name, clip] : clips_) frames += clip->frames();
  return frames;
}

}  // namespace kv
