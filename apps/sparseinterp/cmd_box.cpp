// The command black box.  Every Evaluator or ProbeStream holds one child
// for its lifetime, taken from the box's pool of idle children (or started)
// and given back when it ends, unless the child failed; so streams on
// several threads each talk to their own copy of the program, and later
// streams reuse the processes.  A batch is one write of a header and the
// points, its answers parsed as they arrive.
#include "cmd_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "child_process.h"
#include "error.h"

namespace si {

namespace {

// Idle children, shared by the box and every session it made, so that a
// session may end after its box.
class ChildPool {
 public:
  explicit ChildPool(const std::vector<std::string> &argv) : argv_(argv) {}
  ~ChildPool() {
    // All inputs closed first: the children stop in parallel.
    for (auto &c : idle_) c->close_input();
    for (auto &c : idle_) c->reap(kChildGraceSeconds);
  }
  std::unique_ptr<ChildProcess> take() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!idle_.empty()) {
        std::unique_ptr<ChildProcess> c = std::move(idle_.back());
        idle_.pop_back();
        return c;
      }
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(argv_));
  }
  void give(std::unique_ptr<ChildProcess> c) {
    std::lock_guard<std::mutex> lock(mu_);
    idle_.push_back(std::move(c));
  }

 private:
  std::vector<std::string> argv_;
  std::mutex mu_;
  std::vector<std::unique_ptr<ChildProcess>> idle_;
};

struct BoxInfo {
  std::string name;  // "box cmd:PROGRAM", the start of every message
  std::vector<std::string> names;
  double timeout;
  int batch;
};

// Decimal digits of x ending just before `end`; returns their start.
char *format_u64(uint64_t x, char *end) {
  static const char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233"
      "34353637383940414243444546474849505152535455565758596061626364656667"
      "6869707172737475767778798081828384858687888990919293949596979899";
  while (x >= 100) {
    const unsigned r = (unsigned)(x % 100);
    x /= 100;
    end -= 2;
    std::memcpy(end, kPairs + 2 * r, 2);
  }
  if (x >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * x, 2);
  } else {
    *--end = (char)('0' + x);
  }
  return end;
}

char *append_u64(uint64_t x, char *p) {
  char tmp[20];
  char *s = format_u64(x, tmp + 20);
  const size_t len = (size_t)(tmp + 20 - s);
  std::memcpy(p, s, len);
  return p + len;
}

// One child for the lifetime of an Evaluator or ProbeStream.
class Session {
 public:
  Session(std::shared_ptr<ChildPool> pool, const BoxInfo &info, const Mod &p)
      : pool_(std::move(pool)), info_(info), p_(p), child_(take_child()) {}
  ~Session() {
    if (child_ && !failed_) pool_->give(std::move(child_));
  }

  // The values at the points pts[i n .. i n + n), i < count.
  void eval(const int64_t *pts, int count, int64_t *out) {
    if (failed_) throw box_failure(info_.name + ": used after it failed");
    try {
      for (int done = 0; done < count; done += info_.batch)
        batch(pts + (size_t)done * info_.names.size(),
              std::min(info_.batch, count - done), out + done);
    } catch (...) {
      failed_ = true;
      child_->kill_and_reap();
      throw;
    }
  }

 private:
  std::unique_ptr<ChildProcess> take_child() {
    try {
      return pool_->take();
    } catch (const Error &e) {
      throw Error(e.status(), info_.name + ": " + e.message());
    }
  }

