/*
 * Turns a regular expression into a tree of nodes by recursive descent: alternation calls
 * concatenation, which calls quantified atoms, and a group calls alternation again. All methods
 * share one cursor into the pattern and append to one tree, where nodes refer to their children by
 * index. A failure travels up as -1, or as false from the helpers, and ends the whole parse, so
 * nothing is undone on the way. Groups are counted before parsing starts because the meaning of \1
 * depends on how many there are.
 */
#include "web/regex/regex_parser.h"

#include <algorithm>

namespace varnock::regex {
namespace {

// Parentheses nest at most this deep; parsing and compiling recurse once per level.
constexpr int kMaxNesting = 200;
// Written counts saturate at this value instead of wrapping round.
constexpr std::uint32_t kMaxCount = 0x7FFFFFFFu;

// Gives 0 to 15, or -1 for a character that is no hex digit; callers test for the -1 before using
// the value.
int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool isOctal(char16_t c) { return c >= u'0' && c <= u'7'; }

// Counts the capturing groups of the whole pattern, so that \N can tell a back-reference from
// an octal escape before the groups after it are parsed.
int countGroups(std::u16string_view p) {
  int count = 0;
  bool inClass = false;
  for (size_t i = 0; i < p.size(); ++i) {
    const char16_t c = p[i];
    if (c == u'\\') {
      // Skips the escaped character, so \( is not counted and \] does not close a class.
      ++i;
    } else if (inClass) {
      // A ] right after the opening bracket closes the class, as it does in parseClass(). The two
      // must agree, or parentheses would be counted differently from how they are parsed.
      if (c == u']') inClass = false;
    } else if (c == u'[') {
      inClass = true;
    } else if (c == u'(' && (i + 1 >= p.size() || p[i + 1] != u'?')) {
      ++count;
    }
  }
  return count;
}

// Holds the state of one parse and is meant for a single run(). The pattern is only viewed, so its
// characters must outlive the parser.
class Parser {
 public:
  Parser(std::u16string_view p, bool ignoreCase, Tree& tree)
      : p_(p), ignoreCase_(ignoreCase), tree_(tree), totalGroups_(countGroups(p)) {}

  bool run() {
    const int root = parseAlternation();
    if (root < 0 || i_ != p_.size()) return false;  // a stray ')' stops the top level early
    tree_.root = root;
    tree_.groupCount = groupsSoFar_;
    // Back-references were accepted against the count made up front, so that count has to equal
    // the number of groups really parsed.
    return groupsSoFar_ == totalGroups_;
  }

 private:
  // Returns an index because push_back may move the nodes, which would leave a kept reference
  // dangling. Parents are added after their children, so a child's index is lower than its
  // parent's.
  int add(NodeKind kind) {
    tree_.nodes.push_back(Node{});
    tree_.nodes.back().kind = kind;
    return static_cast<int>(tree_.nodes.size() - 1);
  }
  int addChar(char16_t c) {
    const int n = add(NodeKind::Char);
    tree_.nodes[n].ch = c;
    return n;
  }
  int addClass(CharClass cls) {
    // Must follow the last member added: finish() gets the case setting once the set is complete.
    cls.finish(ignoreCase_);
    tree_.classes.push_back(std::move(cls));
    const int n = add(NodeKind::Class);
    tree_.nodes[n].value = static_cast<int>(tree_.classes.size() - 1);
    return n;
  }
  bool atEnd() const { return i_ >= p_.size(); }
  // Gives 0 past the end. A pattern may itself contain a zero unit, so the end is tested with
  // atEnd().
  char16_t peek(size_t ahead = 0) const { return i_ + ahead < p_.size() ? p_[i_ + ahead] : 0; }

  // A single alternative is returned as it is, so an Alternate node has at least two children. An
  // empty side is allowed: a| yields the character and an Empty node.
  int parseAlternation() {
    std::vector<int> alternatives;
    alternatives.push_back(parseConcat());
    if (alternatives.back() < 0) return -1;
    while (!atEnd() && peek() == u'|') {
      ++i_;
      alternatives.push_back(parseConcat());
      if (alternatives.back() < 0) return -1;
    }
    if (alternatives.size() == 1) return alternatives[0];
    const int n = add(NodeKind::Alternate);
    tree_.nodes[n].kids = std::move(alternatives);
    return n;
  }

