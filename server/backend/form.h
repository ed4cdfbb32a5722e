#pragma once
// Form fields of a request body: the URL-encoded decoder and the bounds that
// every request obeys before any script sees it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::backend {

struct FormLimits {
  std::size_t max_fields = 256;       // the full statistics upload sends about 180
  std::size_t max_name_bytes = 64;
  std::size_t max_value_bytes = 256;
};

class Form {
 public:
  // Adds a field; false when the name is already present.
  bool add(std::string name, std::string value);
  const std::string* find(std::string_view name) const;
  bool has(std::string_view name) const { return find(name) != nullptr; }
  std::size_t size() const { return fields_.size(); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Decodes "a=1&b=x+y%21". Refuses bad percent escapes, duplicate names, and
// anything beyond the limits; `error` then says why.
std::optional<Form> parse_urlencoded(std::string_view body, const FormLimits& limits,
                                     std::string* error);

std::string url_encode(std::string_view text);

// True for UTF-8 text without control characters (tab included).
bool is_clean_text(std::string_view text);

// A decimal integer with an optional minus sign, at most 18 digits.
std::optional<std::int64_t> parse_integer(std::string_view text);

}  // namespace kv::backend
