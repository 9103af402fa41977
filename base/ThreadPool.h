// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Threads that are always there: the process's own pool, its threads
// started on first use and woken for each job, in place of threads started
// for every job. A job runs on the calling thread and on as many of the
// pool's threads as it asks for and can be had. Where a thread cannot be
// started (the task limit reached, say, or no memory for its stack), the
// job goes on with the threads there are, down to the caller alone; so a
// job shares out its work itself (an atomic counter, say), never by the
// number of threads that run it.
//
// Hand-written, as the libraries at hand end the process where a thread
// cannot be started: libgomp and oneTBB abort, and a pool whose threads
// are all made in its constructor fails as a whole.

#include <functional>
#include <memory>

namespace rt {

struct TPoolJob;

// A job on some of the pool's threads, beside the thread that made it.
class TThreadTeam {
public:
    // Up to `helpers` of the pool's threads each call job() once, from now
    // on; the pool starts threads up to that count where it has fewer.
    TThreadTeam(unsigned helpers, std::function<void()> job);
    // Closes the job, as Wait does, but keeps any exception.
    ~TThreadTeam();
    TThreadTeam(const TThreadTeam&) = delete;
    TThreadTeam& operator=(const TThreadTeam&) = delete;

    // Closes the job: a thread that has not yet started on it never will,
    // and this returns once every call that started has returned; the
    // first exception a call raised is raised again here.
    void Wait();

private:
    std::shared_ptr<TPoolJob> FJob;
};

// job() on the calling thread and on up to threads - 1 of the pool's, each
// once at most; returns when every call has returned, raising again the
// first exception any of them raised.
void RunOnThreads(unsigned threads, const std::function<void()>& job);

// The threads the pool has started so far, for tests.
unsigned PoolThreads();

}  // namespace rt