  int parseConcat() {
    std::vector<int> items;
    // Stops at | or ) without consuming it; the caller decides whether it belongs there. This also
    // means parseAtom() is not called at the end of the pattern.
    while (!atEnd() && peek() != u'|' && peek() != u')') {
      const int item = parseQuantified();
      if (item < 0) return -1;
      items.push_back(item);
    }
    if (items.empty()) return add(NodeKind::Empty);
    if (items.size() == 1) return items[0];
    const int n = add(NodeKind::Concat);
    tree_.nodes[n].kids = std::move(items);
    return n;
  }

  // Reads {n}, {n,} or {n,m} at position at. False when the text there is not a quantifier
  // (then the brace is an ordinary character).
  bool readBraces(size_t at, std::uint32_t& min, std::uint32_t& max, size_t& end) const {
    size_t j = at + 1;
    auto number = [&](std::uint32_t& value) {
      const size_t start = j;
      std::uint64_t v = 0;
      while (j < p_.size() && isDigitChar(p_[j])) {
        // The clamp on each digit keeps v small enough that the next multiplication cannot
        // overflow 64 bits, however many digits follow.
        v = std::min<std::uint64_t>(v * 10 + (p_[j] - u'0'), kMaxCount);
        ++j;
      }
      value = static_cast<std::uint32_t>(v);
      return j > start;
    };
    // A minimum is required, so {,5} is not a quantifier and its brace is taken literally.
    if (!number(min)) return false;
    max = min;
    if (j < p_.size() && p_[j] == u',') {
      ++j;
      // {3} leaves max equal to min, {3,5} reads 5, and {3,} has no second number and becomes
      // unbounded.
      if (!number(max)) max = kUnbounded;
    }
    if (j >= p_.size() || p_[j] != u'}') return false;
    end = j + 1;
    return true;
  }

  // Looks without moving the cursor. A brace counts only when a complete quantifier follows, so in
  // a{x the brace is the next atom.
  bool quantifierAhead() const {
    if (atEnd()) return false;
    const char16_t c = peek();
    if (c == u'*' || c == u'+' || c == u'?') return true;
    std::uint32_t a, b;
    size_t e;
    return c == u'{' && readBraces(i_, a, b, e);
  }

  int parseQuantified() {
    // Remembered before the atom is parsed, to tell afterwards which groups lie inside it.
    const int groupsBefore = groupsSoFar_;
    const int atom = parseAtom();
    if (atom < 0) return -1;
    if (!quantifierAhead()) return atom;
    const NodeKind kind = tree_.nodes[atom].kind;
    if (kind == NodeKind::LineStart || kind == NodeKind::LineEnd ||
        kind == NodeKind::WordBoundary || kind == NodeKind::NotWordBoundary) {
      return -1;  // an assertion cannot be repeated
    }
    std::uint32_t min = 0, max = kUnbounded;
    const char16_t c = peek();
    if (c == u'*') {
      ++i_;
    } else if (c == u'+') {
      min = 1;
      ++i_;
    } else if (c == u'?') {
      max = 1;
      ++i_;
    } else {
      size_t end = 0;
      readBraces(i_, min, max, end);
      // A reversed range such as {3,2} is a syntax error.
      if (max < min) return -1;
      i_ = end;
    }
    bool greedy = true;
    if (!atEnd() && peek() == u'?') {
      greedy = false;
      ++i_;
    }
    if (quantifierAhead()) return -1;  // a quantifier cannot follow a quantifier
    const int n = add(NodeKind::Repeat);
    // The reference holds only because no node is added before the return.
    Node& node = tree_.nodes[n];
    node.min = min;
    node.max = max;
    node.greedy = greedy;
    node.kids = {atom};
    // In (a)(b(c))* the repeated atom owns groups 2 to 3. When it has none, firstGroup is one more
    // than lastGroup, which marks an empty range.
    node.firstGroup = groupsBefore + 1;
    node.lastGroup = groupsSoFar_;
    return n;
  }

  int parseAtom() {
    const char16_t c = peek();
    switch (c) {
      case u'(':
        return parseGroup();
      case u'[':
        return parseClass();
      case u'.':
        ++i_;
        return add(NodeKind::Any);
      case u'^':
        ++i_;
        return add(NodeKind::LineStart);
      case u'$':
        ++i_;
        return add(NodeKind::LineEnd);
      case u'\\':
        return parseEscape();
      case u'*':
      case u'+':
      case u'?':
        return -1;  // nothing to repeat
      case u'{': {
        std::uint32_t a, b;
        size_t e;
        if (readBraces(i_, a, b, e)) return -1;  // a quantifier with nothing to repeat
        ++i_;
        return addChar(c);
      }
      // A ] or } outside its construct lands here too and is an ordinary character.
      default:
        ++i_;
        return addChar(c);
    }
  }

