#pragma once

#include <mutex>

/// The one instance of State, which With() hands to an action under a lock. It is made on first use and never
/// destroyed, so static initialisers and destructors may come here in any order.
template <class State>
class ZIMProcessWide {
 public:
  template <class Action>
  static auto With(Action iAction) {
    ZIMProcessWide& instance = Get();
    const std::lock_guard lock(instance._Mutex);
    return iAction(instance._State);
  }

 private:
  static ZIMProcessWide& Get() {
    static ZIMProcessWide* const instance = new ZIMProcessWide;
    return *instance;
  }

  std::mutex _Mutex;
  State _State;
};
