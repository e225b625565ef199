/*
 * Turns one table of option spellings into both the reading of a command line and the text of its
 * help. Reading looks up each argument in the table and hands the table index and value to a
 * callback, which stores the value or throws BadValue to refuse it. The help text goes into one
 * growing string: synopsis, prose, option list, closing prose. The synopsis first gathers the
 * options into items, whose nesting depends on the order of the table, and then breaks lines only
 * between items. Nothing is kept between calls.
 */
#include "cli/option_table.h"

#include <algorithm>

namespace qmv::cli {

namespace {

constexpr std::size_t kWidth = 100;
// Names with their values up to this width line their texts up after them; a longer one is
// followed by its text after two blanks.
constexpr std::size_t kWidestAligned = 24;

const Spelling* find(std::span<const Spelling> options, const std::string& arg, std::size_t& index) {
  // The first match wins, and `index` equals the table's size when there is none. Without the
  // check for an empty alias, an empty argument would match an option that has no alias.
  for (index = 0; index < options.size(); ++index) {
    const Spelling& o = options[index];
    if (arg == o.name || (!o.alias.empty() && arg == o.alias)) return &o;
  }
  return nullptr;
}

std::string written(const Spelling& o) {
  std::string out(o.name);
  if (!o.value.empty()) out.append(" ").append(o.value);
  return out;
}

// Appends the words of `text` to `out`, which holds `column` characters of the current line; new
// lines begin with `indent` blanks.
void appendWrapped(std::string& out, std::string_view text, std::size_t column, std::size_t indent) {
  // The first word never wraps, whatever `column` says, and a word longer than a line stays whole.
  // Runs of blanks shrink to one.
  bool first = true;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!first && column + 1 + word.size() > kWidth) {
      out.append("\n").append(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  out += '\n';
}

void appendParagraphs(std::string& out, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // An empty paragraph still gets its newline, so "a\n\nb" leaves a blank line between the two,
    // while a single "\n" at the very end adds none.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    appendWrapped(out, text.substr(at, end - at), 0, 0);
    at = end + 1;
  }
}

// A top-level item of the synopsis: its own text, the bracketed items nested in it.
struct Item {
  std::string text;
  std::vector<std::string> nested;
  bool bracketed = true;
  bool repeated = false;
  bool newForm = false;