  int parseGroup() {
    ++i_;  // (
    // Bounds the recursion. The early returns leave depth_ raised, which does no harm because they
    // end the parse.
    if (++depth_ > kMaxNesting) return -1;
    NodeKind kind = NodeKind::Group;
    bool negative = false;
    int capture = 0;
    if (peek() == u'?') {
      const char16_t k = peek(1);
      if (k == u':') {
        capture = 0;
      } else if (k == u'=' || k == u'!') {
        kind = NodeKind::LookAhead;
        negative = (k == u'!');
      } else {
        return -1;
      }
      i_ += 2;
    } else {
      // The number is taken before the body is parsed, so groups count by their opening
      // parenthesis: in ((a)b) the outer one is 1 and the inner 2. Look-aheads and (?: groups keep
      // 0.
      capture = ++groupsSoFar_;
    }
    const int body = parseAlternation();
    // The body stops at ) or at the end of the pattern; the end here means the group was left
    // open.
    if (body < 0 || atEnd() || peek() != u')') return -1;
    ++i_;
    --depth_;
    const int n = add(kind);
    tree_.nodes[n].value = capture;
    tree_.nodes[n].negative = negative;
    tree_.nodes[n].kids = {body};
    return n;
  }

  // The escapes shared by atoms and classes that stand for one character; false when the
  // escape is something else. i_ is just after the backslash and the letter c.
  bool characterEscape(char16_t c, char16_t& out) {
    switch (c) {
      case u'n':
        out = u'\n';
        return true;
      case u'r':
        out = u'\r';
        return true;
      case u't':
        out = u'\t';
        return true;
      case u'f':
        out = u'\f';
        return true;
      case u'v':
        out = u'\v';
        return true;
      case u'x':
        // Without two hex digits the escape is a plain x and the cursor stays put, so \x4g reads
        // as x, 4, g. With them, \x41 gives 4 * 16 + 1 = 65, the letter A.
        if (i_ + 2 <= p_.size() && hexValue(p_[i_]) >= 0 && hexValue(p_[i_ + 1]) >= 0) {
          out = static_cast<char16_t>(hexValue(p_[i_]) * 16 + hexValue(p_[i_ + 1]));
          i_ += 2;
        } else {
          out = u'x';
        }
        return true;
      case u'u':
        if (i_ + 4 <= p_.size() && hexValue(p_[i_]) >= 0 && hexValue(p_[i_ + 1]) >= 0 &&
            hexValue(p_[i_ + 2]) >= 0 && hexValue(p_[i_ + 3]) >= 0) {
          out = static_cast<char16_t>((hexValue(p_[i_]) << 12) | (hexValue(p_[i_ + 1]) << 8) |
                                      (hexValue(p_[i_ + 2]) << 4) | hexValue(p_[i_ + 3]));
          i_ += 4;
        } else {
          out = u'u';
        }
        return true;
      case u'c': {
        const char16_t x = peek();
        if ((x >= u'a' && x <= u'z') || (x >= u'A' && x <= u'Z')) {
          // Upper and lower case give the same control character: J is 74 and j is 106, and both
          // leave 10, the line feed.
          out = static_cast<char16_t>(x % 32);
          ++i_;
        } else {
          out = u'c';  // not a control letter: a plain c
        }
        return true;
      }
      default:
        return false;
    }
  }

  // Octal escape whose first digit c has been read: up to three digits, at most \377.
  char16_t octalEscape(char16_t c) {
    unsigned value = c - u'0';
    // A first digit above 3 takes just one more, which keeps the value within 255. \377 is 255,
    // while \400 is \40, the value 32, followed by the character 0.
    const int more = (c <= u'3') ? 2 : 1;
    for (int k = 0; k < more && !atEnd() && isOctal(peek()); ++k)
      value = value * 8 + (p_[i_++] - u'0');
    return static_cast<char16_t>(value);
  }

