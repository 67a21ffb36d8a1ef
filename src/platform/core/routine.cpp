#include "platform/core/routine.h"

#include <cassert>

#include "platform/core/component.h"
#include "platform/core/log.h"

namespace platform {
namespace {
// Frame times are summed in double; this absorbs the rounding of 1/60 steps so a wait of
// 0.3 s ends on the 18th frame rather than the 19th.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(Concat("routine ended by an exception: ", e.what()));
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.Release();
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool RoutineHandle::running() const { return scheduler_ && scheduler_->IsRunning(*this); }

void RoutineHandle::Stop() const {
    if (scheduler_) scheduler_->Stop(*this);
}

RoutineScheduler::~RoutineScheduler() {
    for (Record& record : slots_) {
        if (record.handle) record.handle.destroy();
    }
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Record& record = slots_[slot];
    record.handle = routine.Release();
    record.owner = owner;
    record.alive = true;
    record.running = false;
    record.kind = WaitKind::None;
    order_.push_back(slot);
    const RoutineHandle handle(this, slot, record.generation);
    // Known to the owner before the first step, which may already deactivate the owner's object.
    if (owner) owner->routines_.push_back(handle);
    Step(slot);
    return handle;
}

bool RoutineScheduler::OwnerActive(const Record& record) {
    return !record.owner || record.owner->gameObject()->activeInHierarchy();
}

bool RoutineScheduler::IsRunning(const RoutineHandle& handle) const {
    if (handle.slot_ == 0 || handle.slot_ >= slots_.size()) return false;
    const Record& record = slots_[handle.slot_];
    return record.generation == handle.generation_ && record.alive;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (!IsRunning(handle)) return;
    Record& record = slots_[handle.slot_];
    record.alive = false;
    // A routine that stops itself (or whose step deactivates its own object) is still on the
    // stack: its frame is destroyed once the step returns.
    if (!record.running) Finish(handle.slot_);
}

void RoutineScheduler::Step(uint32_t slot) {
    Routine::Handle handle = slots_[slot].handle;
    slots_[slot].running = true;
    slots_[slot].handle.promise().wait = {};
    ++resumeDepth_;
    handle.resume();
    --resumeDepth_;
    Record& record = slots_[slot];  // the step may have started routines and grown the table
    record.running = false;
    if (!record.alive || handle.done() || !OwnerActive(record)) {
        Finish(slot);
        return;
    }
    Schedule(record);
}

void RoutineScheduler::Schedule(Record& record) {
    const WaitRequest& wait = record.handle.promise().wait;
    record.kind = wait.kind;
    switch (wait.kind) {
        case WaitKind::Frames:
            record.untilFrame = frame_ + wait.frames;
            break;
        case WaitKind::Seconds:
            record.untilFrame = frame_ + 1;
            record.untilTime = time_ + wait.seconds;
            break;
        case WaitKind::FixedStep:
            record.afterStep = fixedSteps_;
            break;
        case WaitKind::None:
            // A bare co_await of something that is not ours: treat it as the next frame.
            record.kind = WaitKind::Frames;
            record.untilFrame = frame_ + 1;
            break;
    }
}

void RoutineScheduler::Finish(uint32_t slot) {
    Record& record = slots_[slot];
    if (record.handle) {
        Routine::Handle handle = record.handle;
        record.handle = nullptr;
        handle.destroy();
    }
    record.alive = false;
    record.owner = nullptr;
    ++record.generation;
    ++deadInOrder_;
}

bool RoutineScheduler::Due(const Record& record, bool fixedPhase) const {
    if (!record.alive || record.running) return false;
    if (fixedPhase) return record.kind == WaitKind::FixedStep && fixedSteps_ > record.afterStep;
    switch (record.kind) {
        case WaitKind::Frames: return frame_ >= record.untilFrame;
        case WaitKind::Seconds: return frame_ >= record.untilFrame && time_ + kTimeEpsilon >= record.untilTime;
        default: return false;
    }
}

template <bool FixedPhase>
void RoutineScheduler::ResumeDue() {
    // Routines started while this pass runs have had their first step; they wait for a later pass.
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t slot = order_[i];
        if (Due(slots_[slot], FixedPhase)) Step(slot);
    }
    Compact();
}

void RoutineScheduler::ResumeFrame() { ResumeDue<false>(); }

void RoutineScheduler::ResumeFixedStep() {
    ++fixedSteps_;
    ResumeDue<true>();
}

void RoutineScheduler::Compact() {
    if (resumeDepth_ > 0 || deadInOrder_ * 2 < order_.size()) return;
    size_t kept = 0;
    for (const uint32_t slot : order_) {
        if (slots_[slot].alive) {
            order_[kept++] = slot;
        } else {
            freeSlots_.push_back(slot);
        }
    }
    order_.resize(kept);
    deadInOrder_ = 0;
}

}  // namespace platform
