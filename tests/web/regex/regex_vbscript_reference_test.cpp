// Compares the engine with the VBScript.RegExp automation object (as wine provides it) over the
// dialect table and generated patterns. Wine's object has faults of its own, so cases that meet
// them are left out: global searches with empty matches (it never advances past one), letters
// outside ASCII with ignore case, "." against CR, and look-aheads (their captures come back
// wrong, and it lets (?!(?:A*?\b)??) hold although its body can match the empty text). With
// other seeds the generator also meets two more of its faults, where JavaScript agrees with the
// engine: a back-reference inside the group it names (it matches nothing there instead of the
// empty text) and a group inside two quantifiers (left as an empty text instead of unset).
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "tests/web/regex/regex_cases.h"
#include "tests/web/regex/regex_generator.h"
#include "tests/web/regex/regex_pages.h"
#include "text/codepage.h"
#include "tests/web/regex/regex_render.h"

namespace varnock::regex::testing {
namespace {

// One VARIANT, cleared when it goes out of scope.
struct Variant {
  VARIANT v;
  Variant() { VariantInit(&v); }
  ~Variant() { VariantClear(&v); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

// One owned IDispatch reference.
class Dispatch {
 public:
  Dispatch() = default;
  explicit Dispatch(IDispatch* p) : p_(p) {}
  Dispatch(Dispatch&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  Dispatch& operator=(Dispatch&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = other.p_;
      other.p_ = nullptr;
    }
    return *this;
  }
  ~Dispatch() { reset(); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  IDispatch* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Calls a method or reads a property; args in call order.
  HRESULT invoke(const wchar_t* name, WORD flags, std::vector<VARIANT> args,
                 VARIANT* result) const {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = p_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    DISPID named = DISPID_PROPERTYPUT;
    if (flags == DISPATCH_PROPERTYPUT) {
      params.rgdispidNamedArgs = &named;
      params.cNamedArgs = 1;
    }
    return p_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
  }
  HRESULT put(const wchar_t* name, VARIANT value) const {
    return invoke(name, DISPATCH_PROPERTYPUT, {value}, nullptr);
  }
  HRESULT get(const wchar_t* name, VARIANT* result, std::vector<VARIANT> args = {}) const {
    return invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args), result);
  }

 private:
  IDispatch* p_ = nullptr;
};

VARIANT boolValue(bool b) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT intValue(int n) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

// A BSTR variant owned by the caller's Variant holder.
struct Text16 {
  Variant holder;
  explicit Text16(const std::u16string& s) {
    holder.v.vt = VT_BSTR;
    holder.v.bstrVal =
        SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.data()), static_cast<UINT>(s.size()));
  }
};

std::u16string fromBstr(BSTR b) {
  return std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b));
}

int intOf(const VARIANT& v) {
  VARIANT copy;
  VariantInit(&copy);
  if (FAILED(VariantChangeType(&copy, const_cast<VARIANT*>(&v), 0, VT_I4))) return -1;
  return copy.lVal;
}

class VbscriptRegExp {
 public:
  VbscriptRegExp() {
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"VBScript.RegExp", &clsid))) return;
    IDispatch* p = nullptr;
    if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&p))))
      re_ = Dispatch(p);
  }
  explicit operator bool() const { return static_cast<bool>(re_); }

  bool configure(const std::u16string& pattern, const std::string& flags) {
    const Options o = parseFlags(flags);
    Text16 p(pattern);
    return SUCCEEDED(re_.put(L"IgnoreCase", boolValue(o.ignoreCase))) &&
           SUCCEEDED(re_.put(L"Multiline", boolValue(o.multiline))) &&
           SUCCEEDED(re_.put(L"Global", boolValue(o.global))) &&
           SUCCEEDED(re_.put(L"Pattern", p.holder.v));
  }

  // Rendered like the engine's results; "ERROR" when Execute refuses the pattern.
  std::string execute(const std::u16string& pattern, const std::string& flags,
                      const std::u16string& subject) {
    if (!configure(pattern, flags)) return "ERROR";
    Text16 s(subject);
    Variant matches;
    if (FAILED(re_.invoke(L"Execute", DISPATCH_METHOD, {s.holder.v}, &matches.v)) ||
        matches.v.vt != VT_DISPATCH)
      return "ERROR";
    Dispatch collection(matches.v.pdispVal);
    matches.v.pdispVal->AddRef();
    Variant count;
    collection.get(L"Count", &count.v);
    std::string out;
    for (int i = 0; i < intOf(count.v); ++i) {
      Variant item;
      if (FAILED(collection.get(L"Item", &item.v, {intValue(i)})) || item.v.vt != VT_DISPATCH)
        return "BROKEN";
      Dispatch match(item.v.pdispVal);
      item.v.pdispVal->AddRef();
      Variant value, first, subMatches;
      match.get(L"Value", &value.v);
      match.get(L"FirstIndex", &first.v);
      match.get(L"SubMatches", &subMatches.v);
      if (!out.empty()) out.push_back(' ');
      out += std::to_string(intOf(first.v)) + ":" +
             (value.v.vt == VT_BSTR ? escapeUnits(fromBstr(value.v.bstrVal)) : "");
      if (subMatches.v.vt != VT_DISPATCH) continue;
      Dispatch groups(subMatches.v.pdispVal);
      subMatches.v.pdispVal->AddRef();
      Variant groupCount;
      groups.get(L"Count", &groupCount.v);
      const int n = intOf(groupCount.v);
      if (n <= 0) continue;
      out.push_back('(');
      for (int g = 0; g < n; ++g) {
        Variant group;
        groups.get(L"Item", &group.v, {intValue(g)});
        if (g) out.push_back(',');
        out += group.v.vt == VT_BSTR ? escapeUnits(fromBstr(group.v.bstrVal)) : std::string("~");
      }
      out.push_back(')');
    }
    return out;
  }

  std::string replace(const std::u16string& pattern, const std::string& flags,
                      const std::u16string& subject, const std::u16string& replacement) {
    if (!configure(pattern, flags)) return "ERROR";
    Text16 s(subject), r(replacement);
    Variant result;
    if (FAILED(re_.invoke(L"Replace", DISPATCH_METHOD, {s.holder.v, r.holder.v}, &result.v)) ||
        result.v.vt != VT_BSTR)
      return "ERROR";
    return escapeUnits(fromBstr(result.v.bstrVal));
  }

 private:
  Dispatch re_;
};

