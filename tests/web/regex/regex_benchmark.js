// Times JavaScript's RegExp on the inputs that regex_benchmark wrote (UTF-16LE files:
// <name>.pattern, <name>.flags, <name>.subject) and prints "<name> <units per second> <matches>"
// per input, counting the subject's UTF-16 units as the C++ side does.
//   node regex_benchmark.js DIR SECONDS NAME...
'use strict';
const fs = require('fs');
const path = require('path');

const dir = process.argv[2];
const seconds = Number(process.argv[3]);
const names = process.argv.slice(4);

// Processor time of this process, as the C++ side measures its own: on a shared machine it is
// far steadier than the wall clock.
const processorSeconds = () => {
  const used = process.cpuUsage();
  return (used.user + used.system) / 1e6;
};

for (const name of names) {
  const read = (ext) => fs.readFileSync(path.join(dir, name + ext));
  const pattern = read('.pattern').toString('utf16le');
  const flags = read('.flags').toString('latin1');
  const subject = read('.subject').toString('utf16le');
  const re = new RegExp(pattern, flags);
  // Every match with its groups, as the program reads them.
  const runOnce = () => {
    re.lastIndex = 0;
    let count = 0;
    let groups = 0;
    for (let m; (m = re.exec(subject)) !== null;) {
      ++count;
      groups += m.length;
      if (m[0].length === 0) re.lastIndex++;
    }
    return groups > 0 ? count : 0;
  };
  let found = 0;
  for (let i = 0; i < 3; i++) found = runOnce();  // warm up the compiler
  let runs = 0;
  const started = processorSeconds();
  let elapsed = 0;
  while (elapsed < seconds || runs < 5) {
    found = runOnce();
    ++runs;
    elapsed = processorSeconds() - started;
  }
  console.log(name + ' ' + ((subject.length * runs) / elapsed).toFixed(0) + ' ' + found);
}
