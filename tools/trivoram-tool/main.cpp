// trivoram-tool: writes, reads back, checks and judges question sets.
//
//   trivoram-tool pack SET.txt -o kN.kvq
//   trivoram-tool unpack kN.kvq
//   trivoram-tool check FILES...          (sources or packed .kvq files)
//   trivoram-tool judge [--stored] RESPONSE TEXT
//   trivoram-tool judge [--stored] --batch < lines of RESPONSE<TAB>TEXT
//   trivoram-tool probe [--words FILE | --no-words] FILES...
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "judging/judge.h"
#include "questions/questions.h"
#include "set_model.h"

using namespace settool;

namespace {

#define DEFAULT_WORDS "/usr/share/dict/american-english"

// Prints the command summary to standard error and returns 2, which each command passes on as its
// exit status when its arguments do not fit.
int usage() {
  std::fprintf(
      stderr,
      "usage:\n"
      "  trivoram-tool pack SET.txt -o kN.kvq   compile a set (refused on any check error)\n"
      "  trivoram-tool unpack kN.kvq            print a packed set as source text\n"
      "  trivoram-tool check FILES...           check sets (sources or .kvq) and print a table\n"
      "  trivoram-tool judge RESPONSE TEXT      print right or wrong; RESPONSE as in a set file\n"
      "  trivoram-tool judge --batch            judge RESPONSE<TAB>TEXT lines from standard "
      "input\n"
      "      --stored                           RESPONSE as the game stores it (a leading space\n"
      "                                         for strict, no \"=\")\n"
      "  trivoram-tool probe FILES...           list typings whose verdict deserves a look\n"
      "      --words FILE                       real words (one a line) for one-letter "
      "neighbours;\n"
      "                                         default " DEFAULT_WORDS
      " when present\n"
      "      --no-words                         no word list\n");
  return 2;
}

bool read_whole(const std::string& path, std::string& out) {
  // Binary mode keeps every byte, including carriage returns, exactly as stored; false is returned
  // only when the file cannot be opened, and out is then left untouched.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool ends_with(const std::string& s, const std::string& tail) {
  // The size test comes first so that the start position given to compare cannot wrap around when
  // tail is longer than s.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void print_diagnostics(const Diagnostics& diagnostics, std::FILE* to = stderr) {
  for (const Diagnostic& d : diagnostics) {
    // A line of 0 marks a diagnostic about the whole file, so the file:line form is used only for
    // positive line numbers.
    if (d.line > 0)
      std::fprintf(to, "%s:%d: %s: %s\n", d.file.c_str(), d.line, d.error ? "error" : "warning",
                   d.message.c_str());
    else
      std::fprintf(to, "%s: %s: %s\n", d.file.c_str(), d.error ? "error" : "warning",
                   d.message.c_str());
  }
}

int error_count(const Diagnostics& diagnostics) {
  // Only errors are counted; warnings never make a command fail.
  return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                        [](const Diagnostic& d) { return d.error; }));
}

// Reads a set from a source file or a packed file.
bool load_set(const std::string& path, QuestionSet& set, Diagnostics& diagnostics) {
  std::string data;
  if (!read_whole(path, data)) {
    diagnostics.push_back({path, 0, true, "cannot read the file"});
    return false;
  }
  // The choice of format rests on the extension alone; every other name is parsed as source text.
  if (ends_with(path, ".kvq")) {
    set = unpack_set(path, std::vector<uint8_t>(data.begin(), data.end()));
    // An oversized packed file is still decoded from all its bytes and true is returned; the size
    // error reaches callers only through diagnostics, where the error counts of pack and check
    // pick it up.
    if (data.size() > static_cast<size_t>(tv::QUESTION_SET_BYTES))
      diagnostics.push_back({path, 0, true,
                             "the file is " + std::to_string(data.size()) +
                                 " bytes; the game reads only the first 4000"});
    return true;
  }
  size_t before = diagnostics.size();
  set = parse_source(path, data, diagnostics);
  // Only the diagnostics added by this parse decide the result, so errors left by files loaded
  // earlier into the same list do not fail this one.
  return error_count(Diagnostics(diagnostics.begin() + before, diagnostics.end())) == 0;
}

