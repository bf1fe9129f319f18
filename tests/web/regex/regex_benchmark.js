// Times JavaScript's RegExp on the benchmark inputs that regex_benchmark wrote (UTF-16LE files:
// <name>.pattern, <name>.flags, <name>.subject) and prints "<name> <bytes per second>" per
// input; bytes are the UTF-16 units of the subject, the same measure the C++ side uses.
'use strict';
const fs = require('fs');
const path = require('path');

const dir = process.argv[2];
const names = process.argv.slice(3);
for (const name of names) {
  const read = (ext) => fs.readFileSync(path.join(dir, name + ext));
  const pattern = read('.pattern').toString('utf16le');
  const flags = read('.flags').toString('latin1');
  const subject = read('.subject').toString('utf16le');
  const re = new RegExp(pattern, flags);
  const runOnce = () => {
    re.lastIndex = 0;
    let count = 0;
    let groups = 0;
    for (let m; (m = re.exec(subject)) !== null; ) {
      ++count;
      groups += m.length;
      if (m[0].length === 0) re.lastIndex++;
    }
    return count + groups;
  };
  for (let i = 0; i < 3; i++) runOnce();  // warm up the compiler
  let runs = 0;
  let checksum = 0;
  // Processor time of this process, as Google Benchmark counts it on the C++ side: on a shared
  // machine it is far steadier than the wall clock.
  const cpuSeconds = () => {
    const used = process.cpuUsage();
    return (used.user + used.system) / 1e6;
  };
  const started = cpuSeconds();
  let elapsed = 0;
  while (elapsed < 1.0 || runs < 5) {
    checksum += runOnce();
    ++runs;
    elapsed = cpuSeconds() - started;
  }
  console.log(name + ' ' + ((subject.length * runs) / elapsed).toFixed(0) + ' ' + checksum / runs);
}
