// SPDX-License-Identifier: GPL-3.0-or-later

#include "ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>

namespace rt {

// A job as the pool holds it while it is open.
struct TPoolJob {
    std::function<void()> Run;
    unsigned Wanted = 0;  // threads that may still start on it
    unsigned Inside = 0;  // threads running it now
    bool Closed = false;
    std::condition_variable Left;  // the last thread inside has left a closed job
    std::exception_ptr FirstError;
    bool Raised = false;
};

namespace {

// One thread of the pool: it sleeps until there is a job to help with.
struct TWorker {
    std::atomic<std::uint32_t> Wakes{0};  // raised once for each wake
};

class TPool {
public:
    TPool() { pthread_atfork(&TPool::Prepare, &TPool::Parent, &TPool::Child); }

    // The process's pool, never destroyed: its threads may sleep on to the
    // end of the process, and nothing at exit waits for them.
    static TPool& Instance()
    {
        static TPool* const pool = new TPool;
        return *pool;
    }

    void Open(const std::shared_ptr<TPoolJob>& job)
    {
        std::vector<TWorker*> wake;
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FOpen.push_back(job);
            // Threads the pool lacks for the job are started; where one
            // cannot be, the job goes on with the threads there are.
            while (FAll.size() < job->Wanted && Start()) {
            }
            // One woken here, two more by each that starts on the job, so
            // that this thread makes a system call or two, not one per thread.
            TakeSleepers(2, wake);
        }
        WakeAll(wake);
    }

    void Close(TPoolJob& job)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        job.Closed = true;
        job.Wanted = 0;
        FOpen.erase(std::remove_if(FOpen.begin(), FOpen.end(), [&](const auto& j) { return j.get() == &job; }),
                    FOpen.end());
        job.Left.wait(lock, [&] { return job.Inside == 0; });
    }

    unsigned Started()
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        return static_cast<unsigned>(FAll.size());
    }

private:
    void Loop(TWorker* self)
    {
        pthread_setname_np(pthread_self(), "rollbild-pool");  // as ps and /proc show it
        std::unique_lock<std::mutex> lock(FMutex);
        --FWaking;  // started as if woken
        for (;;) {
            std::shared_ptr<TPoolJob> job;
            for (const auto& open : FOpen)
                if (open->Wanted > 0) {
                    job = open;
                    break;
                }
            if (!job) {
                FSleeping.push_back(self);
                const std::uint32_t seen = self->Wakes.load(std::memory_order_relaxed);
                lock.unlock();
                self->Wakes.wait(seen, std::memory_order_acquire);
                lock.lock();
                --FWaking;
                continue;
            }
            --job->Wanted;
            ++job->Inside;
            std::vector<TWorker*> wake;
            TakeSleepers(2, wake);
            lock.unlock();
            WakeAll(wake);
            std::exception_ptr error;
            try {
                job->Run();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error && !job->FirstError)
                job->FirstError = error;
            if (--job->Inside == 0 && job->Closed)
                job->Left.notify_all();
        }
    }

    // Up to `most` sleeping threads, for places that no woken one will take.
    void TakeSleepers(unsigned most, std::vector<TWorker*>& out)
    {
        unsigned places = 0;
        for (const auto& job : FOpen)
            places += job->Wanted;
        const unsigned needed = places > FWaking ? places - FWaking : 0;
        const auto n = std::min<size_t>({most, needed, FSleeping.size()});
        for (size_t i = 0; i < n; ++i) {
            out.push_back(FSleeping.back());
            FSleeping.pop_back();
        }
        FWaking += static_cast<unsigned>(n);
    }

    static void WakeAll(const std::vector<TWorker*>& workers)
    {
        for (TWorker* w : workers) {
            w->Wakes.fetch_add(1, std::memory_order_release);
            w->Wakes.notify_one();
        }
    }

    // A new thread, false where none can be started. It takes no signal:
    // those go to the threads the program started itself.
    bool Start()
    {
        auto* worker = new TWorker;
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        bool started = false;
        try {
            std::thread(&TPool::Loop, this, worker).detach();
            started = true;
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (!started) {
            delete worker;
            return false;
        }
        FAll.push_back(worker);
        ++FWaking;
        return true;
    }

    // A child of fork has only the thread that forked: the workers stay
    // behind, and the child starts its own when it needs them.
    static void Prepare() { Instance().FMutex.lock(); }
    static void Parent() { Instance().FMutex.unlock(); }
    static void Child()
    {
        TPool& pool = Instance();
        for (TWorker* worker : pool.FAll)
            pool.FLeftBehind.push_back(worker);  // still reachable, so no leak is reported
        pool.FAll.clear();
        pool.FSleeping.clear();
        pool.FOpen.clear();
        pool.FWaking = 0;
        pool.FMutex.unlock();
    }

    std::mutex FMutex;
    std::vector<std::shared_ptr<TPoolJob>> FOpen;
    std::vector<TWorker*> FSleeping;
    std::vector<TWorker*> FAll;
    std::vector<TWorker*> FLeftBehind;
    unsigned FWaking = 0;  // woken (or started) and not yet looking for a job
};

}  // namespace

TThreadTeam::TThreadTeam(unsigned helpers, std::function<void()> job)
{
    if (helpers == 0)
        return;
    FJob = std::make_shared<TPoolJob>();
    FJob->Run = std::move(job);
    FJob->Wanted = helpers;
    TPool::Instance().Open(FJob);
}

TThreadTeam::~TThreadTeam()
{
    if (FJob)
        TPool::Instance().Close(*FJob);
}

void TThreadTeam::Wait()
{
    if (!FJob)
        return;
    TPool::Instance().Close(*FJob);
    if (FJob->FirstError && !FJob->Raised) {
        FJob->Raised = true;
        std::rethrow_exception(FJob->FirstError);
    }
}

void RunOnThreads(unsigned threads, const std::function<void()>& job)
{
    TThreadTeam team(threads > 1 ? threads - 1 : 0, job);
    std::exception_ptr own;
    try {
        job();
    } catch (...) {
        own = std::current_exception();
    }
    team.Wait();  // raises a helper's error
    if (own)
        std::rethrow_exception(own);
}

unsigned PoolThreads() { return TPool::Instance().Started(); }

}  // namespace rt
