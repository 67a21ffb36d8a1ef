#pragma once
// The social platform SDK: started once, it logs app events by itself and may cover the game
// with its own interface, telling the game through the hide/show callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SocialBackend {
public:
    using InitCompleteCallback = std::function<void()>;
    // isGameShown is false while the SDK's interface covers the game, true once it is gone.
    using HideCallback = std::function<void(bool isGameShown)>;

    virtual ~SocialBackend() = default;

    virtual bool isInitialized() const = 0;
    // Starts initialising; onInitComplete runs when it has finished, whether or not it worked
    // (ask isInitialized). onHide runs from then on whenever the game is covered or uncovered.
    virtual void Initialize(InitCompleteCallback onInitComplete, HideCallback onHide) = 0;
    virtual void EnableAutoLogAppEvents() = 0;
    // Reports that the app has been activated (opened or brought back).
    virtual void ActivateApp() = 0;
    // The game's window gained or lost the focus. Only a backend whose covering follows the
    // window cares.
    virtual void SetFocus(bool /*focused*/) {}
};

// The desktop's stand-in: initialisation always works and completes on the next engine frame
// (at once without an engine); the game counts as covered while its window has no focus.
class LocalSocial final : public SocialBackend {
public:
    LocalSocial();
    ~LocalSocial() override;

    bool isInitialized() const override;
    void Initialize(InitCompleteCallback onInitComplete, HideCallback onHide) override;
    void EnableAutoLogAppEvents() override;
    void ActivateApp() override;
    void SetFocus(bool focused) override;

    bool autoLogAppEvents() const;
    bool activated() const;

    // Named here only so that the frame hook in social.cpp can hold it.
    struct State;

private:
    // Shared with the engine module that completes initialisation on the next frame, which
    // must not call into a backend that has been destroyed meanwhile.
    std::shared_ptr<State> state_;
};

// Keeps what the game called, in order, and lets a test play the SDK's side: finish the
// initialisation (well or badly) and cover or uncover the game.
class RecordingSocial final : public SocialBackend {
public:
    // The names in calls().
    static constexpr const char* kInitialize = "initialize";
    static constexpr const char* kEnableAutoLogAppEvents = "enable auto log app events";
    static constexpr const char* kActivateApp = "activate app";

    bool isInitialized() const override { return initialized_; }
    void Initialize(InitCompleteCallback onInitComplete, HideCallback onHide) override;
    void EnableAutoLogAppEvents() override { calls_.push_back(kEnableAutoLogAppEvents); }
    void ActivateApp() override { calls_.push_back(kActivateApp); }

    const std::vector<std::string>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

    // As though an earlier start of the game had initialised the SDK already.
    void SetInitialized(bool initialized) { initialized_ = initialized; }
    // Ends the pending initialisation: sets isInitialized, then calls the init-complete
    // callback. False, with nothing called, when Initialize has not been called.
    bool CompleteInit(bool succeeded);
    // The SDK's interface covers (false) or uncovers (true) the game. False, with nothing
    // called, when no hide callback was given.
    bool ShowGame(bool shown);

private:
    std::vector<std::string> calls_;
    InitCompleteCallback onInitComplete_;
    HideCallback onHide_;
    bool initialized_ = false;
};

}  // namespace platform
