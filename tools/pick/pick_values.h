#pragma once
#include <string>

namespace varnock {

// The three ways a picked text can be written into the expression.
struct PickCandidates {
  std::string metre;        // millimetres as metres, 2 decimals, single precision
  std::string squareMetre;  // square millimetres as square metres, 2 decimals, single precision
  std::string plain;        // the number as it is, 2 decimals
  // The number lies beyond the single-precision range, so plain holds no usable value (the
  // converted values come from a whole number and always fit).
  bool plainOutOfRange = false;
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

// What one pick appends to the expression: the chosen candidate followed by the operator, or
// empty text when nothing was picked or the chosen value is out of range.
std::string pickAppendText(const std::string& picked, const PickSettings& settings);

// True when the candidate the settings choose lies beyond the single-precision range: nothing
// is appended then, and the window says so with kPickOutOfRangeText.
bool pickOutOfRange(const std::string& picked, const PickSettings& settings);

inline constexpr const char* kPickOutOfRangeText = "超出范围";

// What the bracket button appends: "()" and the operator.
std::string bracketAppendText(int operatorIndex);

}  // namespace varnock
