// SPDX-License-Identifier: GPL-3.0-or-later

#include "ThreadPool.h"

#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <signal.h>

namespace rt {

// One thread of the pool: it sleeps until a team hands it a job.
struct TPoolWorker {
    std::atomic<std::uint32_t> Wakes{0};  // raised once for each job handed over
    TThreadTeam* Team = nullptr;          // set before Wakes is raised
    size_t Index = 0;                     // its place in the team

    void Loop();
};

namespace {

class TPool {
public:
    TPool() { pthread_atfork(&TPool::Prepare, &TPool::Parent, &TPool::Child); }

    // Up to n idle workers, starting threads where there are too few.
    std::vector<TPoolWorker*> Take(unsigned n)
    {
        std::vector<TPoolWorker*> taken;
        if (n == 0)
            return taken;
        const std::lock_guard<std::mutex> lock(FMutex);
        while (taken.size() < n && !FIdle.empty()) {
            taken.push_back(FIdle.back());
            FIdle.pop_back();
        }
        while (taken.size() < n) {
            TPoolWorker* worker = Start();
            if (!worker)
                break;  // the threads there are do the work
            taken.push_back(worker);
        }
        return taken;
    }

    void GiveBack(TPoolWorker* worker)
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FIdle.push_back(worker);
    }

    unsigned Started()
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        return static_cast<unsigned>(FAll.size());
    }

private:
    // A new thread, or nullptr where none can be started. It takes no
    // signal: those go to the threads the program started itself.
    TPoolWorker* Start()
    {
        auto* worker = new TPoolWorker;
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        bool started = false;
        try {
            std::thread(&TPoolWorker::Loop, worker).detach();
            started = true;
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (!started) {
            delete worker;
            return nullptr;
        }
        FAll.push_back(worker);
        return worker;
    }

    // A child of fork has only the thread that forked: the workers stay
    // behind, and the child starts its own when it needs them.
    static void Prepare() { Instance().FMutex.lock(); }
    static void Parent() { Instance().FMutex.unlock(); }
    static void Child()
    {
        TPool& pool = Instance();
        pool.FIdle.clear();
        for (TPoolWorker* worker : pool.FAll)
            pool.FLeftBehind.push_back(worker);  // still reachable, so no leak is reported
        pool.FAll.clear();
        pool.FMutex.unlock();
    }

public:
    // The process's pool, never destroyed: its threads may sleep on to the
    // end of the process, and nothing at exit waits for them.
    static TPool& Instance()
    {
        static TPool* const pool = new TPool;
        return *pool;
    }

private:
    std::mutex FMutex;
    std::vector<TPoolWorker*> FIdle;
    std::vector<TPoolWorker*> FAll;
    std::vector<TPoolWorker*> FLeftBehind;
};

}  // namespace

void TPoolWorker::Loop()
{
    std::uint32_t seen = 0;
    for (;;) {
        Wakes.wait(seen, std::memory_order_acquire);
        seen = Wakes.load(std::memory_order_acquire);
        TThreadTeam* team = Team;
        team->Run(Index);
        // Back among the idle ones before the team hears of the end, so that
        // a job the caller starts next finds it there.
        TPool::Instance().GiveBack(this);
        const std::lock_guard<std::mutex> lock(team->FMutex);
        if (--team->FRunning == 0)
            team->FDone.notify_all();
    }
}

TThreadTeam::TThreadTeam(unsigned helpers, std::function<void()> job) : FJob(std::move(job))
{
    FTeam = TPool::Instance().Take(helpers);
    FRunning = FTeam.size();
    for (size_t i = 0; i < FTeam.size(); ++i) {
        FTeam[i]->Team = this;
        FTeam[i]->Index = i;
    }
    // The caller wakes one; each woken thread wakes two more (see Run), so
    // that the caller makes one system call, not one per thread.
    Wake(0);
}

TThreadTeam::~TThreadTeam()
{
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [this] { return FRunning == 0; });
}

void TThreadTeam::Wake(size_t index)
{
    if (index >= FTeam.size())
        return;
    FTeam[index]->Wakes.fetch_add(1, std::memory_order_release);
    FTeam[index]->Wakes.notify_one();
}

void TThreadTeam::Run(size_t index)
{
    Wake(2 * index + 1);
    Wake(2 * index + 2);
    try {
        FJob();
    } catch (...) {
        const std::lock_guard<std::mutex> lock(FMutex);
        if (!FFirstError)
            FFirstError = std::current_exception();
    }
}

void TThreadTeam::Wait()
{
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [this] { return FRunning == 0; });
    if (FFirstError && !FWaited) {
        FWaited = true;
        std::rethrow_exception(FFirstError);
    }
    FWaited = true;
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
