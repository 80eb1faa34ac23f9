// Identifiers of a made-up app on our own display network, well formed for the stand-in.
#pragma once

namespace ads_test {

inline constexpr const char* kApp = "zelo-pub-5310298746021835~6081733290";
inline constexpr const char* kUnit = "zelo-pub-5310298746021835/2174960385";

}  // namespace ads_test
