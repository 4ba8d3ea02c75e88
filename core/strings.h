// String helpers of the control-file and table readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentrova {

// Delimiter sets in use by the readers.
inline constexpr const char* kDelimiters = "\t ;,";
inline constexpr const char* kDelimitersWithNewline = "\n\t ;,";

// directory + fileName, unless fileName begins with "/" or "~" or no
// directory is given (the directory carries its own trailing separator).
std::string PrefixDirectory(const std::string& directory, const std::string& fileName);

// Appends to tokens the maximal runs of non-delimiter characters of text and
// returns the number of entries of tokens afterwards. A token that begins
// with a double quote (when the quote is no delimiter) runs to the next
// unescaped quote and keeps both quotes and any delimiters between them; the
// character right after a token is skipped. With keepEmptyLast, a text that
// ends with a delimiter adds one empty token.
int SplitString(std::string_view text, std::string_view delimiters, std::vector<std::string>& tokens,
                bool keepEmptyLast = false);

// Offset of the first occurrence of pattern in text; 0 when there is none.
std::size_t FindSubstrPos(std::string_view text, std::string_view pattern);

// Keeps characters start..start+count of text (count+1 characters, clipped to
// the text) when start and count are not negative; returns text.
std::string& CutSubstr(std::string& text, long start, long count);

// Strict number parsers: the whole token must be the number (a leading "+"
// is allowed). They return false and leave the target unchanged otherwise.
// ParseDouble takes finite numbers only: "nan", "inf", "-inf" and the like
// are no value of any input of the model.
bool ParseInt(std::string_view token, int& value);
bool ParseLong(std::string_view token, long& value);
bool ParseDouble(std::string_view token, double& value);
// True for a token that has the form of a number but no finite value
// ("nan", "inf", "-infinity", ...): for messages that say why it was refused.
bool IsNonFiniteNumber(std::string_view token);

// The token with leading and trailing white space removed.
std::string_view TrimWhiteSpace(std::string_view token);

}  // namespace zentrova
