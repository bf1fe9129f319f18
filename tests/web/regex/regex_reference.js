// Runs regular-expression cases through JavaScript's RegExp and prints one result per line,
// rendered like the C++ side renders the engine's (see regex_render.h).
// Input lines: kind TAB flags TAB pattern TAB subject [TAB replacement]; kind is "match" or
// "replace"; texts are comma-separated decimal UTF-16 code units.
'use strict';
const fs = require('fs');

const units = (field) => {
  if (!field) return '';
  let out = '';
  for (const n of field.split(',')) out += String.fromCharCode(Number(n));
  return out;
};

const escapeUnits = (text) => {
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c >= 0x20 && c < 0x7f && c !== 0x5c) out += text[i];
    else out += '\\u' + c.toString(16).padStart(4, '0');
  }
  return out;
};

const runMatch = (re, subject) => {
  const parts = [];
  re.lastIndex = 0;
  for (;;) {
    const m = re.exec(subject);
    if (!m) break;
    let part = m.index + ':' + escapeUnits(m[0]);
    if (m.length > 1) {
      part += '(' + m.slice(1).map((g) => (g === undefined ? '~' : escapeUnits(g))).join(',') + ')';
    }
    parts.push(part);
    if (!re.global) break;
    if (m[0].length === 0) re.lastIndex = m.index + 1;
    if (re.lastIndex > subject.length) break;
  }
  return parts.join(' ');
};

const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const results = [];
for (const line of lines) {
  if (!line) continue;
  const [kind, flags, pattern, subject, replacement] = line.split('\t');
  let re;
  try {
    re = new RegExp(units(pattern), flags);
  } catch (e) {
    results.push('ERROR');
    continue;
  }
  if (kind === 'replace') results.push(escapeUnits(units(subject).replace(re, units(replacement))));
  else results.push(runMatch(re, units(subject)));
}
fs.writeFileSync(process.argv[3], results.join('\n') + '\n');
