// The step copy (tools/step_copy.mjs, web/step_copy.js) on a small figure,
// figure.cpp: the copy and the names of each line's counters it makes are
// the expected ones (expected.copy, expected.steps.json), every line of the
// copy is the figure's line with each reported call naming that line and
// passing that line's counters, the copy compiles, and the sources it
// refuses are refused.
//
//   node --test tests/step_copy/step_copy_test.mjs   (with clang++-14)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { stepCopy as copyOf } from '../../web/step_copy.js';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const stepCopy = join(root, 'tools/step_copy.mjs');
const compiler = process.env.CXX_FOR_STEP_COPY ?? 'clang++-14';

// The reports, as the copy writes them: a call's `out` (its line, then its
// counters), a test (its line, its slot, its condition, its counters) and
// the report after a statement (its line, its slot, its counters).
const callReport = /::frame::platform::web::step\((\d+), out((?:, \w+)*)\)/g;
const testReport =
  /::frame::platform::web::test\((\d+), (\d+), out, \((.*?)\)\)\.values\(((?:\w+(?:, )?)*)\)/g;
const statementReport = / ::frame::platform::web::after\((\d+), (\d+), out((?:, \w+)*)\);/g;
const list = (values) => values.split(', ').filter((name) => name !== '');

// A directory of the test's own, gone when the test ends.
function scratch(t) {
  const work = mkdtempSync(join(tmpdir(), 'step-copy-test.'));
  t.after(() => rmSync(work, { recursive: true, force: true }));
  return work;
}

// The step copy of `source` (a path from `work`, where it runs) into work:
// its exit status, its complaints, the copy's path, the names'.
function makeCopy(source, work) {
  const copy = join(work, 'copy.cpp');
  const names = join(work, 'steps.json');
  const done = spawnSync(
    process.execPath,
    [stepCopy, source, copy, names, '--', compiler, `-I${here}`],
    { cwd: work, encoding: 'utf8' },
  );
  return { status: done.status, complaints: done.stderr, copy, names };
}

function fixtureCopy(t) {
  const work = scratch(t);
  writeFileSync(join(work, 'figure.cpp'), readFileSync(join(here, 'figure.cpp')));
  const made = makeCopy('figure.cpp', work);
  assert.equal(made.status, 0, made.complaints);
  return {
    work,
    copy: readFileSync(made.copy, 'utf8'),
    names: JSON.parse(readFileSync(made.names, 'utf8')),
  };
}

test('the copy and the names are the expected ones', (t) => {
  const { copy, names } = fixtureCopy(t);
  assert.equal(copy, readFileSync(join(here, 'expected.copy'), 'utf8'));
  assert.deepEqual(names, JSON.parse(readFileSync(join(here, 'expected.steps.json'), 'utf8')));
});