  void batch(const int64_t *pts, int count, int64_t *out) {
    const size_t n = info_.names.size();
    if (child_->has_pending_output())
      throw box_failure(info_.name + ": wrote output before it was asked" +
                        after_last());
    // The request: "p n count", then one line of n residues per point.
    buf_.resize(64 + (size_t)count * (n * 20 + 1));
    char *w = buf_.data();
    w = append_u64((uint64_t)p_.m(), w);
    *w++ = ' ';
    w = append_u64(n, w);
    *w++ = ' ';
    w = append_u64((uint64_t)count, w);
    *w++ = '\n';
    for (int i = 0; i < count; i++) {
      const int64_t *x = pts + (size_t)i * n;
      for (size_t j = 0; j < n; j++) {
        w = append_u64((uint64_t)x[j], w);
        *w++ = ' ';
      }
      if (n == 0) ++w;
      w[-1] = '\n';
    }
    int got = 0;
    partial_.clear();
    auto take = [&](const char *data, size_t size) {
      const char *end = data + size;
      while (data < end) {
        if (got == count)
          throw box_failure(info_.name + ": wrote more than the " +
                            std::to_string(count) + " values asked for" +
                            after(pts, count - 1));
        const char *nl = (const char *)std::memchr(data, '\n', end - data);
        if (!nl) {
          partial_.append(data, end);
          return false;
        }
        const char *s = data;
        size_t len = (size_t)(nl - data);
        if (!partial_.empty()) {
          partial_.append(data, nl);
          s = partial_.data();
          len = partial_.size();
        }
        out[got] = parse(s, len, pts, got);
        got++;
        partial_.clear();
        data = nl + 1;
      }
      return got == count;
    };
    const ChildProcess::Outcome o = child_->exchange(
        buf_.data(), (size_t)(w - buf_.data()), take, info_.timeout);
    if (o == ChildProcess::Outcome::kDone) {
      sent_ += count;
      return;
    }
    if (o == ChildProcess::Outcome::kTimeout) {
      child_->kill_and_reap();
      throw box_failure(info_.name + ": no answer within " + seconds_text() +
                        " (--box-timeout), killed" + missing(pts, got));
    }
    const std::string end = child_->reap(kChildGraceSeconds);
    throw box_failure(info_.name + ": closed its output after " +
                      std::to_string(got) + " of the " + std::to_string(count) +
                      " values of a batch and " + end + missing(pts, got));
  }

  // The value of one answer line, or a failure naming the point.
  int64_t parse(const char *s, size_t len, const int64_t *pts, int i) {
    const uint64_t m = (uint64_t)p_.m();
    uint64_t v = 0;
    bool ok = len > 0;
    for (size_t k = 0; k < len && ok; k++) {
      ok = s[k] >= '0' && s[k] <= '9';
      v = v * 10 + (uint64_t)(s[k] - '0');
      ok = ok && v < m;  // v < 2^63 before each step: no overflow
    }
    if (ok) return (int64_t)v;
    std::string shown = len == 0
                            ? "an empty line"
                            : "'" + std::string(s, std::min<size_t>(len, 40)) +
                                  (len > 40 ? "...'" : "'");
    throw box_failure(info_.name + ": answered " + shown +
                      " where a residue from 0 to p - 1 was expected, alone on "
                      "its line" +
                      missing(pts, i));
  }

  std::string seconds_text() const {
    char b[32];
    std::snprintf(b, sizeof b, "%g seconds", info_.timeout);
    return b;
  }

  // Point i of the batch at pts: its index in this session and coordinates.
  std::string point(const int64_t *pts, int i) const {
    const size_t n = info_.names.size();
    std::string s = "point " + std::to_string(sent_ + i) + " (";
    const size_t shown = std::min<size_t>(n, 8);
    for (size_t j = 0; j < shown; j++) {
      if (j) s += ", ";
      s += info_.names[j] + " = " + std::to_string(pts[(size_t)i * n + j]);
    }
    if (shown < n) s += ", ... " + std::to_string(n - shown) + " more";
    return s + ") modulo " + std::to_string(p_.m());
  }
  std::string missing(const int64_t *pts, int i) const {
    return ": no valid value for " + point(pts, i);
  }
  std::string after(const int64_t *pts, int i) const {
    return ", after " + point(pts, i);
  }
  std::string after_last() const {
    if (sent_ == 0) return "";
    return ", after point " + std::to_string(sent_ - 1) + " modulo " +
           std::to_string(p_.m());
  }

