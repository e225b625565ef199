#pragma once
// The one error path (module MGlobal): ErrMessage with its report text, the first-report flag and
// ReportCount, the reporter shared by every control of the process, and the per-procedure guard.
//
// The guard makes the error convention visible at every step:
//
//   Procedure p(errors, "HoleDaten");
//   p.step([&] { ... });                 // a failing step is reported, the next one runs
//   if (p.test([&] { return x > 0; }))   // a test that fails counts as held
//   p.loop(1, n, [&](std::int16_t i) {}) // 16-bit counted loop: a counter that overflows ends it
//   p.loop(n, 1, -1, [&](std::int16_t i) {})  // the same with a step ("Step -1")
//
// `step` hands a Fault (or any other exception, as an invalid call) to ErrMessage under the
// procedure's name and returns false; nothing escapes a guarded step.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/checked16.h"
#include "platform/fault.h"
#include "platform/reporter.h"
#include "platform/value.h"

namespace qmv {

class ErrorPath {
 public:
  explicit ErrorPath(ReporterFactory factory = {}) : factory_(std::move(factory)) {}

  // Builds the report text, creates the reporter at the first report, calls it and counts; the
  // count stays at 32767 once it got there. A report that cannot be made (no reporter, the reporter
  // refuses) is lost: it goes to standard error only, and the caller goes on.
  void ErrMessage(double number, const std::string& description, const std::string& source,
                  const std::string& procedureName) noexcept;
  std::string reportText(const std::string& procedureName) const;

  // Shut-down of one control: when reports were made, CloseMe and release the reporter.
  void closeReporter();

  std::int16_t ReportCount() const { return reportCount_; }
  bool hasReporter() const { return reporter_ != nullptr; }

  // Never set by the system; kept so that the report text carries them as the original does.
  std::string ReportUser;
  std::int16_t ReportFlag = 0;
  std::int32_t ReportNumber = 0;

 private:
  ReporterFactory factory_;
  std::unique_ptr<Reporter> reporter_;
  std::int16_t reportCount_ = 0;
};

class Procedure {
 public:
  Procedure(ErrorPath& errors, std::string name) : errors_(errors), name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Runs one step; a failure is reported under this procedure's name. True when it succeeded.
  template <class F>
  bool step(F&& f) {
    try {
      f();
      return true;
    } catch (const Fault& e) {
      report(e);
    } catch (const std::exception& e) {
      report(Fault(err::kInvalidCall, e.what()));
    } catch (...) {
      report(Fault(err::kInvalidCall, "Unknown failure"));
    }
    return false;
  }

  // The test of a branch: a test that fails is reported and counts as held.
  template <class F>
  bool test(F&& f) {
    bool held = true;
    step([&] { held = static_cast<bool>(f()); });
    return held;
  }

  // Computes a value in one step; on failure the target keeps what it had.
  template <class T, class F>
  void assign(T& target, F&& f) {
    step([&] { target = f(); });
  }

  // `For i = from To to [Step by]` with a 16-bit counter. `bounds` returns (from, to) or (from, to,
  // by); integers, floating values (rounded, a half to even) or Values. Bounds that cannot be
  // computed (they throw, or do not fit 16 bits) are reported and the body runs once from its first
  // step with the counter as it stood (0). A counter that overflows on its advance is reported and
  // ends the loop. The body's own steps guard themselves; a body that returns false ends the loop
  // early ("Exit For").
  template <class Bounds, class Body>
  void loop(Bounds&& bounds, Body&& body) {
    std::int16_t from = 0, to = 0, by = 1;
    if (!step([&] {
          const auto b = bounds();
          using B = std::decay_t<decltype(b)>;
          constexpr bool hasStep = std::tuple_size_v<B> == 3;
          from = counterBound(std::get<0>(b));
          to = counterBound(std::get<1>(b));
          if constexpr (hasStep) by = counterBound(std::get<2>(b));
          // A zero step would hold the panel in the loop for ever.
          if (by == 0) throw Fault(err::kInvalidCall, "Invalid procedure call or argument");
        })) {
      callBody(body, 0);
      return;
    }
    for (std::int32_t i = from; by > 0 ? i <= to : i >= to;) {
      if (!callBody(body, static_cast<std::int16_t>(i))) return;
      i += by;
      if (i < INT16_MIN || i > INT16_MAX) {
        report(Fault::overflow());
        return;
      }
    }
  }
  template <class Body>
  void loop(std::int64_t from, std::int64_t to, Body&& body) {
    loop([&] { return std::pair<std::int64_t, std::int64_t>(from, to); }, std::forward<Body>(body));
  }
  template <class Body>
  void loop(std::int64_t from, std::int64_t to, std::int64_t by, Body&& body) {
    loop([&] { return std::tuple<std::int64_t, std::int64_t, std::int64_t>(from, to, by); },
         std::forward<Body>(body));
  }

  void report(const Fault& f) {
    ++reports_;
    errors_.ErrMessage(f.number(), f.description(), f.source(), name_);
  }
  // How many failures this procedure reported so far.
  std::size_t reports() const { return reports_; }

 private:
  template <class T>
  static std::int16_t counterBound(const T& v) {
    if constexpr (std::is_same_v<T, Value>) {
      return toInt16(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      return roundToInt16(static_cast<double>(v));
    } else {
      return to16(static_cast<std::int64_t>(v));
    }
  }

  template <class Body>
  static bool callBody(Body& body, std::int16_t i) {
    if constexpr (std::is_same_v<decltype(body(i)), bool>) {
      return body(i);
    } else {
      body(i);
      return true;
    }
  }

  ErrorPath& errors_;
  std::string name_;
  std::size_t reports_ = 0;
};

}  // namespace qmv