class VbscriptReference : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(VbscriptReference, DialectTableAgrees) {
  VbscriptRegExp re;
  ASSERT_TRUE(re) << "VBScript.RegExp could not be created";
  for (const RegexCase& c : kDialectCases) {
    if (!(c.references & kVbscript)) continue;
    EXPECT_EQ(runCase(c.pattern, c.flags, c.subject), re.execute(c.pattern, c.flags, c.subject))
        << "pattern " << escapeUnits(c.pattern) << " flags '" << c.flags << "' subject "
        << escapeUnits(c.subject);
  }
  for (const ReplaceCase& c : kReplaceCases) {
    if (!(c.references & kVbscript)) continue;
    EXPECT_EQ(runReplace(c.pattern, c.flags, c.subject, c.replacement),
              re.replace(c.pattern, c.flags, c.subject, c.replacement))
        << "pattern " << escapeUnits(c.pattern) << " replacement " << escapeUnits(c.replacement);
  }
}

// The program's three patterns, with their switches, over the pages they are made for.
TEST_F(VbscriptReference, ProgramPatternsOverTheirPagesAgree) {
  VbscriptRegExp re;
  ASSERT_TRUE(re) << "VBScript.RegExp could not be created";
  for (const ProgramPatternCase& c : programPatternCases()) {
    const std::string ours = runCase(c.pattern, c.flags, c.subject);
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, re.execute(c.pattern, c.flags, c.subject)) << escapeUnits(c.pattern);
  }
}

bool hasEmptyMatch(const std::string& rendered) {
  // An empty match renders as "<index>:" followed by a space, a group list or the end.
  for (size_t at = rendered.find(':'); at != std::string::npos; at = rendered.find(':', at + 1)) {
    const bool startsMatch = at > 0 && rendered[at - 1] >= '0' && rendered[at - 1] <= '9';
    const char after = at + 1 < rendered.size() ? rendered[at + 1] : '\0';
    if (startsMatch && (after == '\0' || after == ' ' || after == '(')) return true;
  }
  return false;
}

TEST_F(VbscriptReference, GeneratedPatternsAgree) {
  VbscriptRegExp re;
  ASSERT_TRUE(re) << "VBScript.RegExp could not be created";
  PatternGenerator generator(20261215);
  int compared = 0, differences = 0;
  for (int i = 0; i < 3000 && differences < 20; ++i) {
    const std::u16string pattern = generator.pattern();
    const std::string flags = generator.flags();
    const std::u16string subject = generator.subject();
    const std::string ours = runCase(pattern, flags, subject);
    const bool lookAhead = pattern.find(u"(?=") != std::u16string::npos ||
                           pattern.find(u"(?!") != std::u16string::npos;
    if (parseFlags(flags).global && hasEmptyMatch(ours)) continue;
    if (lookAhead) continue;
    const std::string theirs = re.execute(pattern, flags, subject);
    ++compared;
    if (ours != theirs) ++differences;
    EXPECT_EQ(ours, theirs) << "pattern " << escapeUnits(pattern) << " flags '" << flags
                            << "' subject " << escapeUnits(subject);
  }
  EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace varnock::regex::testing
