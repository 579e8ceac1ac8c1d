// Escaping of user bytes in messages.
#include <stdint.h>

#include "error.h"

namespace si {

namespace {

// Length of the well-formed UTF-8 sequence of a printable character at s[i],
// or 0 when the byte there must be escaped.
size_t printable_length(const std::string &s, size_t i) {
  const unsigned char c = (unsigned char)s[i];
  if (c >= 0x20 && c < 0x7f) return 1;
  size_t n;
  uint32_t cp;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
    cp = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    cp = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;  // ASCII control, DEL, a stray continuation or an invalid lead
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; k++) {
    const unsigned char d = (unsigned char)s[i + k];
    if ((d & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3f);
  }
  // Overlong forms, surrogates, values past U+10FFFF, and the C1 controls
  // (which some terminals obey as escape sequences).
  const uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < lowest[n] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff ||
      cp <= 0x9f)
    return 0;
  return n;
}

}  // namespace

std::string printable(const std::string &s) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = printable_length(s, i);
    if (n) {
      out.append(s, i, n);
      i += n;
    } else {
      const unsigned char c = (unsigned char)s[i++];
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace si
