// Process plumbing for the command black box.  Our ends of the pipes are
// non-blocking and served by one poll loop, so that a child answering while
// it still reads can never deadlock against us; SIGPIPE is blocked around
// the writes (EPIPE says the same) and a pending one is taken back.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "error.h"

extern char **environ;

namespace si {

namespace {

// Room for a whole batch in each direction, where the system allows it.
constexpr int kPipeBytes = 1 << 20;

double now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + 1e-9 * (double)ts.tv_nsec;
}

void sleep_seconds(double s) {
  timespec ts;
  ts.tv_sec = (time_t)s;
  ts.tv_nsec = (long)((s - (double)ts.tv_sec) * 1e9);
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void close_fd(int *fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

std::string describe_status(int ws) {
  if (WIFEXITED(ws))
    return "exited with status " + std::to_string(WEXITSTATUS(ws));
  if (WIFSIGNALED(ws)) {
    const int sig = WTERMSIG(ws);
    const char *name = strsignal(sig);
    return "was killed by signal " + std::to_string(sig) +
           (name ? std::string(" (") + name + ")" : std::string());
  }
  return "ended with wait status " + std::to_string(ws);
}

// SIGPIPE blocked in this thread while it writes to the child; a SIGPIPE
// that a write raised is taken back before the old mask returns, so it is
// never delivered.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  ~SigpipeBlock() {
    if (raised) {
      const timespec zero = {0, 0};
      while (sigtimedwait(&set_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  bool raised = false;

 private:
  sigset_t set_, old_;
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &argv) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0)
    throw failure(std::string("cannot make a pipe: ") + std::strerror(errno));
  if (pipe2(out, O_CLOEXEC) != 0) {
    const int e = errno;
    close(in[0]), close(in[1]);
    throw failure(std::string("cannot make a pipe: ") + std::strerror(e));
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  // The child gets the signals a fresh process has, whatever this thread
  // blocks or ignores.
  posix_spawnattr_t at;
  posix_spawnattr_init(&at);
  sigset_t none, pipe_sig;
  sigemptyset(&none);
  sigemptyset(&pipe_sig);
  sigaddset(&pipe_sig, SIGPIPE);
  posix_spawnattr_setsigmask(&at, &none);
  posix_spawnattr_setsigdefault(&at, &pipe_sig);
  posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char *> args;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  const int rc = posix_spawnp(&pid_, args[0], &fa, &at, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&at);
  close(in[0]);
  close(out[1]);
  in_ = in[1];
  out_ = out[0];
  if (rc != 0) {
    close_fd(&in_);
    close_fd(&out_);
    reaped_ = true;
    throw input_error("cannot start '" + argv[0] + "': " + std::strerror(rc));
  }
  for (int fd : {in_, out_}) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe only costs time
  }
}

ChildProcess::~ChildProcess() { reap(kChildGraceSeconds); }

ChildProcess::Outcome ChildProcess::exchange(
    const char *data, size_t size,
    const std::function<bool(const char *, size_t)> &take, double timeout) {
  SigpipeBlock block;
  char buf[1 << 16];
  size_t off = 0;
  double deadline = now_seconds() + timeout;
  for (;;) {
    bool writing = off < size && in_ >= 0;
    if (writing) {
      const ssize_t w = write(in_, data + off, size - off);
      if (w > 0) {
        off += (size_t)w;
      } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
        // EPIPE: the child stopped reading; its answers decide.
        block.raised = block.raised || errno == EPIPE;
        close_fd(&in_);
      }
      writing = off < size && in_ >= 0;
    }
    const ssize_t r = read(out_, buf, sizeof buf);
    if (r > 0) {
      deadline = now_seconds() + timeout;
      if (take(buf, (size_t)r)) return Outcome::kDone;
      continue;
    }
    if (r == 0) return Outcome::kEnd;
    if (errno != EAGAIN && errno != EINTR) return Outcome::kEnd;
    const double left = deadline - now_seconds();
    if (left <= 0) return Outcome::kTimeout;
    pollfd fds[2] = {{out_, POLLIN, 0}, {in_, POLLOUT, 0}};
    const int ms = (int)std::min(std::ceil(left * 1000), (double)INT_MAX);
    poll(fds, writing ? 2 : 1, ms);
  }
}

bool ChildProcess::has_pending_output() {
  int n = 0;
  return out_ >= 0 && ioctl(out_, FIONREAD, &n) == 0 && n > 0;
}

void ChildProcess::close_input() { close_fd(&in_); }

std::string ChildProcess::reap(double grace) {
  if (reaped_) return end_;
  close_input();
  const double deadline = now_seconds() + grace;
  double nap = 1e-4;
  int ws = 0;
  bool killed = false;
  for (;;) {
    const pid_t got = waitpid(pid_, &ws, killed ? 0 : WNOHANG);
    if (got == pid_) {
      end_ = describe_status(ws);
      break;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {  // reaped elsewhere: nothing is left to wait for
      end_ = "ended";
      break;
    }
    if (now_seconds() >= deadline) {
      kill(pid_, SIGKILL);
      killed = true;
      continue;
    }
    sleep_seconds(nap);
    nap = std::min(nap * 2, 0.01);
  }
  reaped_ = true;
  close_fd(&out_);
  return end_;
}

}  // namespace si
