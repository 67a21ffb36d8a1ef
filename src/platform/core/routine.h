#pragma once
// Resumable routines on coroutines. A routine is a function returning Routine that waits
// with co_await:
//
//     Routine Blink(Ref<GameObject> target) {
//         for (int i = 0; i < 3; ++i) {
//             target->SetActive(!target->activeSelf());
//             co_await WaitForSeconds(0.5f);
//         }
//     }
//     handle = StartCoroutine(Blink(target));   // the first step runs here
//
// Pass state by value: a routine outlives the call that made it, so references and
// lambda captures into the caller dangle after the first wait.
#include <cstdint>
#include <exception>
#include <vector>

#include "platform/core/coroutine.h"

namespace platform {

class Component;
class RoutineScheduler;

enum class WaitKind : uint8_t { None, Frames, Seconds, FixedStep };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    int frames = 0;
    double seconds = 0;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        // Kept suspended at the end so the scheduler, which owns the frame, destroys it.
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine made but never started is simply discarded.
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }
    Handle handle_ = nullptr;
};

// Awaitables. Each suspends the routine and records what it waits for; the scheduler turns
// that into a frame, time or physics-step target when the step returns.
struct WaitBase {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept { handle.promise().wait = request; }
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase (after every Update).
inline WaitBase NextFrame() { return {{WaitKind::Frames, 1, 0}}; }
// Resumes `frames` frames later (at least one).
inline WaitBase WaitFrames(int frames) { return {{WaitKind::Frames, frames < 1 ? 1 : frames, 0}}; }
// Resumes in the first frame at which the scaled frame times since the wait began add up to
// `seconds`; never in the frame the wait began. Stands still while the time scale is 0.
inline WaitBase WaitForSeconds(float seconds) { return {{WaitKind::Seconds, 1, seconds}}; }
// Resumes after the next physics step, once its contact callbacks have run.
inline WaitBase NextFixedStep() { return {{WaitKind::FixedStep, 0, 0}}; }

// A weak, copyable name of a started routine. Stopping a finished routine does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool running() const;
    void Stop() const;
    explicit operator bool() const { return running(); }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

private:
    friend class RoutineScheduler;
    RoutineHandle(RoutineScheduler* scheduler, uint32_t slot, uint32_t generation)
        : scheduler_(scheduler), slot_(slot), generation_(generation) {}
    RoutineScheduler* scheduler_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the first step inside this call; keeps the routine if it waits.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    bool IsRunning(const RoutineHandle& handle) const;

    // The clock that waits compare against; the frame loop sets it once per frame.
    void SetClock(int64_t frame, double scaledTime) {
        frame_ = frame;
        time_ = scaledTime;
    }
    // Resumes routines waiting for frames or time that are due, in the order they started.
    void ResumeFrame();
    // Counts one physics step and resumes the routines that waited for it.
    void ResumeFixedStep();

private:
    struct Record {
        Routine::Handle handle = nullptr;
        Component* owner = nullptr;
        uint32_t generation = 1;
        bool alive = false;
        bool running = false;
        WaitKind kind = WaitKind::None;
        int64_t untilFrame = 0;
        double untilTime = 0;
        uint64_t afterStep = 0;
    };

    void Step(uint32_t slot);
    static bool OwnerActive(const Record& record);
    void Schedule(Record& record);
    void Finish(uint32_t slot);
    void Compact();
    bool Due(const Record& record, bool fixedPhase) const;
    template <bool FixedPhase>
    void ResumeDue();

    std::vector<Record> slots_{Record{}};  // slot 0 unused: a zero handle is empty
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> order_;  // slots in start order; finished ones linger until compaction
    size_t deadInOrder_ = 0;
    int resumeDepth_ = 0;
    int64_t frame_ = -1;  // before the first frame, like the clock
    double time_ = 0;
    uint64_t fixedSteps_ = 0;
};

}  // namespace platform
