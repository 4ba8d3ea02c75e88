/*
 * Small text helpers for building paths, splitting lines into tokens and reading numbers strictly.
 * The number parsers share ParseWhole, which accepts a token only as a whole, so surrounding
 * blanks must be removed first, for instance with TrimWhiteSpace.
 */
#include "core/strings.h"

#include <charconv>
#include <cmath>

namespace zentrova {

std::string PrefixDirectory(const std::string& directory, const std::string& fileName) {
  // Absolute and home-relative names ignore the directory. No separator is inserted, so the
  // directory must already end with one: "out" and "a.txt" would give "outa.txt".
  if (directory.empty() || (!fileName.empty() && (fileName[0] == '/' || fileName[0] == '~'))) {
    return fileName;
  }
  return directory + fileName;
}

// Tokens are appended to the vector without clearing it, and the returned count includes those
// already there.
int SplitString(std::string_view text, std::string_view delimiters, std::vector<std::string>& tokens,
                bool keepEmptyLast) {
  const auto isDelimiter = [&](char c) { return delimiters.find(c) != std::string_view::npos; };
  const bool quotesAreTokens = !isDelimiter('"');
  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (pos < n) {
    while (pos < n && isDelimiter(text[pos])) ++pos;
    if (pos >= n) break;
    std::size_t end = pos;
    if (quotesAreTokens && text[pos] == '"') {
      end = pos + 1;
      while (end < n) {
        if (text[end] == '"') {
          // A quote after a single backslash belongs to the token, but after two backslashes it
          // closes it, since the first escapes the second. The index test keeps the look-back
          // inside this token.
          const bool escaped = text[end - 1] == '\\' && !(end >= pos + 2 && text[end - 2] == '\\');
          if (!escaped) break;
        }
        ++end;
      }
      end = end < n ? end + 1 : n;  // include the closing quote
    } else {
      while (end < n && !isDelimiter(text[end])) ++end;
    }
    tokens.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;  // the character that ends a token is skipped
  }
  // Runs of delimiters yield no empty tokens, so only a trailing one can: "a,b," gives a, b and an
  // empty token.
  if (keepEmptyLast && !text.empty() && isDelimiter(text.back())) tokens.emplace_back();
  return static_cast<int>(tokens.size());
}

std::size_t FindSubstrPos(std::string_view text, std::string_view pattern) {
  const std::size_t pos = text.find(pattern);
  return pos == std::string_view::npos ? 0 : pos;
}

std::string& CutSubstr(std::string& text, long start, long count) {
  if (start < 0 || count < 0) return text;
  const auto first = static_cast<std::size_t>(start);
  if (first >= text.size()) {
    text.clear();
    return text;
  }
  // One more character than count is kept: start 1 and count 2 turn "abcdef" into "bcd".
  text = text.substr(first, static_cast<std::size_t>(count) + 1);
  return text;
}

namespace {

template <class T>
bool ParseWhole(std::string_view token, T& value) {
  // from_chars takes no "+" but a "-": one "+" is removed, "+-" refused.
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && token.front() == '-') return false;
  }
  T parsed{};
  const auto result = std::from_chars(token.data(), token.data() + token.size(), parsed);
  // Trailing characters such as in "12x" and overflow are both refused, and value stays unchanged.
  if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return false;
  value = parsed;
  return true;
}

}  // namespace

bool ParseInt(std::string_view token, int& value) { return ParseWhole(token, value); }
bool ParseLong(std::string_view token, long& value) { return ParseWhole(token, value); }
bool ParseDouble(std::string_view token, double& value) {
  double parsed = 0.0;
  // from_chars also accepts "inf" and "nan", which are rejected here and recognised by
  // IsNonFiniteNumber.
  if (!ParseWhole(token, parsed) || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool IsNonFiniteNumber(std::string_view token) {
  double parsed = 0.0;
  return ParseWhole(token, parsed) && !std::isfinite(parsed);
}

std::string_view TrimWhiteSpace(std::string_view token) {
  constexpr std::string_view kWhite = " \t\r\n\f\v";
  const std::size_t first = token.find_first_not_of(kWhite);
  if (first == std::string_view::npos) return {};
  const std::size_t last = token.find_last_not_of(kWhite);
  // The result is a view into the caller's text and must not outlive it.
  return token.substr(first, last - first + 1);
}

}  // namespace zentrova
