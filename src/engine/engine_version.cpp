// The version the programs report; set by CMake from the project version.
namespace kv {
extern const char* const kEngineVersion;
const char* const kEngineVersion = "0.1.0";
}  // namespace kv