  std::string shown() const {
    std::string out = bracketed ? "[" + text : text;
    for (const std::string& n : nested) out.append(" [").append(n).append("]");
    if (bracketed) out += ']';
    if (repeated) out += "...";
    return out;
  }
};

std::vector<Item> synopsisItems(std::span<const Spelling> options) {
  std::vector<Item> items;
  for (const Spelling& o : options) {
    const std::string w = written(o);
    // The innermost brackets before this option.
    std::string* last = items.empty()                 ? nullptr
                        : items.back().nested.empty() ? &items.back().text
                                                      : &items.back().nested.back();
    // `last` points into `items`, so it must be used before a push_back can move the strings. A
    // hidden option leaves it alone: a joined option after a hidden one attaches to whatever was
    // shown before both.
    switch (o.shown) {
      case Shown::Optional:
      case Shown::Repeated:
      case Shown::Required:
      case Shown::NewForm:
        items.push_back(Item{.text = w,
                             .nested = {},
                             .bracketed = o.shown == Shown::Optional || o.shown == Shown::Repeated,
                             .repeated = o.shown == Shown::Repeated,
                             .newForm = o.shown == Shown::NewForm});
        break;
      case Shown::Nested:
        // A wrongly ordered table throws here, when the usage is built; reading arguments does not
        // notice it.
        if (items.empty()) throw std::logic_error(w + " is nested in no option");
        items.back().nested.push_back(w);
        break;
      case Shown::Joined:
      case Shown::Alternative:
        if (!last) throw std::logic_error(w + " follows no option");
        last->append(o.shown == Shown::Joined ? " " : " | ").append(w);
        break;
      case Shown::Hidden:
        break;
    }
  }
  return items;
}

void appendSynopsis(std::string& out, std::string_view name, std::span<const Spelling> options) {
  const std::string lead = "usage: " + std::string(name) + ' ';
  out += lead;
  std::size_t column = lead.size();
  bool lineEmpty = true;
  for (const Item& item : synopsisItems(options)) {
    const std::string shown = item.shown();
    // A new form that comes first stays on the "usage:" line. Later ones repeat the name below
    // itself: lead.size() - name.size() - 1 is 7, the width of "usage: ".
    if (item.newForm && column > lead.size()) {
      out.append("\n").append(lead.size() - name.size() - 1, ' ').append(name).append(" ");
      column = lead.size();
    } else if (!lineEmpty && column + 1 + shown.size() > kWidth) {
      out.append("\n").append(lead.size(), ' ');
      column = lead.size();
    } else if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += shown;
    column += shown.size();
    lineEmpty = false;
  }
  out += '\n';
}

void appendOptionList(std::string& out, std::span<const Spelling> options) {
  std::size_t widest = 0;
  for (const Spelling& o : options)
    if (!o.help.empty() && written(o).size() <= kWidestAligned) widest = std::max(widest, written(o).size());
  // Two blanks before the name and two after the widest aligned one: with "--project DIR" (13
  // characters) as the widest, the texts start at column 17.
  const std::size_t column = 2 + widest + 2;
  for (const Spelling& o : options) {
    if (o.help.empty()) continue;
    const std::string w = "  " + written(o);
    out += w;
    out.append(w.size() + 2 <= column ? column - w.size() : 2, ' ');
    // A name too wide to align starts its text further right, but the continuation lines return to
    // the common column.
    appendWrapped(out, o.help, std::max(column, w.size() + 2), column);
  }
}

}  // namespace

std::string readArguments(std::span<const Spelling> options, const std::vector<std::string>& args,
                          const std::function<void(std::size_t option, const std::string& value)>& take) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::size_t index = 0;
    const Spelling* o = find(options, arg, index);
    if (!o) return "unknown option " + arg;
    std::string value;
    if (o->valueOptional) {
      if (i + 1 < args.size() && !args[i + 1].starts_with('-')) value = args[++i];
    } else if (!o->value.empty()) {
      // Unlike an optional value, a required one is taken even when it begins with '-', so an
      // option's name can be swallowed as a value.
      if (i + 1 >= args.size()) return "missing value after " + arg;
      value = args[++i];
    }
    try {
      // Only BadValue becomes an error text; other exceptions pass through. Values taken before
      // the bad argument stay stored.
      take(index, value);
    } catch (const BadValue& bad) {
      return bad.what();
    }
    if (o->endsParsing) break;
  }
  return "";
}

std::string formatUsage(const Program& program, std::span<const Spelling> options) {
  std::string out;
  appendSynopsis(out, program.name, options);
  appendParagraphs(out, program.about);
  appendOptionList(out, options);
  appendParagraphs(out, program.closing);
  return out;
}

std::string refusal(const Program& program, std::string_view problem) {
  std::string out(program.name);
  out.append(": ").append(problem).append(" (").append(program.name).append(" --help lists the options)");
  return out;
}

std::string readDay(std::string_view option, const std::string& text) {
  int y = 0, m = 0, d = 0;
  const std::string_view t(text);
  // The size is tested first, so the indexing and substr calls after it stay in range.
  const bool shaped = t.size() == 10 && t[4] == '-' && t[7] == '-' && readNumber(t.substr(0, 4), y) &&
                      readNumber(t.substr(5, 2), m) && readNumber(t.substr(8, 2), d);
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February has 29 days in the table, so the leap test decides that day alone: 2024-02-29 and
  // 2000-02-29 pass, 1900-02-29 is refused. The month's range is checked before it indexes the
  // table.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (!shaped || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
    throw BadValue(std::string(option) + " takes a day YYYY-MM-DD, not " + text);
  return text;
}

}  // namespace qmv::cli
