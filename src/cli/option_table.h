#pragma once
// A program's command line as one table of its options. The table drives the parsing, the usage
// synopsis and the option list of --help, so that each option is spelt once. Standard library only;
// the panel and the tools share it, the control's layers do not use it.
//
//   const std::array<cli::Option<Options>, 2> kOptions{{
//       {{.name = "--project", .value = "DIR", .help = "the panel project"},
//        [](Options& o, const std::string& v) { o.project = v; }},
//       {{.name = "--help", .alias = "-h"}, [](Options& o, const std::string&) { o.help = true; }},
//   }};
//   const std::string error = cli::parse(kOptions, args, options);  // "" when fine
//   std::cout << cli::usage(kProgram, kOptions);

#include <charconv>
#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qmv::cli {

// Where an option shows in the usage synopsis.
enum class Shown {
  Optional,     // [--name VALUE]
  Repeated,     // [--name VALUE]...
  Required,     // --name VALUE
  NewForm,      // --name VALUE at the start of a usage line of its own (another way to call the program)
  Nested,       // [--name VALUE] inside the brackets of the option shown before it
  Joined,       // inside the innermost brackets before it: [--a A --name VALUE]
  Alternative,  // the other choice inside the innermost brackets before it: [--a A | --name VALUE]
  Hidden,       // not in the synopsis
};

// How an option is written and shown.
struct Spelling {
  std::string_view name;        // "--project"
  std::string_view alias = {};  // a short form ("-h")
  std::string_view value = {};  // the name of its value ("DIR"); none: a switch
  // The next argument is the value unless it begins with '-'; without one the option takes "".
  bool valueOptional = false;
  bool endsParsing = false;  // the arguments after it are not read
  Shown shown = Shown::Optional;
  std::string_view help = {};  // its text in the option list (wrapped there); none: not listed
};

// Thrown by an option's `take` for a value the program refuses; its text is the error.
class BadValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <typename Target>
struct Option {
  Spelling spelling;
  // Stores the option's value ("" for a switch) into the program's options; BadValue refuses it.
  void (*take)(Target& target, const std::string& value);
};

// The prose of a program's usage around the synopsis and the option list.
struct Program {
  std::string_view name;          // "qmv-panel"
  std::string_view about = {};    // after the synopsis; "\n" separates paragraphs, each wrapped
  std::string_view closing = {};  // after the option list, alike
};

// Reads `args` (without the program's name) in order, handing each option's index and value to
// `take`. The error of the first bad argument ("unknown option X", "missing value after X", or a
// BadValue's text), "" when all were read.
std::string readArguments(std::span<const Spelling> options, const std::vector<std::string>& args,
                          const std::function<void(std::size_t option, const std::string& value)>& take);

// The synopsis ("usage: NAME ..."), the about text, the list of the options that have help and the
// closing text, each line at most 100 characters where the words allow.
std::string formatUsage(const Program& program, std::span<const Spelling> options);

// The one line a program refuses its command line with: "NAME: PROBLEM (NAME --help lists the
// options)". No usage follows: the problem names the option, --help the rest.
std::string refusal(const Program& program, std::string_view problem);

// The table's spellings, for the functions above.
template <typename Table>
std::vector<Spelling> spellings(const Table& table) {
  std::vector<Spelling> out;
  for (const auto& option : table) out.push_back(option.spelling);
  return out;
}

// The command line into `target` through the table's options; the error as readArguments gives it.
template <typename Table, typename Target>
std::string parse(const Table& table, const std::vector<std::string>& args, Target& target) {
  const auto options = spellings(table);
  return readArguments(options, args, [&](std::size_t option, const std::string& value) {
    std::data(table)[option].take(target, value);
  });
}

template <typename Table>
std::string usage(const Program& program, const Table& table) {
  const auto options = spellings(table);
  return formatUsage(program, options);
}

// The whole of `text` as a number of type T (no blanks, no sign where T has none); false when it is
// not one or out of T's range.
template <typename T>
bool readNumber(std::string_view text, T& out) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

// `text` when it is a real day "YYYY-MM-DD"; BadValue naming `option` otherwise.
std::string readDay(std::string_view option, const std::string& text);

}  // namespace qmv::cli