int command_pack(int argc, char** argv) {
  std::string input;
  std::string output;
  // "-o" may stand anywhere and takes the next argument; the first other argument becomes the
  // input and any further one is a usage error. A final "-o" with nothing after it is read as the
  // input name when no input has been seen yet.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
      output = argv[++i];
    else if (input.empty())
      input = argv[i];
    else
      return usage();
  }
  if (input.empty() || output.empty()) return usage();
  Diagnostics diagnostics;
  QuestionSet set;
  // check_set runs only on a set that loaded without errors; a failed parse already left its own
  // errors.
  if (load_set(input, set, diagnostics)) check_set(set, diagnostics);
  print_diagnostics(Diagnostics(diagnostics.begin(), diagnostics.end()));
  // Warnings alone never block packing; any error from reading, parsing, checking or size does.
  if (error_count(diagnostics) > 0) {
    std::fprintf(stderr, "%s: not packed (%d errors)\n", input.c_str(), error_count(diagnostics));
    return 1;
  }
  std::vector<uint8_t> bytes = pack_set(set);
  // The bytes go to a ".part" file first and are renamed onto the output only after the write and
  // the close both succeed, so output never holds a half-written set.
  std::string temp = output + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0 ||
      std::rename(temp.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot write the file\n", output.c_str());
    return 1;
  }
  return 0;
}

int command_unpack(int argc, char** argv) {
  // No checks run here and the extension is not looked at; the file is decoded as a packed set
  // whatever it is called.
  if (argc != 1) return usage();
  std::string data;
  if (!read_whole(argv[0], data)) {
    std::fprintf(stderr, "%s: cannot read the file\n", argv[0]);
    return 1;
  }
  QuestionSet set = unpack_set(argv[0], std::vector<uint8_t>(data.begin(), data.end()));
  std::string base = argv[0];
  size_t slash = base.find_last_of('/');
  // Only the base name goes into the header line, so the printed text is the same whichever
  // directory the file was read from.
  if (slash != std::string::npos) base = base.substr(slash + 1);
  std::printf("# Unpacked from %s\n\n%s", base.c_str(), format_source(set).c_str());
  return 0;
}

// Bits a character costs in the code table, and the least any assignment of
// these characters to rows of 15 could cost for exactly this text.
void print_code_cost(const std::vector<QuestionSet>& sets) {
  std::map<char, long> count;
  long characters = 0;
  long codes = 0;
  for (const QuestionSet& set : sets)
    for (const std::string& s : set_strings(set))
      for (char c : s + tv::END_MARK) {
        // Each string is counted together with tv::END_MARK, so the terminators count toward both
        // the frequencies and the cost.
        ++count[c];
        ++characters;
        codes += code_cost(c);
      }
  // With no text at all both averages below would divide by zero.
  if (characters == 0) return;
  std::vector<long> frequencies;
  for (const auto& [c, n] : count) frequencies.push_back(n);
  // Sorting from most to least frequent sets up the cheapest assignment: the commonest characters
  // take the first row.
  std::sort(frequencies.rbegin(), frequencies.rend());
  long best = 0;
  // The character at sorted position i costs one unit for each row up to and including row i /
  // tv::CODE_ESCAPE. With rows of 15, positions 0 to 14 cost 1 unit and positions 15 to 29 cost 2
  // units.
  for (size_t i = 0; i < frequencies.size(); ++i)
    best += frequencies[i] * static_cast<long>(i / tv::CODE_ESCAPE + 1);
  double bits = 4.0 * codes / characters;
  double best_bits = 4.0 * best / characters;
  std::printf(
      "code table: %.3f bits per character over %ld characters; the best row assignment "
      "for exactly this text: %.3f (%.2f%% more)\n",
      bits, characters, best_bits, 100.0 * (bits - best_bits) / best_bits);
}

