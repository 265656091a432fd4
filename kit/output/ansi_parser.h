// The escape parser of the local ANSI screen: the caller's stream read into events for
// the screen state. It gives them through four calls on a sink:
//   Text(run)               characters outside a sequence that draw as they stand
//                           (neither ESC nor BEL..CR), one call per run;
//   Char(ch)                one character outside a sequence taken on its own (a control
//                           character, or any character fed with AnsiParseChar);
//   Literal(bytes)          an open sequence that turned out to be none, drawn as the
//                           characters it is (ESC included);
//   Sequence(final, params) ESC "[", digits and semicolons, and a known command: the
//                           command's byte and the raw parameter bytes, so that each
//                           command reads its fields by its own rules.
// The open sequence is kept in `pending` between feeds, so a sequence may be split
// anywhere. A sequence collected there is still in it during the Sequence call (its
// parameters are a view of it) and the sink may change it; it is cleared after.
// A sink may also read what it knows best on its own, in one pass, with the calls
//   Plain(bytes)            the bytes from a plain character outside a sequence to the
//                           end of the feed: the sink takes the run of plain characters
//                           at their front as Text would and gives its length;
//   Whole(bytes)            the bytes from an ESC outside a sequence to the end of the
//                           feed; the length of the whole sequence it has taken at their
//                           front, exactly as the calls above would have given it, or 0
//                           to leave them to the parser.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "kit/core/ansi_state.h"
#include "text/control_chars.h"
#include "text/pstring.h"

namespace kit {

// The commands the screen knows: cursor movement and position, erasing, renditions, and
// saving and restoring the cursor. Any other byte ends an open sequence as text.
constexpr bool AnsiCommand(std::uint8_t ch) {
  return std::string_view("ABCDHfJKmsu").find(static_cast<char>(ch)) != std::string_view::npos;
}

namespace ansi_detail {

constexpr bool IsParameter(std::uint8_t ch) {
  return (ch >= '0' && ch <= '9') || ch == ';';
}

inline constexpr std::array<bool, 256> kParameter = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = IsParameter(static_cast<std::uint8_t>(c));
  return t;
}();

// What draws as it stands: neither ESC nor a control character from BEL to CR.
inline constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = c != text::kEsc && (c < 7 || c > 13);
  return t;
}();

inline constexpr std::array<bool, 256> kCommand = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = AnsiCommand(static_cast<std::uint8_t>(c));
  return t;
}();

// The open sequence followed by `ch` is text.
template <class Sink>
void DropWith(text::Str& pending, std::uint8_t ch, Sink& sink) {
  text::Str literal = pending;
  literal.push_back(static_cast<char>(ch));
  pending.clear();
  sink.Literal(literal.view());
}

// A whole sequence at the start of `s` that the byte-by-byte rules would collect and run:
// it is given at once. Its length, or 0 when it is not one (cut off, too long, or ending
// in no command).
template <class Sink>
std::size_t WholeSequence(std::string_view s, Sink& sink) {
  if (s.size() < 3 || s[0] != static_cast<char>(text::kEsc) || s[1] != '[') return 0;
  // Past the longest sequence nothing more is looked at: it is none.
  const std::size_t limit = std::min(s.size(), kMaxAnsiSequence + 1);
  std::size_t n = 2;
  while (n < limit && kParameter[static_cast<std::uint8_t>(s[n])]) ++n;
  if (n == limit) return 0;
  auto final_char = static_cast<std::uint8_t>(s[n]);
  if (!kCommand[final_char]) return 0;
  sink.Sequence(final_char, s.substr(2, n - 2));
  return n + 1;
}

}  // namespace ansi_detail

// One character of an open sequence.
template <class Sink>
void AnsiParseInSequence(text::Str& pending, std::uint8_t ch, Sink& sink) {
  using text::kEsc;
  // A second ESC closes the open sequence as text and opens nothing.
  if (ch == kEsc) return ansi_detail::DropWith(pending, ch, sink);
  if (pending.size() == 1) {
    if (ch == '[')
      pending.push_back('[');
    else
      ansi_detail::DropWith(pending, ch, sink);
    return;
  }
  if (ch == '[') return ansi_detail::DropWith(pending, ch, sink);
  if (ansi_detail::kCommand[ch]) {
    // The parameters are handed over where they stand, in `pending`.
    sink.Sequence(ch, pending.view().substr(2));
    pending.clear();
    return;
  }
  if (ansi_detail::IsParameter(ch)) {
    pending.push_back(static_cast<char>(ch));
    if (pending.size() > kMaxAnsiSequence) {
      text::Str literal = pending;
      pending.clear();
      sink.Literal(literal.view());
    }
    return;
  }
  ansi_detail::DropWith(pending, ch, sink);
}

// One character of the stream.
template <class Sink>
void AnsiParseChar(text::Str& pending, std::uint8_t ch, Sink& sink) {
  if (!pending.empty()) return AnsiParseInSequence(pending, ch, sink);
  if (ch == text::kEsc)
    pending.push_back(static_cast<char>(text::kEsc));
  else
    sink.Char(ch);
}

// The stream as AnsiParseChar takes it, except that a run of plain characters outside a
// sequence is one Text call and a whole sequence is given without being collected.
template <class Sink>
void AnsiParse(text::Str& pending, std::string_view s, Sink& sink) {
  const char* at = s.data();
  const char* const end = at + s.size();
  while (at != end) {
    if (pending.empty()) {
      if constexpr (requires { sink.Plain(s); }) {
        if (ansi_detail::kPlain[static_cast<std::uint8_t>(*at)]) {
          at += sink.Plain(std::string_view(at, end));
          if (at == end) return;
        }
      } else {
        const char* run = at;
        while (at != end && ansi_detail::kPlain[static_cast<std::uint8_t>(*at)]) ++at;
        if (at != run) {
          sink.Text(std::string_view(run, static_cast<std::size_t>(at - run)));
          if (at == end) return;
        }
      }
      // What follows a run is ESC or a control character.
      std::string_view rest(at, end);
      if constexpr (requires { sink.Whole(rest); }) {
        if (*at == static_cast<char>(text::kEsc)) {
          if (std::size_t n = sink.Whole(rest)) {
            at += n;
            continue;
          }
        }
      }
      if (std::size_t n = ansi_detail::WholeSequence(rest, sink)) {
        at += n;
        continue;
      }
    }
    AnsiParseChar(pending, static_cast<std::uint8_t>(*at++), sink);
  }
}

}  // namespace kit
