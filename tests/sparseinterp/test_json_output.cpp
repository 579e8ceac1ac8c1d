// --format json read back by a small independent JSON reader: the names
// (escapes included), the exponents and the coefficients of every term come
// back as they went in, and the text is valid JSON throughout.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "poly.h"
#include "rng.h"
#include "si_test_util.h"

using namespace si;

namespace {

// A JSON value: enough of RFC 8259 for the output (no floats needed, but
// numbers are checked for their grammar; \u escapes below 0x80 only).
struct Json {
  // Stays kNull when value() fails. The reader never produces kNull or kBool for good input: null,
  // true and false land in its error branch.
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  std::string text;  // number digits or string contents
  std::vector<Json> items;
  std::map<std::string, Json> fields;
};

// A recursive descent reader over one string, which it refers to and does not copy, so the text
// must outlive it. Errors are sticky: bad() only clears ok_, parsing runs on to the next check of
// it, and document() reports the outcome once.
class Reader {
 public:
  explicit Reader(const std::string &s) : s_(s) {}
  // The one value of the text, or failure with *ok = false.
  Json document(bool *ok) {
    Json v = value();
    // Trailing blanks, such as the final newline, are skipped before the end test; anything else
    // left over makes the document invalid.
    space();
    *ok = ok_ && i_ == s_.size();
    return v;
  }

 private:
  void space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' ||
                              s_[i_] == '\t' || s_[i_] == '\r'))
      i_++;
  }
  // Skips blanks, then consumes c only on a match. A mismatch is no error by itself, so callers
  // can probe for an optional comma or bracket.
  bool eat(char c) {
    space();
    if (i_ < s_.size() && s_[i_] == c) {
      i_++;
      return true;
    }
    return false;
  }
  void bad() { ok_ = false; }
  Json value() {
    Json v;
    space();
    if (!ok_ || i_ >= s_.size()) {
      bad();
      return v;
    }
    const char c = s_[i_];
    if (c == '{') {
      v.kind = Json::kObject;
      i_++;
      // The loop below needs at least one member, so an empty object leaves here. A trailing comma
      // fails because string() then meets '}' instead of a quote.
      if (eat('}')) return v;
      do {
        space();
        Json key = string();
        if (!eat(':')) bad();
        if (!ok_) return v;
        // Checked before the store, which would silently replace the earlier value.
        if (v.fields.count(key.text)) bad();  // duplicate keys
        v.fields[key.text] = value();
      } while (ok_ && eat(','));
      if (!eat('}')) bad();
    } else if (c == '[') {
      v.kind = Json::kArray;
      i_++;
      if (eat(']')) return v;
      do v.items.push_back(value());
      while (ok_ && eat(','));
      if (!eat(']')) bad();
    } else if (c == '"') {
      v = string();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      v.kind = Json::kNumber;
      size_t start = i_;
      if (s_[i_] == '-') i_++;
      if (i_ >= s_.size() || s_[i_] < '0' || s_[i_] > '9') bad();
      // "0" and "-0" pass, "012" fails.
      if (i_ < s_.size() && s_[i_] == '0' && i_ + 1 < s_.size() &&
          s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9')
        bad();  // no leading zeros
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') i_++;
      // Kept as digits, so large exponents lose nothing. In "1.5" the number ends at the '.',
      // which the caller then rejects as neither comma nor bracket.
      v.text = s_.substr(start, i_ - start);
    } else {
      bad();
    }
    return v;
  }
  Json string() {
    Json v;
    v.kind = Json::kString;
    if (i_ >= s_.size() || s_[i_] != '"') {
      bad();
      return v;
    }
    // Ends with i_ on the closing quote, or at the end of the text if there is none; the check
    // after the loop tells the two apart.
    for (i_++; i_ < s_.size() && s_[i_] != '"'; i_++) {
      const unsigned char c = (unsigned char)s_[i_];
      if (c < 0x20) bad();  // raw control bytes are not allowed
      if (c != '\\') {
        v.text += (char)c;
        continue;
      }
      if (++i_ >= s_.size()) break;
      switch (s_[i_]) {
        case '"':
          v.text += '"';
          break;
        case '\\':
          v.text += '\\';
          break;
        case '/':
          v.text += '/';
          break;
        case 'n':
          v.text += '\n';
          break;
        case 't':
          v.text += '\t';
          break;
        case 'r':
          v.text += '\r';
          break;
        case 'b':
          v.text += '\b';
          break;
        case 'f':
          v.text += '\f';
          break;
        case 'u': {
          // i_ is on the 'u', so i_ + 4 is the last hex digit and must lie inside the text.
          if (i_ + 4 >= s_.size()) {
            bad();
            break;
          }
          const unsigned long u = std::stoul(s_.substr(i_ + 1, 4), nullptr, 16);
          // Below 0x80 a code point is a single UTF-8 byte, so it can be appended as one char.
          if (u >= 0x80) bad();
          v.text += (char)u;
          // Stops on the last digit; the loop's own increment steps past it.
          i_ += 4;
          break;
        }
        default:
          bad();
      }
    }
    if (i_ >= s_.size()) bad();
    i_++;
    return v;
  }
  const std::string &s_;
  size_t i_ = 0;
  bool ok_ = true;
};