int command_check(int argc, char** argv) {
  if (argc == 0) return usage();
  Diagnostics diagnostics;
  std::vector<QuestionSet> sets;
  std::vector<SetReport> reports;
  // Each file named gets a table row even when it fails to load; its bytes then stay 0 and are
  // shown as "-".
  for (int i = 0; i < argc; ++i) {
    QuestionSet set;
    size_t before = diagnostics.size();
    bool parsed = load_set(argv[i], set, diagnostics);
    SetReport report;
    report.file = argv[i];
    if (parsed) {
      // check_set's report replaces the empty one and carries the file name itself; its counts are
      // then reset and recounted below, so that load and parse diagnostics are included too.
      report = check_set(set, diagnostics);
      sets.push_back(set);
    }
    report.errors = 0;
    report.warnings = 0;
    for (size_t k = before; k < diagnostics.size(); ++k)
      ++(diagnostics[k].error ? report.errors : report.warnings);
    reports.push_back(report);
  }
  size_t before = diagnostics.size();
  // Only sets that loaded take part, and every repeat is added as an error under the later file's
  // name.
  check_repeats(sets, diagnostics);
  for (size_t k = before; k < diagnostics.size(); ++k)
    for (SetReport& r : reports)
      if (r.file == diagnostics[k].file) ++r.errors;
  // Diagnostics go to standard output here, so they come out in order with the table that follows.
  print_diagnostics(diagnostics, stdout);

  // The minimum of 3 is the width of the "set" heading.
  size_t width = 3;
  for (const SetReport& r : reports) width = std::max(width, r.file.size());
  std::printf("%-*s  %15s  %-20s  %s\n", static_cast<int>(width), "set", "bytes of 4,000",
              "longest clue", "warnings");
  for (const SetReport& r : reports) {
    // A zero byte count means the set never reached check_set, so no size or clue figures exist
    // for it.
    std::string bytes = r.bytes ? std::to_string(r.bytes) : "-";
    std::string longest = r.bytes ? std::to_string(r.longest_clue) + " chars, " +
                                        std::to_string(r.longest_lines) + " lines"
                                  : "-";
    std::string notes = std::to_string(r.warnings);
    if (r.errors) notes += "  (" + std::to_string(r.errors) + " errors)";
    std::printf("%-*s  %15s  %-20s  %s\n", static_cast<int>(width), r.file.c_str(), bytes.c_str(),
                longest.c_str(), notes.c_str());
  }
  // The code-table figures cover only the sets that loaded.
  print_code_cost(sets);
  int errors = error_count(diagnostics);
  // Repeats between sets count here as well, so the exit status is 1 even when every row has no
  // errors of its own.
  if (errors > 0) {
    std::printf("%d errors\n", errors);
    return 1;
  }
  return 0;
}

// The response of a judge line: as written in a set file unless `stored`.
// Gives false (with the reason on standard error) when the source is refused.
bool response_for_judge(const std::string& written, bool stored, std::string& response) {
  if (stored) {
    // A stored response is taken as written, with no conversion and no length check.
    response = written;
    return true;
  }
  std::string problem;
  // A non-empty problem means stored_response refused the written form.
  response = stored_response(written, problem);
  // The game keeps 49 characters of a response: judging a longer one would
  // answer for a response no set can hold.
  if (problem.empty() && response.size() > tv::RESPONSE_BYTES - 1)
    problem = "the response is " + std::to_string(response.size()) + " characters stored; " +
              std::to_string(tv::RESPONSE_BYTES - 1) + " fit";
  if (problem.empty()) return true;
  std::fprintf(stderr, "%s\n", problem.c_str());
  return false;
}

int command_judge(int argc, char** argv) {
  // "--stored" is recognised only as the first argument.
  bool stored = argc > 0 && std::strcmp(argv[0], "--stored") == 0;
  if (stored) {
    --argc;
    ++argv;
  }
  // A single pair always exits 0 once the response is accepted; the verdict appears only on
  // standard output.
  if (argc == 2) {
    std::string response;
    if (!response_for_judge(argv[0], stored, response)) return 2;
    std::puts(judged_right(response, argv[1]) ? "right" : "wrong");
    return 0;
  }
  if (argc != 1 || std::strcmp(argv[0], "--batch") != 0) return usage();
  std::string input;
  char chunk[65536];
  // All of standard input is read before any line is judged.
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) input.append(chunk, n);
  // Each line is RESPONSE, a tab, TEXT.  The typed text is taken exactly as it
  // stands (nothing after the tab is an empty typed text); so is a stored
  // response, whose leading space makes it strict.
  std::string out;
  int status = 0;
  long number = 0;
  // A final newline adds no empty line, because from then equals the input size. For "A\tx\n", the
  // newline is at 3, from becomes 4, and the loop ends; an empty line in the middle has no tab and
  // is judged wrong.
  for (size_t from = 0; from < input.size();) {
    size_t end = input.find('\n', from);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(from, end - from);
    from = end + 1;
    ++number;
    // The first tab splits the line; any later tab stays part of the typed text.
    size_t tab = line.find('\t');
    std::string response;
    // A bad line still gets a "wrong" line, so output lines stay one-to-one with input lines.
    if (tab == std::string::npos) {
      std::fprintf(stderr, "line %ld: no tab between the response and the text; judged wrong\n",
                   number);
      status = 1;
      out += "wrong\n";
      continue;
    }
    if (!response_for_judge(line.substr(0, tab), stored, response)) {
      std::fprintf(stderr, "line %ld: the response is refused; judged wrong\n", number);
      status = 1;
      out += "wrong\n";
      continue;
    }
    out += judged_right(response, line.substr(tab + 1)) ? "right\n" : "wrong\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Status 1 marks lines that had no tab or had a refused response; wrong verdicts alone leave it
  // 0.
  return status;
}