  int parseEscape() {
    ++i_;  // backslash
    if (atEnd()) return -1;
    // Steps past the letter at once, since characterEscape() and octalEscape() expect the cursor
    // behind it.
    const char16_t c = p_[i_++];
    switch (c) {
      case u'b':
        return add(NodeKind::WordBoundary);
      case u'B':
        return add(NodeKind::NotWordBoundary);
      case u'd':
      case u'D': {
        CharClass cls;
        cls.addDigits(c == u'D');
        return addClass(std::move(cls));
      }
      case u'w':
      case u'W': {
        CharClass cls;
        cls.addWordChars(c == u'W');
        return addClass(std::move(cls));
      }
      case u's':
      case u'S': {
        CharClass cls;
        cls.addSpaces(c == u'S');
        return addClass(std::move(cls));
      }
      default:
        break;
    }
    char16_t ch = 0;
    if (characterEscape(c, ch)) return addChar(ch);
    if (c >= u'1' && c <= u'9') {
      // \nm is a back-reference to nm when there are that many groups, else \n followed by m
      // when there are n; otherwise an octal escape (or the digit itself for 8 and 9).
      const int one = c - u'0';
      // With 12 groups \12 refers to group 12, with 1 to 11 it is \1 followed by the character 2,
      // and with none it is octal 12, the line feed. The count covers the whole pattern, so a
      // reference may precede its group.
      if (!atEnd() && isDigitChar(peek())) {
        const int two = one * 10 + (peek() - u'0');
        if (two <= totalGroups_) {
          ++i_;
          return backReference(two);
        }
      }
      if (one <= totalGroups_) return backReference(one);
      if (isOctal(c)) return addChar(octalEscape(c));
      return addChar(c);
    }
    if (c == u'0') return addChar(octalEscape(c));
    return addChar(c);  // any other escaped character stands for itself
  }

  int backReference(int group) {
    const int n = add(NodeKind::BackReference);
    tree_.nodes[n].value = group;
    return n;
  }

  // One item of a class: a character (returns true, ch set) or a set such as \d (returns true,
  // isSet, added to cls directly). False on a syntax error.
  bool classItem(CharClass& cls, char16_t& ch, bool& isSet) {
    // For a set the members are already in cls and ch is left alone, so the caller must test isSet
    // before using ch.
    isSet = false;
    if (atEnd()) return false;
    const char16_t c = p_[i_++];
    if (c != u'\\') {
      ch = c;
      return true;
    }
    if (atEnd()) return false;
    const char16_t e = p_[i_++];
    switch (e) {
      case u'd':
      case u'D':
        cls.addDigits(e == u'D');
        isSet = true;
        return true;
      case u'w':
      case u'W':
        cls.addWordChars(e == u'W');
        isSet = true;
        return true;
      case u's':
      case u'S':
        cls.addSpaces(e == u'S');
        isSet = true;
        return true;
      case u'b':
        // Inside a class \b is the backspace character, not a word boundary.
        ch = 0x08;
        return true;
      default:
        break;
    }
    if (characterEscape(e, ch)) return true;
    // Classes have no back-references, so \1 is octal whatever the group count, and \8 is just 8.
    ch = isOctal(e) ? octalEscape(e) : e;
    return true;
  }

  int parseClass() {
    ++i_;  // [
    CharClass cls;
    if (peek() == u'^' && !atEnd()) {
      cls.setNegated(true);
      ++i_;
    }
    for (;;) {
      if (atEnd()) return -1;  // unterminated
      // Tested before any item is read, so [] is an empty class and not one that starts with a
      // bracket.
      if (peek() == u']') {
        ++i_;
        break;
      }
      char16_t from = 0;
      bool fromSet = false;
      if (!classItem(cls, from, fromSet)) return -1;
      // A dash makes a range only with something other than ] after it. In [a-] it is left for the
      // next turn, which adds it as a plain member.
      if (peek() == u'-' && i_ + 1 < p_.size() && p_[i_ + 1] != u']') {
        ++i_;  // -
        char16_t to = 0;
        bool toSet = false;
        if (!classItem(cls, to, toSet)) return -1;
        if (fromSet || toSet) {
          // A set at either end makes the dash an ordinary member.
          if (!fromSet) cls.addChar(from);
          if (!toSet) cls.addChar(to);
          cls.addChar(u'-');
        } else {
          // Ends are compared by code unit, so [z-a] is an error while [a-a] is a range of one.
          if (to < from) return -1;
          cls.addRange(from, to);
        }
      } else if (!fromSet) {
        cls.addChar(from);
      }
    }
    return addClass(std::move(cls));
  }

  std::u16string_view p_;
  size_t i_ = 0;
  bool ignoreCase_;
  Tree& tree_;
  // The count made before parsing. It settles what \N means, while groupsSoFar_ numbers the groups
  // as they open.
  int totalGroups_;
  int groupsSoFar_ = 0;
  int depth_ = 0;
};

}  // namespace

bool parsePattern(std::u16string_view pattern, bool ignoreCase, Tree& tree) {
  // The parser only appends, so nodes left from an earlier pattern would shift the new indexes.
  tree = Tree{};
  Parser parser(pattern, ignoreCase, tree);
  if (parser.run()) return true;
  // Clears what was built before the error, so a failed call leaves an empty tree and not half a
  // pattern.
  tree = Tree{};
  return false;
}

}  // namespace varnock::regex
