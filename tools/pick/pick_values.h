#pragma once
#include <string>

namespace varnock {

// One way a picked value can be written; out of range when the value lies beyond single
// precision, where it holds no usable figure.
struct PickCandidate {
  std::string text;
  bool outOfRange = false;
};

// The three ways a picked text can be written into the expression.
struct PickCandidates {
  PickCandidate metre;        // millimetres as metres, 2 decimals, single precision
  PickCandidate squareMetre;  // square millimetres as square metres, 2 decimals, single precision
  PickCandidate plain;        // the number as it is, 2 decimals
  // The picked text is one number (readFigure: "1,500" and "￥12" are, "1 500" and "abc" not).
  bool isNumber = false;
};

PickCandidates pickCandidates(const std::string& picked);

// How the pick box is set: conversion on or off, and which conversion.
struct PickSettings {
  bool convert = true;
  bool squareMetres = false;
  int operatorIndex = 0;  // index into pickOperator
};

// "+", "-", "*", "/" for 0..3, in the order of the operator list; "+" for anything else.
const char* pickOperator(int index);

// Why a pick appends nothing although something was picked; the window shows pickRefusalText
// instead of the picked text then.
enum class PickRefusal { None, NotANumber, OutOfRange };
PickRefusal pickRefusal(const std::string& picked, const PickSettings& settings);
const char* pickRefusalText(PickRefusal refusal);  // "不是数字", "超出范围"; empty for None

// What one pick appends to the expression: the chosen candidate followed by the operator, or
// empty text when nothing was picked or the pick is refused.
std::string pickAppendText(const std::string& picked, const PickSettings& settings);

// The running result shown beside the expression (runningResultText). Every pick appends its
// operator for the next pick, so one operator at the end is left out: "1.5+1.5+" comes to "= 3".
std::string pickRunningResultText(const std::string& expression);

// What the bracket button appends: "()" and the operator.
std::string bracketAppendText(int operatorIndex);

}  // namespace varnock
