// Renders engine results as short ASCII text, the same way the node script renders
// JavaScript's, so that results from either can be compared as strings:
//   "<index>:<match>(<group 1>,<group 2>,...)" per match, separated by spaces; "~" for a
//   group that took no part; units outside printable ASCII (and the backslash) as \uXXXX;
//   "ERROR" for a pattern that does not compile; "LIMIT" when the work bound stopped a search.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "web/regex/regex.h"

namespace varnock::regex::testing {

inline std::string escapeUnits(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

inline Options parseFlags(std::string_view flags) {
  Options options;
  options.ignoreCase = flags.find('i') != std::string_view::npos;
  options.multiline = flags.find('m') != std::string_view::npos;
  options.global = flags.find('g') != std::string_view::npos;
  return options;
}

inline std::string renderMatches(std::u16string_view subject, const ExecuteResult& result) {
  if (!result.complete) return "LIMIT";
  std::string out;
  const MatchList& matches = result.matches;
  for (size_t m = 0; m < matches.size(); ++m) {
    if (!out.empty()) out.push_back(' ');
    const Span whole = matches.span(m, 0);
    out += std::to_string(whole.start) + ":" +
           escapeUnits(subject.substr(whole.start, whole.end - whole.start));
    if (matches.groupCount() > 0) {
      out.push_back('(');
      for (int g = 1; g <= matches.groupCount(); ++g) {
        if (g > 1) out.push_back(',');
        const Span s = matches.span(m, g);
        out +=
            s.matched() ? escapeUnits(subject.substr(s.start, s.end - s.start)) : std::string("~");
      }
      out.push_back(')');
    }
  }
  return out;
}

inline std::string runCase(std::u16string_view pattern, std::string_view flags,
                           std::u16string_view subject) {
  Regex re;
  if (!re.compile(pattern, parseFlags(flags))) return "ERROR";
  return renderMatches(subject, re.execute(subject));
}

inline std::string runReplace(std::u16string_view pattern, std::string_view flags,
                              std::u16string_view subject, std::u16string_view replacement) {
  Regex re;
  if (!re.compile(pattern, parseFlags(flags))) return "ERROR";
  std::u16string out;
  if (!re.replace(subject, replacement, out)) return "LIMIT";
  return escapeUnits(out);
}

}  // namespace varnock::regex::testing
