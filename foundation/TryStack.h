#pragma once
// The foundation's error stack. A guarded operation runs a chain of fallible
// steps and stops at the first that fails: the failing step raises its
// status, no later step runs, and the guarded call returns that status as an
// ordinary StatusCode. What earlier steps changed stays changed.
//
//   StatusCode FilePath::GoUp() {
//     return TryStack::Guard([&] {
//       TryStack::Raise(name_.AssignText(""));  // 0 continues, else ends
//       ...
//     });
//   }
//
// The raise unwinds as a C++ exception private to the foundation, so the
// destructors of the abandoned frames run; it is always caught by the
// innermost Guard and never leaves a foundation call. A guarded operation
// called as a step returns normally; its caller raises the status again.
//
// The depth counts the guarded operations now running (at most kMaxDepth);
// every way out of a guard leaves it at its value on entry. Process-wide and
// unguarded: the user-interface thread only.
#include <cstdint>
#include <new>

#include "foundation/Status.h"

class TryStack {
public:
  static constexpr int16_t kMaxDepth = 25;

  static void Push() noexcept { ++depth_; }
  static void Pop() noexcept { --depth_; }
  static int16_t Depth() noexcept { return depth_; }
  // The status of the most recent failing step.
  static StatusCode LastError() noexcept { return lastError_; }

  // Inside a guarded operation: a non-zero status ends it; 0 does nothing.
  // Outside one a non-zero status is a programming error (the process stops).
  static void Raise(StatusCode status) {
    if (status != kStatusOk) Fail(status);
  }

  // Runs steps() as a guarded operation: 0 when it ends normally, else the
  // raised status (3 when the steps ran out of memory in the standard
  // library). A guard nested deeper than kMaxDepth runs nothing and
  // returns 10250.
  template <typename Steps>
  static StatusCode Guard(Steps&& steps) noexcept {
    const int16_t entry = depth_;
    if (entry >= kMaxDepth) return kStatusGeneralFailure;
    Push();
    try {
      steps();
    } catch (const Failure&) {
      depth_ = entry;
      return lastError_;
    } catch (const std::bad_alloc&) {
      depth_ = entry;
      lastError_ = kStatusNoMemory;
      return lastError_;
    }
    Pop();
    return kStatusOk;
  }

private:
  struct Failure {};
  [[noreturn]] static void Fail(StatusCode status);

  static int16_t depth_;
  static StatusCode lastError_;
};
