// The dialect as a table: pattern, flags (i ignore case, m multi-line, g global), subject and
// the rendered result (see regex_render.h). The same table is run through JavaScript's RegExp
// natively and through the VBScript.RegExp object under wine; each case says which of those
// references shares the behaviour it shows.
#pragma once

namespace varnock::regex::testing {

enum Reference : unsigned {
  kNone = 0,
  kNode = 1,      // JavaScript's RegExp agrees
  kVbscript = 2,  // wine's VBScript.RegExp agrees
  kBoth = 3,
};

struct RegexCase {
  const char16_t* pattern;
  const char* flags;
  const char16_t* subject;
  const char* expected;
  unsigned references = kBoth;
};

// Where a case leaves a reference out, the reason is the reference's own difference: JavaScript's
// "." also refuses CR, its \12 with one group is an octal escape and its \c1 is a backslash;
// wine's object never advances past an empty global match, folds case for ASCII letters only,
// refuses CR with ".", returns look-ahead captures wrongly, reads \12 with one group as an
// octal escape, and finds nothing for \c1, \u12 and \8 (a plain c, u and 8 here).
inline const RegexCase kDialectCases[] = {
    // Literals, alternation, global and non-global.
    {u"abc", "g", u"xabcabc", "1:abc 4:abc"},
    {u"abc", "", u"xabcabc", "1:abc"},
    {u"a|bc|d", "g", u"dbca", "0:d 1:bc 3:a"},
    {u"\\n|.", "g", u"1\nb", "0:1 1:\\u000a 2:b"},
    {u"ab|cd", "", u"xcd", "1:cd"},
    {u"a(b|c|)d", "", u"ad", "0:ad()"},
    {u"abc", "g", u"ab ac", ""},
    // Groups.
    {u"(a)(b)?c", "", u"ac", "0:ac(a,~)"},
    {u"(?:ab)+", "g", u"ababxab", "0:abab 5:ab"},
    {u"(a|ab)(c|bcd)(d*)", "", u"abcd", "0:abcd(a,bcd,)"},
    {u"((a)|b)+", "", u"ab", "0:ab(b,~)"},
    {u"(z)((a+)?(b+)?(c))*", "", u"zaacbbbcac", "0:zaacbbbcac(z,ac,a,~,c)"},
    {u"(a*)*", "", u"b", "0:(~)"},
    {u"(a*)+", "", u"b", "0:()"},
    {u"(?:a|b)*?c", "", u"abac", "0:abac"},
    // Look-ahead.
    {u"a(?=b)", "", u"acab", "2:a"},
    {u"a(?!b)", "", u"abac", "2:a"},
    {u"(?=(a+))a*b\\1", "", u"baaabac", "3:aba(a)"},
    {u"(.*?)a(?!(a+)b\\2c)\\2(.*)", "", u"baaabaac", "0:baaabaac(ba,~,abaac)"},
    {u"(?=(\\w+))\\w", "", u"abc", "0:a(abc)", kNode},
    {u"(?!(a)b)\\w", "", u"ac", "0:a(~)"},
    {u"(?=a)*b", "", u"b", "0:b"},
    {u"\\w+(?=,)", "g", u"ab,cd ef,", "0:ab 6:ef"},
    // Quantifiers, greedy and lazy.
    {u"a+?", "", u"aaa", "0:a"},
    {u"a*?b", "", u"aaab", "0:aaab"},
    {u"a{2}", "g", u"aaaaa", "0:aa 2:aa"},
    {u"a{2,}", "", u"aaaaa", "0:aaaaa"},
    {u"a{2,3}", "", u"aaaaa", "0:aaa"},
    {u"a{2,3}?", "", u"aaaaa", "0:aa"},
    {u"\\d{2,}?", "g", u"a123b45", "1:12 5:45"},
    {u"(ab){1,2}?c", "", u"ababc", "0:ababc(ab)"},
    {u"<(.*?)>", "g", u"<a><bc>", "0:<a>(a) 3:<bc>(bc)"},
    {u"<(.*)>", "", u"<a><bc>", "0:<a><bc>(a><bc)"},
    {u"x(.*?)y(.*?)z", "", u"x1y2y3z", "0:x1y2y3z(1,2y3)"},
    {u"[ab]*?c", "g", u"abcbbc", "0:abc 3:bbc"},
    {u"a{,2}", "", u"a{,2}", "0:a{,2}"},
    {u"x{a}", "", u"x{a}", "0:x{a}"},
    {u"a{1", "", u"a{1", "0:a{1"},
    // Classes.
    {u"[a-c]+", "g", u"xabcbay", "1:abcba"},
    {u"[^a-c\\s]+", "g", u"ab de\tfg", "3:de 6:fg"},
    {u"[\\d.-]+", "g", u"v1.2-3 x", "1:1.2-3"},
    {u"[-\\w]+", "g", u"gb-2312 utf_8!", "0:gb-2312 8:utf_8"},
    {u"[\\w-.]+", "g", u"a-b.c d", "0:a-b.c 6:d"},
    {u"\\W+", "g", u"ab, cd!", "2:,  6:!"},
    {u"\\S+", "g", u" ab\tc ", "1:ab 4:c"},
    {u"\\D+", "g", u"12ab3", "2:ab"},
    {u"\\s+", "g", u"a \t\r\n\v\fb", "1: \\u0009\\u000d\\u000a\\u000b\\u000c"},
    {u"[\\b]", "", u"a\bb", "1:\\u0008"},
    {u"[]a]", "g", u"a]", ""},
    {u"a[]", "", u"a", ""},
    {u"a[^]b", "", u"a\nb", "0:a\\u000ab"},
    {u"[\\]\\\\]+", "", u"x]\\]", "1:]\\u005c]"},
    // The dot and the line feed.
    {u".+", "g", u"ab\ncd", "0:ab 3:cd"},
    {u".+", "g", u"ab\ncd\re", "0:ab 3:cd\\u000de", kNone},
    {u".", "g", u"\u2028", "0:\\u2028", kNone},
    // Anchors.
    {u"^a", "g", u"a\na", "0:a"},
    {u"^a", "gm", u"a\na\ra", "0:a 2:a 4:a"},
    {u"a$", "gm", u"a\na\r\na", "0:a 2:a 5:a"},
    {u"a$", "g", u"a\na", "2:a"},
    {u"\\w$", "gm", u"a\rb", "0:a 2:b"},
    {u"^$", "", u"", "0:"},
    {u"^\\w+", "gm", u"ab\n\ncd", "0:ab 4:cd"},
    // Word boundaries.
    {u"\\bab", "g", u"ab cab ab_ ab", "0:ab 7:ab 11:ab"},
    {u"\\Bb", "g", u"ab b", "1:b"},
    {u"\\b\\w+\\b", "g", u"one, two", "0:one 5:two"},
    // Back-references.
    {u"(a)\\1", "", u"aa", "0:aa(a)"},
    {u"(a)\\1", "i", u"aA", "0:aA(a)"},
    {u"(\\w+) \\1", "", u"hello hello world", "0:hello hello(hello)"},
    {u"\\1(a)", "", u"aa", "0:a(a)"},
    {u"(a)|\\1b", "g", u"b", "0:b(~)"},
    {u"(a)\\2", "", u"a\u0002", "0:a\\u0002(a)"},
    {u"(a)\\12", "", u"aa2", "0:aa2(a)", kNone},
    {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)\\11", "", u"abcdefghijkk",
     "0:abcdefghijkk(a,b,c,d,e,f,g,h,i,j,k)"},
    // Escapes.
    {u"a\\tb", "", u"a\tb", "0:a\\u0009b"},
    {u"\\n\\r\\f\\v", "", u"\n\r\f\v", "0:\\u000a\\u000d\\u000c\\u000b"},
    {u"\\x41\\u0042", "", u"AB", "0:AB"},
    {u"\\x4g", "", u"x4g", "0:x4g"},
    {u"\\u12", "", u"u12", "0:u12", kNode},
    {u"a\\cJb", "", u"a\nb", "0:a\\u000ab"},
    {u"\\c1", "", u"c1", "0:c1", kNone},
    {u"\\101\\60", "", u"A0", "0:A0"},
    {u"\\8", "", u"8", "0:8", kNode},
    {u"a\\/b\\.c\\*", "", u"a/b.c*", "0:a/b.c*"},
    // Ignore case.
    {u"abc", "gi", u"ABC aBc", "0:ABC 4:aBc"},
    {u"[a-z]+", "i", u"ABC", "0:ABC"},
    {u"[^a-z]+", "i", u"ABC1", "3:1"},
    {u"[A-Z]", "gi", u"a_z", "0:a 2:z"},
    {u"\u00e9\u0434", "i", u"\u00c9\u0414", "0:\\u00c9\\u0414", kNode},
    {u"[\u00e0-\u00ff]", "i", u"\u00c0", "0:\\u00c0", kNode},
    {u"abc", "g", u"ABC", ""},
    // Empty matches advance by one.
    {u"a*", "g", u"baaa", "0: 1:aaa 4:", kNode},
    {u"x*", "g", u"ab", "0: 1: 2:", kNode},
    {u"\\b", "g", u"ab cd", "0: 2: 3: 5:", kNode},
    {u"a|", "g", u"ab", "0:a 1: 2:", kNode},
    // Syntax errors.
    {u"(a", "", u"a", "ERROR"},
    {u"a)", "", u"a", "ERROR"},
    {u"*a", "", u"a", "ERROR"},
    {u"a**", "", u"a", "ERROR"},
    {u"a{2}{3}", "", u"a", "ERROR"},
    {u"[a", "", u"a", "ERROR"},
    {u"[z-a]", "", u"a", "ERROR"},
    {u"a{3,2}", "", u"a", "ERROR"},
    {u"(?<a)", "", u"a", "ERROR"},
    {u"(?P)", "", u"a", "ERROR"},
    {u"a\\", "", u"a", "ERROR"},
    {u"^*", "", u"a", "ERROR"},
    {u"a|*", "", u"a", "ERROR"},
    {u"{2}", "", u"a", "ERROR"},
    {u"((a)", "", u"a", "ERROR"},
};

struct ReplaceCase {
  const char16_t* pattern;
  const char* flags;
  const char16_t* subject;
  const char16_t* replacement;
  const char* expected;
  unsigned references = kBoth;
};

inline const ReplaceCase kReplaceCases[] = {
    {u"(\\w+)@(\\w+)", "g", u"x a@b y c@d", u"$2@$1", "x b@a y d@c"},
    {u"(\\w+)@(\\w+)", "", u"x a@b y c@d", u"$2@$1", "x b@a y c@d"},
    {u"b", "", u"abc", u"[$&|$`|$'|$$|$0|$3|$]", "a[b|a|c|$|$0|$3|$]c"},
    {u"(a)(b)?", "g", u"a ab", u"<$1$2>", "<a> <ab>"},
    {u"(a)", "", u"a", u"$01$10", "aa0"},
    {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "", u"abcdefghijkl", u"$12$11$1", "lka"},
    {u"x*", "g", u"ab", u"-", "-a-b-", kNode},
    {u"q", "g", u"abc", u"-", "abc"},
};

}  // namespace varnock::regex::testing
