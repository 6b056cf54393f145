#!/usr/bin/env node
// The page's step copy of a figure (web/step_copy.js), for the site's build:
// runs the compiler given on the figure for its JSON dump of main, then
// writes the copy and the counters' names of each reported line, as JSON.
//
//   step_copy.mjs SOURCE COPY NAMES_JSON -- COMPILER [COMPILER_ARGS...]
import { spawnSync } from 'node:child_process';
import { writeFileSync, readFileSync } from 'node:fs';
import { StepCopyError, stepCopy } from '../web/step_copy.js';

const args = process.argv.slice(2);
const dashes = args.indexOf('--');
if (dashes !== 3 || args.length < 5) {
  console.error('usage: step_copy.mjs SOURCE COPY NAMES_JSON -- COMPILER [COMPILER_ARGS...]');
  process.exit(2);
}
const [source, copyPath, namesPath] = args;
const [compiler, ...compilerArgs] = args.slice(dashes + 1);

const dumped = spawnSync(
  compiler,
  [
    '-xc++',
    '-std=c++20',
    ...compilerArgs,
    '-Xclang',
    '-ast-dump=json',
    '-Xclang',
    '-ast-dump-filter=main',
    '-fsyntax-only',
    source,
  ],
  { encoding: 'utf8', maxBuffer: 1 << 30 },
);
if (dumped.error) {
  console.error(`${compiler}: ${dumped.error.message}`);
  process.exit(1);
}
if (dumped.status !== 0) {
  process.stderr.write(dumped.stderr);
  process.exit(1);
}
try {
  const { copy, steps } = stepCopy(readFileSync(source, 'utf8'), dumped.stdout, source);
  writeFileSync(copyPath, copy);
  writeFileSync(namesPath, `${JSON.stringify(steps)}\n`);
} catch (error) {
  if (!(error instanceof StepCopyError)) throw error;
  console.error(error.message);
  process.exit(1);
}
