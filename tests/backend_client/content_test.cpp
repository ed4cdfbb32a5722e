/*
 * Checks the loader of event task chains, first on the shipped files and then on small broken
 * documents. LoadError writes each text to a temporary file and turns the loader's exception into
 * a string, so that a table can compare messages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scenes/backend_screens.h"
#include "scenes/match_content.h"

namespace {

namespace fs = std::filesystem;

// Writes `text` to a temporary file and returns the loader's message, or ""
// when it loads.
std::string LoadError(const std::string& text) {
  // The name is the same for every call within a run, so each call has to remove its file.
  const fs::path file = fs::temp_directory_path() / ("korvane_event_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the loader opens it.
  std::ofstream(file) << text;
  std::string error;
  try {
    korvane::LoadEventTasks(file);
  } catch (const korvane::ContentError& e) {
    error = e.what();
  }
  fs::remove(file);
  return error;
}

}  // namespace

TEST(EventContent, TheShippedChainsLoad) {
  for (const char* name : {"halloween", "christmas"}) {
    const auto tasks = korvane::LoadEventTasks(fs::path(KORVANE_DATA_DIR) / "events" / (std::string(name) + ".json"));
    ASSERT_GE(tasks.size(), 3u) << name;
    EXPECT_TRUE(tasks.back().isLast);
    EXPECT_FALSE(tasks.front().isLast);
    for (const auto& t : tasks) EXPECT_GE(t.taskAmount, 1);
  }
}

// Each message gives the path of the bad value, with indexes from 0, so $.tasks[1] is the second
// task.
TEST(EventContent, BadFilesNameThePathAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"not json", "$: expected a JSON document"},
      {R"({"task": []})", "$.tasks: expected an array of tasks"},
      {R"({"tasks": [{"task": "a", "key": "k"}, {"task": "b", "key": "l"}]})", "$.tasks: expected at least three tasks"},
      {R"({"tasks": [{"task": "a", "key": "k"}, {"task": 2, "key": "l"}, {"task": "c", "key": "m"}]})",
       "$.tasks[1].task: expected a text"},
      {R"({"tasks": [{"task": "a", "key": ""}, {"task": "b", "key": "l"}, {"task": "c", "key": "m"}]})",
       "$.tasks[0].key: expected a stored key"},
      {R"({"tasks": [{"task": "a", "key": "k"}, {"task": "b", "key": "l"}, {"task": "c", "key": "m", "amount": 0}]})",
       "$.tasks[2].amount: expected an integer from 1 to 1000000"},
  };
  for (const Case& c : cases) {
    const std::string error = LoadError(c.text);
    // A substring search, because the message also carries the file name.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    EXPECT_NE(error.find("korvane_event_"), std::string::npos) << "names the file: " << error;
  }
  // The amount may be left out, but a given amount of 0 is refused above.
  EXPECT_EQ(LoadError(R"({"tasks": [{"task": "a", "key": "k"}, {"task": "b", "key": "l"}, {"task": "c", "key": "m"}]})"), "");
}
