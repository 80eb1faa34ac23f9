/*
 * Checks identifiers by form alone: the app and unit tests share one matcher and differ only in
 * the separator, and the publisher number is cut out only after one of them passes.
 */
#include "engine/ads/ad_ids.h"

namespace engine::adids {
namespace {

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// prefix, 16 digits, `separator`, 10 digits.
bool hasZeloForm(std::string_view id, char separator) {
  if (id.substr(0, kZeloPrefix.size()) != kZeloPrefix) return false;
  std::string_view rest = id.substr(kZeloPrefix.size());
  // The length test must come first: at exactly 27 characters, rest[16] and substr(17) are in
  // range.
  return rest.size() == 16 + 1 + 10 && allDigits(rest.substr(0, 16)) && rest[16] == separator &&
         allDigits(rest.substr(17));
}

}  // namespace

bool isZeloAppId(std::string_view id) {
  return hasZeloForm(id, '~');
}

bool isZeloUnitId(std::string_view id) {
  return hasZeloForm(id, '/');
}

bool isZeloTestUnit(std::string_view id) {
  return id == kZeloTestBannerUnit || id == kZeloTestInterstitialUnit;
}

std::string zeloPublisher(std::string_view id) {
  // Past this check, the 16 characters after the prefix are all digits.
  if (!isZeloAppId(id) && !isZeloUnitId(id)) return {};
  return std::string(id.substr(kZeloPrefix.size(), 16));
}

bool isVantroGameId(std::string_view id) {
  return id.size() == 7 && allDigits(id);
}

}  // namespace engine::adids
