#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kv {

struct SettingsResult;

// The installation's settings: where the backend and the room service are,
// the advert unit identifiers, the outside links and the font. The built-in
// values below are the defaults; data/settings.default.json carries the same
// values as a template for a settings file, and a file given with --settings
// overlays them key by key.
//
// File layout (JSON): the top-level keys "backend_base_address",
// "ads_options_base_address", "rooms_address", "font", "developer_codes", and the objects
// "advert_units" and "links" with the keys named at their members.
struct Settings {
  // Every backend script's address is this followed by the script's name,
  // so it ends with "/". Plain http is accepted for loopback hosts only.
  std::string backend_base_address = "http://127.0.0.1:8080/";
  // The base address of "g_ad.php" alone.
  std::string ads_options_base_address = "http://127.0.0.1:8080/";
  // The real-time room service, host:port ("[::1]:5055" for IPv6).
  std::string rooms_address = "127.0.0.1:5055";
  // A font file path or a fontconfig family name; empty: a system default.
  std::string font;
  // "on" or "off": whether the redeem box takes the developers' codes too.
  // A release build can ship "off"; left out, they stay on.
  std::string developer_codes = "on";

  struct AdvertUnits {
    std::string app_id = "korvane-app";                                 // "appID"
    std::string interstitial_id = "korvane-interstitial";               // "interstitialID"
    std::string interstitial_id_high = "korvane-interstitial-high";     // "interstitialID_High"
    std::string interstitial_id_medium = "korvane-interstitial-medium"; // "interstitialID_Medium"
    std::string revive_id = "korvane-revive";                           // "reviveID"
    std::string revive_id_high = "korvane-revive-high";                 // "reviveID_High"
    std::string revive_id_medium = "korvane-revive-medium";             // "reviveID_Medium"
    std::string vip_id = "korvane-vip";                                 // "vipID"
    std::string vip_id_high = "korvane-vip-high";                       // "vipID_High"
    std::string vip_id_medium = "korvane-vip-medium";                   // "vipID_Medium"
    std::string dailyticket_id = "korvane-dailyticket";                 // "dailyticketID"
    std::string dailyboss_id = "korvane-dailyboss";                     // "dailybossID"
  } advert_units;

  // Addresses opened in the browser; the contact is a bare mail address that
  // the game turns into a mailto: link.
  struct Links {
    // "store_page": this game's page in the store, opened to rate it.
    std::string store_page = "https://korvane.example/store";
    // "other_game_store_page": the maker's other game, Pellmora.
    std::string other_game_store_page = "https://korvane.example/pellmora";
    // "music_page", "community_chat_invite", "privacy_policy", "donation_page".
    std::string music_page = "https://korvane.example/music";
    std::string community_chat_invite = "https://korvane.example/chat";
    std::string privacy_policy = "https://korvane.example/privacy";
    std::string donation_page = "https://korvane.example/donate";
    // "contact_address".
    std::string contact_address = "contact@korvane.example";
  } links;

  // The built-in defaults overlaid with the file. A missing or unreadable
  // file, malformed JSON, an unknown key, a value of the wrong type or an
  // unusable address is an error naming the file and the JSON path.
  static SettingsResult load(const std::filesystem::path& file);
  // The same for a text; source names it in messages.
  static SettingsResult parse(std::string_view text, std::string_view source);

  // Applies the keys present in doc on top of these values. Returns an error
  // message (and changes nothing) or an empty string.
  std::string overlay(const nlohmann::json& doc, std::string_view source);

  // Every setting, in the file layout.
  nlohmann::json to_json() const;

  // Empty when the address is usable as a base address, else what is wrong.
  static std::string check_base_address(std::string_view address);
  // Empty when the text is host:port with a port in 1..65535.
  static std::string check_rooms_address(std::string_view address);
};

struct SettingsResult {
  Settings settings;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

}  // namespace kv