// Uses EXPECT checks throughout, since gtest's ASSERT macros cannot be used in a function that
// returns a value.
Poly read_back(const std::string &text) {
  bool ok;
  Json doc = Reader(text).document(&ok);
  Poly f;
  EXPECT_TRUE(ok) << text;
  EXPECT_EQ(doc.kind, Json::kObject);
  // Counted before the [] lookups below, which would insert a missing key.
  EXPECT_EQ(doc.fields.size(), 2u);
  for (const Json &n : doc.fields["variables"].items) {
    EXPECT_EQ(n.kind, Json::kString);
    f.names.push_back(n.text);
  }
  for (const Json &t : doc.fields["terms"].items) {
    EXPECT_EQ(t.fields.size(), 2u);
    Term term;
    for (const Json &e : t.fields.at("exponents").items) {
      EXPECT_EQ(e.kind, Json::kNumber);
      term.e.push_back(std::stoull(e.text));
    }
    const Json &c = t.fields.at("coefficient");
    EXPECT_EQ(c.kind, Json::kString);
    EXPECT_TRUE(term.c.parse(c.text)) << c.text;
    f.terms.push_back(std::move(term));
  }
  return f;
}

TEST(JsonOutput, ReadsBackExactly) {
  zptest::Rng rng(8);
  Poly big = sitest::random_poly(rng, 4, 1000, 25, 3000);
  Poly zero;
  zero.names = {"x", "y"};
  Poly none;  // a constant in no variables
  Term seven;
  seven.c.set_si64(-7);
  none.terms.push_back(std::move(seven));
  Poly odd = sitest::random_poly(rng, 4, 5, 6, 10);
  // The length of 11 keeps the trailing NUL byte; built from the bare literal, the string would
  // stop before it.
  odd.names = {"quote\"d", "back\\slash", std::string("tab\tnl\nnul\0", 11),
               "caf\xc3\xa9"};
  Poly wide;
  wide.names = {"x"};
  Term top;
  top.e = {kMaxExponent};
  top.c.set_si64(1);
  wide.terms.push_back(std::move(top));
  struct {
    const char *name;
    const Poly &f;
  } rows[] = {{"3000-bit coefficients", big},
              {"zero", zero},
              {"constant in no variables", none},
              {"names needing escapes", odd},
              {"largest exponent", wide}};
  for (auto &r : rows) {
    const std::string text = format_json(r.f);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << r.name;
    Poly back = read_back(text);
    EXPECT_EQ(back.names, r.f.names) << r.name;
    EXPECT_TRUE(sitest::same_poly(back, r.f)) << r.name << "\n" << text;
  }
  // Pins the exact spacing, which the reader skips over and so cannot check.
  EXPECT_EQ(format_json(zero),
            "{\"variables\": [\"x\", \"y\"], \"terms\": []}\n");
}

}  // namespace