  std::shared_ptr<ChildPool> pool_;
  const BoxInfo info_;  // a copy: a session may outlive its box
  Mod p_;
  std::unique_ptr<ChildProcess> child_;
  bool failed_ = false;
  int64_t sent_ = 0;  // points answered in this session
  std::vector<char> buf_;
  std::string partial_;  // an answer line cut by the pipe
};

class CmdEvaluator : public Evaluator {
 public:
  CmdEvaluator(std::shared_ptr<ChildPool> pool, const BoxInfo &info,
               const Mod &p)
      : s_(std::move(pool), info, p) {}
  int64_t eval(const int64_t *x) override {
    int64_t v;
    s_.eval(x, 1, &v);
    return v;
  }

 private:
  Session s_;
};

class CmdProbes : public ProbeStream {
 public:
  CmdProbes(std::shared_ptr<ChildPool> pool, const BoxInfo &info,
            const int64_t *alpha, const int64_t *scale, int64_t k0,
            const Mod &p)
      : s_(std::move(pool), info, p),
        p_(p),
        batch_(info.batch),
        alpha_(alpha, alpha + info.names.size()),
        x_(info.names.size()),
        pre_(info.names.size()) {
    for (size_t j = 0; j < x_.size(); j++) {
      x_[j] = p.pow(alpha[j], (uint64_t)k0);
      if (scale) x_[j] = p.mul(x_[j], scale[j]);
      pre_[j] = p.shoup_pre(alpha[j]);
    }
  }
  void next(int64_t *out, int count) override {
    const size_t n = x_.size();
    for (int done = 0; done < count;) {
      const int c = std::min(batch_, count - done);
      pts_.resize((size_t)c * n);
      for (int i = 0; i < c; i++)
        for (size_t j = 0; j < n; j++) {
          pts_[(size_t)i * n + j] = x_[j];
          x_[j] = p_.mul_shoup(x_[j], alpha_[j], pre_[j]);
        }
      s_.eval(pts_.data(), c, out + done);
      done += c;
    }
  }

 private:
  Session s_;
  Mod p_;
  int batch_;
  std::vector<int64_t> alpha_, x_, pre_, pts_;
};

class CmdBox : public BlackBox {
 public:
  bool external() const override { return true; }
  explicit CmdBox(const CmdBoxConfig &c)
      : pool_(std::make_shared<ChildPool>(c.argv)) {
    names_ = c.names;
    bounds_.assign(names_.size(), kDegreeUnbounded);
    info_.name = "box cmd:" + c.argv[0];
    info_.names = c.names;
    info_.timeout = c.timeout;
    info_.batch = std::max(1, c.batch);
    for (const std::string &a : c.argv) what_ += (what_.empty() ? "" : " ") + a;
    what_ = "cmd:" + what_;
    // Started now, so that a program that cannot run fails before any work.
    try {
      pool_->give(pool_->take());
    } catch (const Error &e) {
      throw Error(e.status(), info_.name + ": " + e.message());
    }
  }
  std::string describe() const override { return what_; }
  std::unique_ptr<Evaluator> evaluator(const Mod &p) const override {
    return std::unique_ptr<Evaluator>(new CmdEvaluator(pool_, info_, p));
  }
  std::unique_ptr<ProbeStream> scaled_probes(const int64_t *alpha,
                                             const int64_t *scale, int64_t k0,
                                             const Mod &p) const override {
    return std::unique_ptr<ProbeStream>(
        new CmdProbes(pool_, info_, alpha, scale, k0, p));
  }

 private:
  std::shared_ptr<ChildPool> pool_;
  BoxInfo info_;
  std::string what_;
};

}  // namespace

std::unique_ptr<BlackBox> make_cmd_box(const CmdBoxConfig &config) {
  if (config.argv.empty() || config.argv[0].empty())
    throw input_error("cmd:PROGRAM: the program name is empty");
  return std::unique_ptr<BlackBox>(new CmdBox(config));
}

}  // namespace si