test('each line stays, and each report names its own line, step and counters', (t) => {
  const { copy, names } = fixtureCopy(t);
  const source = readFileSync(join(here, 'figure.cpp'), 'utf8').split('\n');
  const lines = copy.split('\n');
  assert.deepEqual(lines.slice(0, 2), [
    '#include "frame/platform/web/step.hpp"',
    '#line 1 "figure.cpp"',
  ]);
  assert.equal(lines.length - 2, source.length);
  const reported = new Set();
  source.forEach((line, i) => {
    const number = i + 1;
    const copied = lines[i + 2];
    const steps = names[number]?.steps ?? [];
    for (const [, at, values] of copied.matchAll(callReport)) {
      assert.equal(Number(at), number, `a call on line ${number}`);
      assert.deepEqual(
        list(values),
        names[number].counters.map(([name]) => name),
        `line ${number}`,
      );
      reported.add(`${number} call`);
    }
    for (const [, at, slot, condition, values] of copied.matchAll(testReport)) {
      const step = steps[Number(slot)];
      assert.equal(Number(at), number, `a test on line ${number}`);
      assert.deepEqual([step.kind, step.test], ['test', condition], `line ${number}`);
      assert.deepEqual(
        list(values),
        step.counters.map(([name]) => name),
        `line ${number}`,
      );
      reported.add(`${number} ${slot}`);
    }
    for (const [, at, slot, values] of copied.matchAll(statementReport)) {
      // After the statement's end: a statement over two lines is its first's.
      const step = names[at].steps[Number(slot)];
      assert.ok(Number(at) <= number && Number(at) > number - 2, `a statement on line ${number}`);
      assert.equal(step.kind, 'statement', `line ${number}`);
      assert.deepEqual(
        list(values),
        step.counters.map(([name]) => name),
        `line ${number}`,
      );
      reported.add(`${at} ${slot}`);
    }
    // Without its reports (and the braces a body outside a block was given
    // for its own), the line is the figure's.
    const bare = copied
      .replace(callReport, 'out')
      .replace(testReport, '$3')
      .replace(statementReport, '')
      .replace(/\{ ([^{}]*;) \}/g, '$1');
    assert.equal(bare, line, `line ${number}`);
  });
  // Every step listed is reported in the copy.
  const listed = Object.entries(names).flatMap(([line, { steps }]) =>
    steps.map((step, slot) => `${line} ${step.kind === 'call' ? 'call' : slot}`),
  );
  assert.deepEqual([...reported].sort(), [...new Set(listed)].sort());
});

// What the line table says of the steps worked out by hand from figure.cpp:
// each loop's test and the lines of the loop, an if's test, and which
// statements make a console call.
test('the line table lists each step as it is written', (t) => {
  const { names } = fixtureCopy(t);
  const source = readFileSync(join(here, 'figure.cpp'), 'utf8').split('\n');
  const lineOf = (text) => source.findIndex((line) => line.includes(text)) + 1;
  const lineIs = (text) => source.findIndex((line) => line.trim() === text) + 1;
  const stepsOf = (text) =>
    names[lineOf(text)].steps.map(({ kind, test, loop, body, call }) =>
      [kind, test, loop, body, call].filter((part) => part !== undefined),
    );
  const cases = [
    [
      'for (short i',
      [['test', 'i <= n', 'for', [lineOf('for (short i'), lineOf('// Tests of') - 1]]],
    ],
    [
      'for (int j',
      [['test', 'j >= 1', 'for', [lineOf('for (int j'), lineOf('            {') - 1]]],
    ],
    ['while (m--', [['test', 'm-- > 2', 'while', [lineOf('while (m--'), lineOf('total += m;')]]]],
    ['while (m < 0)', [['test', 'm < 0', 'do', [lineIs('do'), lineOf('while (m < 0)')]]]],
    ['if (m == 1)', [['test', 'm == 1']]],
    ['else if (m > 1)', [['test', 'm > 1']]],
    ['int m = n;', [['statement']]],
    ['--m;', [['statement']]],
    ['out.printf(odd', [['statement', true], ['call']]],
    ['j > 1 ?', [['statement', true], ['call'], ['call']]],
  ];
  // A for's line: its test alone, the init and the increment no steps.
  for (const [text, steps] of cases) assert.deepEqual(stepsOf(text), steps, text);
});

test('the copy compiles', (t) => {
  const { work, copy } = fixtureCopy(t);
  // Beside the figure, so that its #line and includes hold.
  const path = join(work, 'figure.copy.cpp');
  writeFileSync(path, copy);
  const done = spawnSync(
    compiler,
    ['-xc++', '-std=c++20', '-fsyntax-only', `-I${root}`, `-I${here}`, path],
    { encoding: 'utf8' },
  );
  assert.equal(done.status, 0, done.stderr);
});

