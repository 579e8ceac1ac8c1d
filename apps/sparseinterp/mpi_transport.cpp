// The messages: a request is the library's words (kTagWork; no words: stop),
// answered by the values (kTagValues) or by a reason (kTagError: the
// library's failure code as one decimal digit, then the text).
#include "mpi_transport.h"

#include <mpi.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <thread>

namespace si {

namespace {

// Waits for a message without spinning: MPI's own blocking calls poll at
// full speed, and a rank waiting for its next request (or rank 0 for the
// last piece) would take a processor from the ranks still probing.  The
// pauses grow to a quarter of a millisecond: every request pays them twice
// (the rank's wait for it, rank 0's wait for the values), and 8 ranks of a
// 1 ms box probed 2,121 points in 0.40 s with it against 0.45 s with a
// millisecond (AMD EPYC, 9 cores).
constexpr int kMaxPauseUs = 250;

void wait_for(int from, int tag, MPI_Status *st) {
  auto pause = std::chrono::microseconds(20);
  for (;;) {
    int flag = 0;
    MPI_Iprobe(from, tag, MPI_COMM_WORLD, &flag, st);
    if (flag) return;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(kMaxPauseUs));
  }
}

void send_error(int code, const std::string &msg) {
  const std::string text = std::to_string(code % 10) + msg;
  MPI_Send(text.data(), (int)text.size(), MPI_CHAR, 0, kTagError,
           MPI_COMM_WORLD);
}

int send(void *, int part, const int64_t *words, int64_t nwords) {
  return MPI_Send(words, (int)nwords, MPI_INT64_T, part + 1, kTagWork,
                  MPI_COMM_WORLD) == MPI_SUCCESS
             ? 0
             : ZPI_FAILED;
}

void copy_reason(const std::string &msg, char *why, size_t size) {
  if (size == 0) return;
  const size_t n = std::min(msg.size(), size - 1);
  memcpy(why, msg.data(), n);
  why[n] = '\0';
}

int receive(void *, int part, int64_t *values, int64_t count, char *why,
            size_t why_size) {
  const int rank = part + 1;
  MPI_Status st;
  wait_for(rank, MPI_ANY_TAG, &st);
  if (st.MPI_TAG == kTagValues) {
    MPI_Recv(values, (int)count, MPI_INT64_T, rank, kTagValues, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    return 0;
  }
  int len = 0;
  MPI_Get_count(&st, MPI_CHAR, &len);
  std::string text((size_t)len, '\0');
  MPI_Recv(&text[0], len, MPI_CHAR, rank, st.MPI_TAG, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  const int code = !text.empty() && text[0] > '0' && text[0] <= '9'
                       ? text[0] - '0'
                       : ZPI_FAILED;
  copy_reason("rank " + std::to_string(rank) + ": " +
                  (text.empty() ? text : text.substr(1)),
              why, why_size);
  return code;
}

std::vector<int64_t> receive_words(int from, int tag) {
  MPI_Status st;
  wait_for(from, tag, &st);
  int len = 0;
  MPI_Get_count(&st, MPI_INT64_T, &len);
  std::vector<int64_t> w((size_t)len);
  MPI_Recv(w.data(), len, MPI_INT64_T, from, tag, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  return w;
}

}  // namespace

MpiTransport::MpiTransport(std::vector<int> widths)
    : widths_(std::move(widths)) {
  t_.ctx = nullptr;
  t_.nparts = (int)widths_.size();
  t_.parts = widths_.data();
  t_.send = send;
  t_.receive = receive;
}

void serve_requests(zpi_box *box) {
  char why[1024];
  for (;;) {
    const std::vector<int64_t> w = receive_words(0, kTagWork);
    if (w.empty()) return;
    const int64_t count = zpi_request_count(w.data(), (int64_t)w.size());
    if (count < 0) {
      send_error(ZPI_FAILED, "malformed request");
      continue;
    }
    std::vector<int64_t> values;
    try {
      values.resize((size_t)count);
    } catch (const std::bad_alloc &) {
      send_error(ZPI_OUT_OF_MEMORY, "out of memory");
      continue;
    }
    why[0] = '\0';
    const int rc = zpi_box_answer(box, w.data(), (int64_t)w.size(),
                                  values.data(), why, sizeof why);
    if (rc) {
      send_error(rc, why);
      continue;
    }
    MPI_Send(values.data(), (int)values.size(), MPI_INT64_T, 0, kTagValues,
             MPI_COMM_WORLD);
  }
}

void stop_workers(int ranks) {
  for (int r = 1; r < ranks; r++)
    MPI_Send(nullptr, 0, MPI_INT64_T, r, kTagWork, MPI_COMM_WORLD);
}

}  // namespace si
