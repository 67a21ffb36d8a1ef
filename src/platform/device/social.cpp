/*
 * Implements a local social backend that completes its own initialisation, and a recording one
 * that a test completes by hand. LocalSocial::Initialize stores the callbacks and queues its State
 * with an engine module, whose Animate finishes it in a later frame; with no engine it finishes
 * inside the call. Callbacks are copied before they run, because they may call back into the same
 * object and replace what is stored.
 */
#include "platform/device/social.h"

#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {

struct LocalSocial::State {
    InitCompleteCallback onInitComplete;
    HideCallback onHide;
    bool initialized = false;
    // True from Initialize until FinishInit; it also keeps the same request from being queued
    // twice.
    bool pending = false;
    int64_t requestFrame = 0;
    bool focused = true;  // a window starts with the focus
    bool autoLogAppEvents = false;
    bool activated = false;
};

namespace {

void FinishInit(LocalSocial::State& state) {
    // Both flags change before the callback runs, so the callback sees a finished initialisation
    // and can start a new one that is queued afresh.
    state.pending = false;
    state.initialized = true;
    Log::Debug("social: initialised (local)");
    // A copy: the callback may initialise again and replace the stored one.
    const SocialBackend::InitCompleteCallback callback = state.onInitComplete;
    if (callback) callback();
}

// Completes the initialisations asked for in an earlier frame, during the next one.
class SocialInitDelivery final : public EngineSystem {
public:
    void Add(const std::shared_ptr<LocalSocial::State>& state) { waiting_.push_back(state); }

    void Animate(float /*deltaTime*/) override {
        if (waiting_.empty()) return;
        const int64_t frame = Engine::Current().time().frameCount();
        // Empties the member first: a callback that initialises again appends to the new waiting_
        // and cannot disturb this loop.
        const std::vector<std::weak_ptr<LocalSocial::State>> due = std::exchange(waiting_, {});
        for (const auto& weak : due) {
            // The lock keeps the State alive through its callback, even if that destroys the
            // LocalSocial. A backend destroyed earlier gives null and is skipped.
            const std::shared_ptr<LocalSocial::State> state = weak.lock();
            if (!state || !state->pending) continue;
            // A request made in frame 7 is put back if this runs again in frame 7, and finishes in
            // frame 8.
            if (frame > state->requestFrame) {
                FinishInit(*state);
            } else {
                waiting_.push_back(state);
            }
        }
    }

private:
    std::vector<std::weak_ptr<LocalSocial::State>> waiting_;
};

}  // namespace

// ---- local ----

LocalSocial::LocalSocial() : state_(std::make_shared<State>()) {}

LocalSocial::~LocalSocial() = default;

bool LocalSocial::isInitialized() const { return state_->initialized; }

void LocalSocial::Initialize(InitCompleteCallback onInitComplete, HideCallback onHide) {
    state_->onInitComplete = std::move(onInitComplete);
    state_->onHide = std::move(onHide);
    if (!Engine::HasCurrent()) {
        FinishInit(*state_);
        return;
    }
    Engine& engine = Engine::Current();
    // A second Initialize before completion replaces the callbacks and restarts the frame wait,
    // but adds no queue entry, so only the newer callback runs.
    const bool alreadyWaiting = state_->pending;
    state_->pending = true;
    state_->requestFrame = engine.time().frameCount();
    if (!alreadyWaiting) engine.Module<SocialInitDelivery>().Add(state_);
}

void LocalSocial::EnableAutoLogAppEvents() {
    state_->autoLogAppEvents = true;
    Log::Debug("social: automatic app event logging on");
}

void LocalSocial::ActivateApp() {
    state_->activated = true;
    Log::Debug("social: app activated");
}

void LocalSocial::SetFocus(bool focused) {
    // Only a change reaches the callback; repeated reports of the same focus are dropped.
    if (focused == state_->focused) return;
    state_->focused = focused;
    // A copy: the callback may initialise again and replace the stored one.
    const HideCallback callback = state_->onHide;
    if (callback) callback(focused);
}

bool LocalSocial::autoLogAppEvents() const { return state_->autoLogAppEvents; }

bool LocalSocial::activated() const { return state_->activated; }

// ---- recording ----

void RecordingSocial::Initialize(InitCompleteCallback onInitComplete, HideCallback onHide) {
    calls_.push_back(kInitialize);
    onInitComplete_ = std::move(onInitComplete);
    onHide_ = std::move(onHide);
}

bool RecordingSocial::CompleteInit(bool succeeded) {
    if (!onInitComplete_) return false;
    // Set before the callback so that isInitialized already gives the outcome inside it.
    initialized_ = succeeded;
    const InitCompleteCallback callback = onInitComplete_;
    callback();
    return true;
}

bool RecordingSocial::ShowGame(bool shown) {
    if (!onHide_) return false;
    const HideCallback callback = onHide_;
    callback(shown);
    return true;
}

}  // namespace platform