// Upper-case words of letters only, from a word list with one word a line;
// names (capitalised) and possessives are left out.
bool read_words(const std::string& path, std::vector<std::string>& words) {
  std::string data;
  if (!read_whole(path, data)) return false;
  std::istringstream in(data);
  for (std::string line; std::getline(in, line);) {
    // Dropping a trailing carriage return lets lists with CRLF line endings be read.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // Only lines made wholly of a to z pass, which is how capitalised names, apostrophes and
    // accented words are left out.
    bool plain = std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (!plain) continue;
    // Subtracting 'a' and adding 'A' is enough because every character here is already known to be
    // a to z.
    for (char& c : line) c = static_cast<char>(c - 'a' + 'A');
    words.push_back(line);
  }
  return true;
}

int command_probe(int argc, char** argv) {
  std::string words_file = DEFAULT_WORDS;
  bool words_asked = false;
  std::vector<std::string> files;
  // Options may come anywhere among the files, and a later --words or --no-words overrides an
  // earlier one.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--words") == 0 && i + 1 < argc) {
      words_file = argv[++i];
      words_asked = true;
    } else if (std::strcmp(argv[i], "--no-words") == 0) {
      words_file.clear();
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) return usage();
  std::vector<std::string> words;
  // A default list that cannot be read only earns a note, but a list named with --words must be
  // readable.
  if (!words_file.empty() && !read_words(words_file, words)) {
    if (words_asked) {
      std::fprintf(stderr, "%s: cannot read the word list\n", words_file.c_str());
      return 1;
    }
    std::fprintf(stderr,
                 "note: no word list at %s (Debian package wamerican); real words one letter "
                 "away are not tried\n",
                 words_file.c_str());
  }
  Diagnostics diagnostics;
  std::vector<QuestionSet> sets;
  for (const std::string& file : files) {
    QuestionSet set;
    // Sets that fail to load are left out, but their errors stop the command before probing.
    if (load_set(file, set, diagnostics)) sets.push_back(set);
  }
  print_diagnostics(diagnostics);
  if (error_count(diagnostics) > 0) return 1;
  std::vector<ProbeFinding> findings = probe_sets(sets, words);
  // One line for the typings of one kind at one clue.
  int refused = 0;
  int lines = 0;
  std::set<std::string> clues_named;
  // Only consecutive findings with the same file, line, refusal and reason share a line. Three
  // refused typings at one clue for one reason print as refused "A", "B", "C" (reason) and add 3
  // to refused.
  for (size_t i = 0; i < findings.size();) {
    const ProbeFinding& f = findings[i];
    std::string typed;
    size_t k = i;
    for (; k < findings.size() && findings[k].file == f.file && findings[k].line == f.line &&
           findings[k].refused == f.refused && findings[k].why == f.why;
         ++k)
      typed += (k > i ? ", \"" : "\"") + findings[k].typed + "\"";
    std::printf("%s:%d: %s %s (%s)\n", f.file.c_str(), f.line, f.refused ? "refused" : "accepted",
                typed.c_str(), f.why.c_str());
    // refused counts typings, not printed lines.
    if (f.refused) refused += static_cast<int>(k - i);
    // A clue with findings of several kinds is counted once among the clues listed.
    clues_named.insert(f.file + ":" + std::to_string(f.line));
    ++lines;
    i = k;
  }
  // Every set adds ROUNDS times CATEGORIES times ROWS board clues, plus one final clue.
  int clues = static_cast<int>(sets.size()) * (ROUNDS * CATEGORIES * ROWS + 1);
  std::printf(
      "%d clues, %zu of them listed, in %d lines: %d right typings refused, %d wrong typings "
      "accepted\n",
      clues, clues_named.size(), lines, refused, static_cast<int>(findings.size()) - refused);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  // Skipping the program name and the command leaves each command only its own arguments.
  if (command == "pack") return command_pack(argc - 2, argv + 2);
  if (command == "unpack") return command_unpack(argc - 2, argv + 2);
  if (command == "check") return command_check(argc - 2, argv + 2);
  if (command == "judge") return command_judge(argc - 2, argv + 2);
  if (command == "probe") return command_probe(argc - 2, argv + 2);
  return usage();
}
