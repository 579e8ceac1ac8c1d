// The standard descriptors of the program: opened at start where closed,
// and standard output flushed and closed with its errors checked at exit.
#ifndef SPARSEINTERP_STREAMS_H
#define SPARSEINTERP_STREAMS_H

#include <ostream>

namespace si {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no later open() or dup() lands on one of them by accident (the root
// finder's lines, sent to descriptor 2, would otherwise reach whatever file
// took its place).  Standard output gets it read-only: writing the result
// then fails and is reported instead of vanishing.  Returns false when
// descriptor 1 was closed.
bool open_standard_descriptors();

// Flushes and closes standard output; on failure writes the reason to
// `err` and returns 1, else returns `status`.
int close_standard_output(int status, std::ostream &err);

}  // namespace si

#endif