// A lambda that is no template is dumped once, its statements as the
// compiler made them: a call whose arguments are bound to references is in
// an ExprWithCleanups. Each is reported as in a generic one, with the
// counters in scope at it (a for's, for a body that is no block).
test('a lambda that is no template', (t) => {
  const work = scratch(t);
  const source =
    'struct by_reference { template <class... T> int printf(char const*, T const&...); };\n' +
    'int main() { by_reference o; [](by_reference& out, int n) {\n' +
    '    for (int i = 0; i < n; ++i) out.printf("%d", i + 1);\n' +
    '}(o, 3); }\n';
  writeFileSync(join(work, 'source.cpp'), source);
  const made = makeCopy('source.cpp', work);
  assert.equal(made.status, 0, made.complaints);
  assert.equal(
    readFileSync(made.copy, 'utf8').split('\n')[4],
    '    for (int i = 0; ::frame::platform::web::test(3, 0, out, (i < n)).values(n, i); ++i)' +
      ' { ::frame::platform::web::step(3, out, n, i).printf("%d", i + 1);' +
      ' ::frame::platform::web::after(3, 1, out, n, i); }',
  );
});

test('what it refuses', async (t) => {
  const figure = (lambda) =>
    `#include "console.hpp"\nint main(int c, char** v) { return run(c, v, ${lambda}); }\n`;
  const cases = [
    ['no calls', 'int main() { return 0; }\n', 'no out.printf calls found'],
    ['no parse', 'int main() { return rows; }\n', "undeclared identifier 'rows'"],
    [
      'one line, two sets of counters',
      figure(
        '[](auto& out, int n) { out.printf("%d", n); for (int i = 0; i < n; ++i) out.printf("%d", i); }',
      ),
      'source.cpp:2: two calls on one line see different counters',
    ],
  ];
  for (const [what, text, complaint] of cases) {
    await t.test(what, (t) => {
      const work = scratch(t);
      writeFileSync(join(work, 'source.cpp'), text);
      const made = makeCopy('source.cpp', work);
      assert.notEqual(made.status, 0);
      assert.match(made.complaints, new RegExp(complaint.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
      assert.ok(!existsSync(made.copy) && !existsSync(made.names), 'a copy of a refused source');
    });
  }
});

// The dump as clang writes it, by hand: main's call of its own, outside the
// figure, and a declaration of another file (its name holds "main") whose
// lambda's call sits at that call's offset; every location after the first
// of a file names no file.
test("only the figure file's lambdas count, their places replayed in order", () => {
  const source =
    'int main() {\n  out.printf("a");\n  run([](auto& out) { out.printf("b"); });\n}\n';
  const outside = source.indexOf('out.printf');
  const inside = source.lastIndexOf('out.printf');
  const at = (offset, more = {}) => ({ offset, col: 1, tokLen: 1, ...more });
  const call = (offset) => ({
    kind: 'CallExpr',
    range: { begin: at(offset), end: at(offset + 14) },
  });
  const lambda = (offset, inner, file) => ({
    kind: 'LambdaExpr',
    loc: at(offset, file && { file, line: 1 }),
    range: { begin: at(offset), end: at(offset + 30) },
    inner,
  });
  const other = {
    kind: 'FunctionDecl',
    name: 'remainder',
    loc: at(0, { file: 'other.h', line: 1 }),
    range: { begin: at(0), end: at(60) },
    inner: [lambda(0, [call(outside)], undefined)],
  };
  const main = {
    kind: 'FunctionDecl',
    name: 'main',
    loc: at(4, { file: 'figure.cpp', line: 1 }),
    range: { begin: at(0), end: at(source.length - 2) },
    inner: [
      call(outside),
      // From the other file: only the first of its places names it.
      {
        kind: 'NullStmt',
        loc: at(0, { file: 'other.h', line: 1 }),
        range: { begin: at(0), end: at(0) },
      },
      lambda(0, [call(outside)]),
      lambda(source.indexOf('[]'), [call(inside)], 'figure.cpp'),
    ],
  };
  const dump = [other, main].map((node) => JSON.stringify(node, null, 2)).join('\n');
  const { copy, steps } = copyOf(source, dump, 'figure.cpp');
  assert.deepEqual(steps, { 3: { counters: [], steps: [{ kind: 'call', counters: [] }] } });
  assert.equal(copy.split('\n')[3], '  out.printf("a");');
  assert.match(copy.split('\n')[4], /\{ ::frame::platform::web::step\(3, out\)\.printf\("b"\)/);
});
