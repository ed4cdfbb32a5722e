/*
 * Checks how Settings turns JSON text into a complete set of values: the built-in defaults come
 * first and the keys of the file are laid over them. Settings::load reads a path, while
 * Settings::parse takes the text and the name to use in messages. A failure gives one error text
 * and leaves the defaults in place. The address checks are also called directly, where an empty
 * answer means accepted.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "temp_dir.h"

namespace {

using kv::Settings;

const std::filesystem::path kDefaultFile = std::filesystem::path(KORVANE_DATA_DIR) /
                                           "settings.default.json";

TEST(Settings, BuiltInDefaultsAgreeWithTheDefaultFile) {
  const auto file = nlohmann::json::parse(read_file(kDefaultFile));
  // Whole objects are compared, so a key missing on either side fails too. A new setting or a
  // changed default has to be made in both places.
  EXPECT_EQ(Settings{}.to_json(), file) << "built in:\n"
                                        << Settings{}.to_json().dump(2) << "\nfile:\n"
                                        << file.dump(2);

  // The comparison above goes round the loader, so the file is also loaded, which puts its keys
  // and addresses through the usual checks.
  auto loaded = Settings::load(kDefaultFile);
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_EQ(loaded.settings.to_json(), Settings{}.to_json());
  EXPECT_EQ(loaded.settings.backend_base_address, "http://127.0.0.1:8080/");
  EXPECT_EQ(loaded.settings.rooms_address, "127.0.0.1:5055");
  EXPECT_EQ(loaded.settings.font, "");
}

TEST(Settings, AFileOverlaysOnlyTheKeysItNames) {
  TempDir dir;
  write_file(dir / "settings.json", R"({
    "backend_base_address": "https://korvane.example/api/",
    "rooms_address": "[::1]:6000",
    "advert_units": { "reviveID_High": "unit-7" },
    "links": { "contact_address": "help@korvane.example" },
    "font": "DejaVu Sans"
  })");
  auto loaded = Settings::load(dir / "settings.json");
  ASSERT_TRUE(loaded) << loaded.error;
  const Settings& s = loaded.settings;
  EXPECT_EQ(s.backend_base_address, "https://korvane.example/api/");
  EXPECT_EQ(s.rooms_address, "[::1]:6000");
  // The file's key is "reviveID_High" while the member is revive_id_high. Nested objects are
  // merged key by key, so the neighbouring revive_id below keeps its default.
  EXPECT_EQ(s.advert_units.revive_id_high, "unit-7");
  EXPECT_EQ(s.links.contact_address, "help@korvane.example");
  EXPECT_EQ(s.font, "DejaVu Sans");
  EXPECT_EQ(s.ads_options_base_address, Settings{}.ads_options_base_address);
  EXPECT_EQ(s.advert_units.revive_id, Settings{}.advert_units.revive_id);
  EXPECT_EQ(s.links.music_page, Settings{}.links.music_page);

  // An object without keys is valid and changes nothing, unlike the empty text among the bad files
  // below.
  auto empty = Settings::parse("{}", "empty.json");
  ASSERT_TRUE(empty) << empty.error;
  EXPECT_EQ(empty.settings.to_json(), Settings{}.to_json());
}

TEST(Settings, BadFilesAreErrorsNamingTheFileAndThePath) {
  struct Case {
    const char* text;
    const char* expected;  // after "settings file "mine.json": "
  };
  // The path in a message leads to the offending key, and "/" alone is the whole document. The
  // number 1e999 does not fit a double and counts as malformed, not as a wrong type, and a port of
  // "1e3" is not read as 1000. The javascript case needs the delimiter j because its text contains
  // a parenthesis followed by a quote, which would end a plain raw string.
  const Case cases[] = {
      {R"({"font": })", "malformed JSON: "},
      {R"({"font": "a",})", "malformed JSON: "},
      {"", "malformed JSON: "},
      {R"({"font": 1e999})", "malformed JSON: "},
      {R"([1, 2])", "/: expected an object, found an array"},
      {R"({"colour": "red"})", "/colour: unknown setting"},
      {R"({"links": {"musik": "https://x.example/"}})", "/links/musik: unknown setting"},
      {R"({"appID": "x"})", "/appID: unknown setting"},
      {R"({"font": 12})", "/font: expected a text, found a number"},
      {R"({"advert_units": {"vipID": null}})", "/advert_units/vipID: expected a text, found null"},
      {R"({"links": "https://x.example/"})", "/links: expected an object, found a text"},
      {R"({"backend_base_address": "ftp://x.example/"})",
       "/backend_base_address: expected an http:// or https:// address"},
      {R"({"backend_base_address": "https://x.example/api"})",
       "/backend_base_address: a base address must end with \"/\""},
      {R"({"ads_options_base_address": "http://x.example/"})",
       "/ads_options_base_address: plain http is only accepted for loopback hosts"},
      {R"({"rooms_address": "127.0.0.1"})", "/rooms_address: expected host:port"},
      {R"({"rooms_address": "127.0.0.1:70000"})", "/rooms_address: the port must be"},
      {R"({"rooms_address": "127.0.0.1:0"})", "/rooms_address: the port must be"},
      {R"({"rooms_address": "127.0.0.1:-1"})", "/rooms_address: the port must be"},
      {R"({"backend_base_address": "http://127.0.0.1:99999/"})", "/backend_base_address: the port must be"},
      {R"({"backend_base_address": "http://[::1]:0/"})", "/backend_base_address: the port must be"},
      {R"({"links": {"store_page": "https://x.example:1e3/"}})", "/links/store_page: the port must be"},
      {R"({"rooms_address": "::1:5055"})", "/rooms_address: an IPv6 host goes in brackets"},
      {R"j({"links": {"privacy_policy": "javascript:alert(1)"}})j",
       "/links/privacy_policy: expected an http:// or https:// address"},
      {R"({"links": {"contact_address": "a@b.example?bcc=all"}})",
       "/links/contact_address: the mail address contains characters"},
      {R"({"links": {"contact_address": "nobody"}})",
       "/links/contact_address: expected a mail address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto result = Settings::parse(c.text, "mine.json");
    EXPECT_FALSE(result);
    const std::string expected = std::string("settings file \"mine.json\": ") + c.expected;
    // Only the beginning is compared, since some messages go on with further detail, such as what
    // the JSON parser found.
    EXPECT_EQ(result.error.substr(0, expected.size()), expected) << result.error;
    // A caller that ignores the error still holds plain defaults, never a mixture with the bad
    // file.
    EXPECT_EQ(result.settings.to_json(), Settings{}.to_json()) << "nothing half-applied";
  }

  auto located = Settings::parse("{\n  \"font\": \"a\"\n  \"links\": {}\n}", "mine.json");
  EXPECT_NE(located.error.find("line 3"), std::string::npos) << located.error;

  // A file that cannot be read is an error and does not silently fall back to the defaults.
  auto missing = Settings::load("/nonexistent/korvane/settings.json");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error,
            "settings file \"/nonexistent/korvane/settings.json\": cannot be read");
}

TEST(Settings, AcceptedAddresses) {
  // Plain http passes here for loopback hosts, by number, by name or as bracketed IPv6, while
  // https takes other hosts. The port may be left out, the scheme may be in capitals, and each
  // address ends with a slash.
  for (const char* ok : {"http://127.0.0.1:8080/", "http://localhost/", "http://[::1]:80/",
                         "https://korvane.example/", "HTTPS://K.example/a/b/"}) {
    EXPECT_EQ(Settings::check_base_address(ok), "") << ok;
  }
  // Ports 1 and 65535 are the two ends of the accepted range.
  for (const char* ok : {"127.0.0.1:5055", "rooms.korvane.example:1", "[::1]:65535"}) {
    EXPECT_EQ(Settings::check_rooms_address(ok), "") << ok;
  }
  // In order: no host, no port, port zero, a letter after the digits, no colon after the bracket,
  // and a blank in the host.
  for (const char* bad : {":5055", "host:", "host:0", "host:12a", "[::1]5055", "ho st:5"}) {
    EXPECT_NE(Settings::check_rooms_address(bad), "") << bad;
  }
}

}  // namespace
