/*
 * Wraps PCRE2 behind a hidden implementation struct. The constructor compiles the pattern
 * caselessly and builds a match context that carries the backtracking and depth limits. Match runs
 * one search from the subject's start and copies the captured substrings out. The destructor frees
 * the context and the compiled code. A compile failure throws std::logic_error carrying PCRE2's
 * own message text.
 */
#include "layout_core/dxf_regex.h"

#include <stdexcept>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace qv {

struct DXFRegex::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
};

DXFRegex::DXFRegex(std::string_view pattern) : FImpl(std::make_unique<Impl>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  FImpl->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_CASELESS,
                              &error, &offset, nullptr);
  // When compilation fails, the error code filled in by pcre2_compile is turned into text and
  // thrown before any match context exists.
  if (FImpl->code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    throw std::logic_error("Bad regular expression: " + std::string(reinterpret_cast<char*>(message)));
  }
  FImpl->context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(FImpl->context, kMatchLimit);
  // The recursion depth is capped by the same number as the match limit.
  pcre2_set_depth_limit(FImpl->context, kMatchLimit);
}

DXFRegex::~DXFRegex() {
  pcre2_match_context_free(FImpl->context);
  pcre2_code_free(FImpl->code);
}

std::optional<std::vector<std::string>> DXFRegex::Match(std::string_view subject) const {
  // Fresh match data sized for the pattern's groups on each call keeps the method const, with no
  // shared scratch state.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(FImpl->code, nullptr);
  if (data == nullptr) throw std::bad_alloc();
  const int rc = pcre2_match(FImpl->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                             data, FImpl->context);
  std::optional<std::vector<std::string>> result;
  // A negative code means no match, or a hit limit, and yields an empty optional. A positive rc
  // counts pairs up to the highest group that was set, so trailing unset groups are absent from
  // the vector.
  if (rc > 0) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    std::vector<std::string> groups;
    for (int i = 0; i < rc; ++i) {
      // An unset group inside that range becomes an empty string, so indices still line up with
      // group numbers.
      if (ov[2 * i] == PCRE2_UNSET)
        groups.emplace_back();
      else
        groups.emplace_back(subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
    }
    result = std::move(groups);
  }
  pcre2_match_data_free(data);
  return result;
}

}  // namespace qv
