// Typing a set's clues as players would: plausible misspellings of the right
// response that the judge refuses, and near but wrong responses (a number's
// neighbours, other answers of the same family, real words one letter away)
// that it accepts.  The list is for a reviewer's eye: many entries are fine.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_set>

#include "set_model.h"

namespace settool {

namespace {

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_vowel(char c) { return c != 0 && std::strchr("AEIOU", c) != nullptr; }
bool is_consonant(char c) { return is_letter(c) && !is_vowel(c); }

// Letters and digits only: two typings that differ in nothing else are the
// same answer.
std::string bare(const std::string& text) {
  std::string out;
  for (char c : text)
    if (is_letter(c) || is_digit(c)) out += c;
  return out;
}

struct Entry {
  const QuestionSet* set;
  const SetClue* clue;
  std::vector<std::string> forms;  // typed forms of every alternative and essential part
  std::string shown;               // the first alternative
  std::string shown_essential;     // its essential part, when it has one
  std::set<std::string> own;       // bare forms
};

Entry make_entry(const QuestionSet& set, const SetClue& clue) {
  Entry e{&set, &clue, {}, {}, {}, {}};
  const std::string& r = clue.response;
  bool strict = !r.empty() && r[0] == ' ' && r.find('+') == std::string::npos;
  std::string body = strict ? r.substr(1) : r;
  bool first = true;
  for (size_t from = 0;;) {
    size_t at = body.find('~', from);
    std::string alternative =
        body.substr(from, at == std::string::npos ? std::string::npos : at - from);
    std::string whole = typed_form(alternative);
    e.forms.push_back(whole);
    size_t plus = alternative.find('+');
    std::string essential;
    if (plus != std::string::npos && plus > 0) {
      essential = typed_form(alternative.substr(plus + 1));
      e.forms.push_back(essential);
    }
    if (first) {
      e.shown = whole;
      e.shown_essential = essential;
      first = false;
    }
    if (at == std::string::npos) break;
    from = at + 1;
  }
  for (const std::string& f : e.forms) e.own.insert(bare(f));
  return e;
}

using Variants = std::vector<std::pair<std::string, std::string>>;  // word, kind

// Misspellings of one word that people make: a vowel for another where the
// sound is unclear, a vowel pair cut short, ER/AR/OR, IE/EI, PH/F, C/K/S, a
// silent letter left out, a final T/D, a doubled or undoubled letter.
Variants word_misspellings(const std::string& w) {
  Variants out;
  auto add = [&](const std::string& v, const char* kind) {
    if (v != w && !v.empty()) out.push_back({v, kind});
  };
  size_t n = w.size();
  size_t first_vowel = w.find_first_of("AEIOUY");
  // The vowels people write for an unstressed one they cannot hear clearly.
  static const std::map<char, const char*> schwa = {
      {'A', "EO"}, {'E', "A"}, {'I', "E"}, {'O', "A"}, {'U', "E"}};
  for (size_t i = 1; i + 1 < n && n >= 5; ++i) {
    if (!is_vowel(w[i]) || i == first_vowel) continue;
    if (!is_consonant(w[i - 1]) || !is_consonant(w[i + 1])) continue;
    for (const char* r = schwa.at(w[i]); *r; ++r) {
      std::string v = w;
      v[i] = *r;
      add(v, "a vowel for another");
    }
  }
  for (size_t i = 1; i + 1 < n; ++i)
    if (is_vowel(w[i]) && is_vowel(w[i + 1]) && w[i] != w[i + 1]) {
      add(w.substr(0, i) + w.substr(i + 1), "a vowel left out");
      add(w.substr(0, i + 1) + w.substr(i + 2), "a vowel left out");
    }
  for (size_t i = 1; i + 1 < n; ++i) {
    if (w[i + 1] != 'R' || !std::strchr("EAO", w[i]) || !is_consonant(w[i - 1])) continue;
    if (i == first_vowel) continue;  // a stressed first syllable is rarely misheard
    if (i + 2 < n && !is_consonant(w[i + 2])) continue;
    for (char r : std::string("EAO"))
      if (r != w[i]) {
        std::string v = w;
        v[i] = r;
        add(v, "ER/AR/OR");
      }
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    std::string pair = w.substr(i, 2);
    if (pair == "IE" || pair == "EI")
      add(w.substr(0, i) + pair[1] + pair[0] + w.substr(i + 2), "IE/EI");
    if (pair == "PH") add(w.substr(0, i) + "F" + w.substr(i + 2), "PH/F");
  }
  for (size_t i = 0; i < n; ++i) {
    char next = i + 1 < n ? w[i + 1] : 0;
    char before = i > 0 ? w[i - 1] : 0;
    auto with = [&](const std::string& r) { return w.substr(0, i) + r + w.substr(i + 1); };
    bool soft = next && std::strchr("EIY", next);
    if (w[i] == 'F' && i > 0 && next != 'F' && before != 'F') add(with("PH"), "PH/F");
    bool inside = i > 0 && next;
    if (w[i] == 'C' && inside && next != 'K') add(with("K"), "C/K/S");
    if (w[i] == 'K' && inside && before != 'C') add(with("C"), "C/K/S");
    if (w[i] == 'C' && soft) add(with("S"), "C/K/S");
    if (w[i] == 'S' && soft && before != 'S') add(with("C"), "C/K/S");
  }
  static const char* const initial[] = {"KN", "GN", "WR", "PS", "PN"};
  for (const char* p : initial)
    if (w.compare(0, 2, p) == 0) add(w.substr(1), "a silent letter left out");
  static const char* const final[] = {"MB", "MN", "GN"};
  for (const char* p : final)
    if (n > 2 && w.compare(n - 2, 2, p) == 0)
      add(w.substr(0, n - 2) + (p[0] == 'G' ? "N" : "M"), "a silent letter left out");
  // The silent letter of each pair: D of DG, B of BT, H of WH and RH.
  static const struct {
    const char* pair;
    int silent;
  } inside[] = {{"DG", 0}, {"BT", 0}, {"WH", 1}, {"RH", 1}};
  for (size_t i = 1; i + 1 < n; ++i) {
    for (const auto& p : inside)
      if (w.compare(i, 2, p.pair) == 0)
        add(w.substr(0, i + p.silent) + w.substr(i + p.silent + 1), "a silent letter left out");
    if (w[i] == 'S' && w[i + 1] == 'C' && i + 2 < n && std::strchr("EIY", w[i + 2]))
      add(w.substr(0, i + 1) + w.substr(i + 2), "a silent letter left out");
  }
  if (n > 3 && (w[n - 1] == 'T' || w[n - 1] == 'D') && is_vowel(w[n - 2]))
    add(w.substr(0, n - 1) + (w[n - 1] == 'T' ? "D" : "T"), "a final T/D");
  for (size_t i = 0; i + 1 < n; ++i)
    if (w[i] == w[i + 1] && is_letter(w[i])) add(w.substr(0, i) + w.substr(i + 1), "undoubled");
  for (size_t i = 1; i + 1 < n; ++i)
    if (is_consonant(w[i]) && is_vowel(w[i - 1]) && is_vowel(w[i + 1]))
      add(w.substr(0, i + 1) + w.substr(i), "doubled");
  return out;
}

// Each word of `text` (4 letters or more) replaced by each of its variants.
Variants text_variants(const std::string& text, Variants (*of_word)(const std::string&)) {
  Variants out;
  for (size_t i = 0; i < text.size();) {
    if (!is_letter(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && is_letter(text[end])) ++end;
    std::string word = text.substr(i, end - i);
    if (word.size() >= 4)
      for (const auto& [v, kind] : of_word(word))
        out.push_back(
            {text.substr(0, i) + v + text.substr(end), std::string(kind) + " in " + word});
    i = end;
  }
  return out;
}

// ---------------------------------------------------------------- numbers

const char* const ONES[] = {"ZERO",    "ONE",     "TWO",       "THREE",    "FOUR",
                            "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                            "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                            "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* const TENS[] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                            "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// A number below 1,000 in words, with a hyphen inside the tens ("TWENTY-EIGHT").
std::string number_words(int n) {
  if (n < 20) return ONES[n];
  if (n < 100) return std::string(TENS[n / 10]) + (n % 10 ? std::string("-") + ONES[n % 10] : "");
  std::string out = std::string(ONES[n / 100]) + " HUNDRED";
  if (n % 100) out += " AND " + number_words(n % 100);
  return out;
}

// The value of a form that is a number in digits or in words, or -1.
int number_value(const std::string& form) {
  if (!form.empty() && form.size() <= 6 &&
      std::all_of(form.begin(), form.end(), [](char c) { return is_digit(c); }))
    return std::stoi(form);
  static std::map<std::string, int> by_words;
  if (by_words.empty())
    for (int n = 0; n < 1000; ++n) by_words[bare(number_words(n))] = n;
  auto it = by_words.find(bare(form));
  return it == by_words.end() ? -1 : it->second;
}

// Typings of numbers near the right one: a digit added, removed or changed,
// and its neighbours in words.
Variants number_neighbours(const std::string& form) {
  Variants out;
  bool digits = std::all_of(form.begin(), form.end(), [](char c) { return is_digit(c); });
  if (digits && !form.empty()) {
    for (size_t i = 0; i <= form.size(); ++i)
      for (char d = '0'; d <= '9'; ++d)
        out.push_back({form.substr(0, i) + d + form.substr(i), "a digit added to " + form});
    if (form.size() > 1)
      for (size_t i = 0; i < form.size(); ++i)
        out.push_back({form.substr(0, i) + form.substr(i + 1), "a digit left out of " + form});
    for (size_t i = 0; i < form.size(); ++i)
      for (char d = '0'; d <= '9'; ++d)
        if (d != form[i]) {
          std::string v = form;
          v[i] = d;
          out.push_back({v, "a digit changed in " + form});
        }
  }
  int n = number_value(form);
  if (n >= 0 && n < 1000) {
    for (int m : {n - 1, n + 1, n + 10, n - 10, n * 10})
      if (m >= 0 && m < 1000 && m != n) {
        std::string words = number_words(m);
        out.push_back({words, "the number next to " + form});
        std::string spaced = words;
        std::replace(spaced.begin(), spaced.end(), '-', ' ');
        if (spaced != words) out.push_back({spaced, "the number next to " + form});
      }
  }
  out.erase(std::remove_if(out.begin(), out.end(),
                           [](const auto& v) { return v.first.size() > 1 && v.first[0] == '0'; }),
            out.end());
  return out;
}

// ---------------------------------------------------------------- families

bool is_minor_word(const std::string& w) {
  static const std::set<std::string> minor = {"THE", "AND", "FOR", "FROM", "WITH", "OF",
                                              "DE",  "LA",  "LE",  "VON",  "VAN",  "DER"};
  return w.size() < 3 || minor.count(w) > 0;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text + " ") {
    if (is_letter(c) || is_digit(c)) {
      w += c;
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  return words;
}

}  // namespace

std::vector<ProbeFinding> probe_sets(const std::vector<QuestionSet>& sets,
                                     const std::vector<std::string>& words) {
  std::vector<Entry> entries;
  for (const QuestionSet& set : sets) {
    for (int r = 0; r < ROUNDS; ++r)
      for (int c = 0; c < CATEGORIES; ++c)
        for (int row = 0; row < ROWS; ++row)
          if (!set.rounds[r][c].clues[row].response.empty())
            entries.push_back(make_entry(set, set.rounds[r][c].clues[row]));
    if (!set.final_round.clues[0].response.empty())
      entries.push_back(make_entry(set, set.final_round.clues[0]));
  }
  // Which answers share a word: their families.
  std::map<std::string, std::set<size_t>> by_word;
  for (size_t i = 0; i < entries.size(); ++i)
    for (const std::string& f : entries[i].forms)
      for (const std::string& w : words_of(f))
        if (!is_minor_word(w)) by_word[w].insert(i);
  std::unordered_set<std::string> dictionary(words.begin(), words.end());

  std::vector<ProbeFinding> findings;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const std::string& stored = e.clue->response;
    std::set<std::string> tried;
    auto report = [&](const std::string& typed, const std::string& why, bool refused) {
      findings.push_back({e.set->file, e.clue->line, refused, typed, why});
    };
    // Right answers, misspelt.
    for (const std::string& base : {e.shown, e.shown_essential}) {
      if (base.empty()) continue;
      for (const auto& [typed, why] : text_variants(base, word_misspellings)) {
        if (!tried.insert(typed).second) continue;
        if (!judged_right(stored, typed)) report(typed, why, true);
      }
    }
    auto wrong_if_accepted = [&](const std::string& typed, const std::string& why) {
      if (typed.empty() || e.own.count(bare(typed)) || !tried.insert(typed).second) return;
      if (judged_right(stored, typed)) report(typed, why, false);
    };
    // Numbers near the right one.
    for (const std::string& f : e.forms)
      for (const auto& [typed, why] : number_neighbours(f)) wrong_if_accepted(typed, why);
    // Other answers of the same set and of the same family, unless either
    // shown answer is a form of the other (the same answer asked twice).
    std::set<size_t> others;
    for (size_t k = 0; k < entries.size(); ++k)
      if (entries[k].set == e.set) others.insert(k);
    for (const std::string& f : e.forms)
      for (const std::string& w : words_of(f))
        if (!is_minor_word(w))
          for (size_t k : by_word[w]) others.insert(k);
    others.erase(i);
    for (size_t k : others) {
      const Entry& o = entries[k];
      if (o.own.count(bare(e.shown)) || e.own.count(bare(o.shown))) continue;
      for (const std::string& f : o.forms)
        wrong_if_accepted(f, "the answer of " + o.set->file + ":" + std::to_string(o.clue->line));
    }
    // Real words one letter away from a right form of one word.  (In a longer
    // form the other words still carry the answer, and a word that only runs
    // on, as EASTERN does from EASTER, is the judge's known leniency.)
    if (!dictionary.empty())
      for (const std::string& w : e.forms) {
        if (w.size() < 3 || !std::all_of(w.begin(), w.end(), is_letter)) continue;
        std::set<std::string> near;
        for (size_t p = 0; p <= w.size(); ++p)
          for (char c = 'A'; c <= 'Z'; ++c) {
            near.insert(w.substr(0, p) + c + w.substr(p));
            if (p < w.size()) {
              std::string v = w;
              v[p] = c;
              near.insert(v);
            }
          }
        for (size_t p = 0; p < w.size(); ++p) near.insert(w.substr(0, p) + w.substr(p + 1));
        for (const std::string& v : near) {
          if (v.compare(0, w.size(), w) == 0 || !dictionary.count(v)) continue;
          wrong_if_accepted(v, "a real word one letter from " + w);
        }
      }
  }
  return findings;
}

}  // namespace settool
