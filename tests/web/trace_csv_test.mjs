// The trace table's own logic, in node: a figure's counters as columns, its
// outermost loops found in its source, where a pass of them begins (calls
// and statements), what changed at a step, and the CSV: its quoting, its
// fields and its parts.
//
//   node --test tests/web/trace_csv_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  changedAt,
  columnsOf,
  csvField,
  csvName,
  csvParts,
  loopsOf,
  outerLoops,
  startsPass,
} from '../../web/trace_table.js';

const encoder = new TextEncoder();
const counters = (values) =>
  Object.entries(values).map(([name, value]) => ({
    name,
    kind: name === 'ch' ? 'char' : 'int',
    value,
  }));
const call = (line, values, wrote) => ({
  line,
  counters: counters(values),
  wrote: encoder.encode(wrote),
});
const statement = (line, values, more = {}) => ({
  kind: 'statement',
  line,
  counters: counters(values),
  ...more,
});
const check = (line, values, test, outcome) => ({
  kind: 'test',
  line,
  counters: counters(values),
  test,
  outcome,
});

test('the columns: every counter of the line table, in the order they first appear', () => {
  const cases = [
    [{}, []],
    [
      {
        10: [
          ['n', 'int'],
          ['i', 'int'],
        ],
        14: [
          ['n', 'int'],
          ['i', 'int'],
          ['j', 'int'],
          ['k', 'int'],
        ],
        20: [
          ['n', 'int'],
          ['i', 'int'],
          ['j', 'int'],
        ],
      },
      ['n:int', 'i:int', 'j:int', 'k:int'],
    ],
    // The lines in their order, whichever order the file gives them in.
    [
      { 21: [['last', 'char']], 3: [['x', 'int']], 12: [['ch', 'char']] },
      ['x:int', 'ch:char', 'last:char'],
    ],
    // A line's entry as an object that names its counters, and its steps'.
    [
      {
        9: { counters: [['i', 'int']], steps: [{ kind: 'test' }] },
        11: [['ch', 'char']],
        12: {
          steps: [
            {
              counters: [
                ['n', 'int'],
                ['j', 'int'],
              ],
            },
          ],
        },
      },
      ['i:int', 'ch:char', 'n:int', 'j:int'],
    ],
  ];
  for (const [names, expected] of cases) {
    assert.deepEqual(
      columnsOf(names).map(({ name, kind }) => `${name}:${kind}`),
      expected,
      JSON.stringify(names),
    );
  }
});

test('the outermost loops of a source: their lines and counters', () => {
  const hourglass = [
    'int main(int argc, char** argv)',
    '{',
    '    return frame::run(argc, argv, "Rows :- ", [](auto& out, int n) {',
    '        for (int i = n; i >= 1; --i) {',
    '            for (int k = 2 * i - 1; k >= 1; --k) {',
    '            }',
    '        }',
    '        n = n - 1;',
    '        for (int i = 2; i <= n + 1; ++i) {',
    '            while (j >= i) {',
    '            }',
    '        }',
    '    });',
    '}',
  ];
  const cases = [
    [hourglass, ['n', 'i', 'k', 'j'], [4, 'i', 9, 'i']],
    // A while loop's counter: the first counter its test names.
    [
      ['    int j = n;', '    while (n > j && j >= 1) {', '    }'],
      ['n', 'j'],
      [2, 'n'],
    ],
    [["  for (char ch = 'A'; ch <= last; ++ch) {"], ['last', 'ch'], [1, 'ch']],
    [
      ['  do {', '  } while (i < n);'],
      ['i', 'n'],
      [1, null],
    ],
    [['  int i = 0;', '  out.printf("for (x)");'], ['i'], []],
  ];
  for (const [lines, names, expected] of cases) {
    assert.deepEqual(
      outerLoops(lines, names).flatMap(({ line, counter }) => [line, counter]),
      expected,
      lines.join(' / '),
    );
  }
});

test('the outermost loops of a line table: the tests of loops in no other', () => {
  const test = (text, loop, body) => ({ kind: 'test', test: text, loop, body, counters: [] });
  const counters = ['n', 'i', 'j', 'k'];
  const cases = [
    // number_pyramid: the rows' loop, the cells' loop inside it, an if.
    [
      {
        9: { counters: [], steps: [test('i <= n', 'for', [9, 21])] },
        13: { counters: [], steps: [test('k <= 2 * i - 1', 'for', [13, 19])] },
        15: { counters: [], steps: [test('j == 1')] },
      },
      [9, 'i'],
    ],
    // Two loops one after the other, each with one inside.
    [
      {
        2: { steps: [test('i >= 1', 'for', [2, 14])] },
        6: { steps: [test('k >= 1', 'for', [6, 12])] },
        16: { steps: [test('i <= n + 1', 'for', [16, 27])] },
        19: { steps: [test('k >= 1', 'for', [19, 25])] },
      },
      [2, 'i', 16, 'i'],
    ],
    // A while loop's counter: the first counter its test names.
    [{ 11: { steps: [test('j >= i', 'while', [11, 14])] } }, [11, 'j']],
  ];
  for (const [names, expected] of cases) {
    assert.deepEqual(
      loopsOf(names, counters).flatMap(({ line, counter }) => [line, counter]),
      expected,
      JSON.stringify(names),
    );
  }
  // A table that names no loop (a line's counters alone, or no test of a loop).
  assert.equal(loopsOf({ 10: [['n', 'int']] }, counters), null);
  assert.equal(loopsOf({ 15: { steps: [test('j == 1')] } }, counters), null);
});

// The steps at which a pass begins (from 1).
const passes = (steps, loops) =>
  steps.flatMap((step, i) => (startsPass(step, steps[i - 1] ?? null, loops) ? [i + 1] : []));

test('a pass of the outer loop begins where its counter changes, or at its test', () => {
  const pyramid = [{ line: 9, counter: 'i' }];
  // number_pyramid at 2 rows, its calls: each row's indent begins a pass.
  const calls = [
    call(10, { n: 2, i: 1 }, ' '.repeat(37)),
    call(14, { n: 2, i: 1, j: 1, k: 1 }, '  1'),
    call(20, { n: 2, i: 1, j: -2 }, '\r\n'),
    call(10, { n: 2, i: 2 }, ' '.repeat(34)),
    call(14, { n: 2, i: 2, j: 2, k: 1 }, '  2'),
    call(20, { n: 2, i: 2, j: -3 }, '\r\n'),
  ];
  assert.deepEqual(passes(calls, pyramid), [1, 4]);
  // Its statements and tests: a pass begins at the outer loop's test (the
  // last one, false, too), not at the inner loop's nor at a statement.
  const statements = [
    check(9, { n: 1, i: 1 }, 'i <= n', true),
    call(10, { n: 1, i: 1 }, ' '.repeat(37)),
    statement(12, { n: 1, i: 1, j: 1 }),
    check(13, { n: 1, i: 1, j: 1, k: 1 }, 'k <= 2 * i - 1', true),
    statement(16, { n: 1, i: 1, j: -1, k: 1 }),
    check(13, { n: 1, i: 1, j: -2, k: 2 }, 'k <= 2 * i - 1', false),
    check(9, { n: 1, i: 2 }, 'i <= n', false),
  ];
  assert.deepEqual(passes(statements, pyramid), [1, 7]);
  // Two outer loops, a statement between them: each loop's tests begin passes.
  const two = [
    { line: 4, counter: 'i' },
    { line: 9, counter: 'i' },
  ];
  const between = [
    check(4, { n: 1, i: 1 }, 'i >= 1', true),
    check(4, { n: 1, i: 0 }, 'i >= 1', false),
    statement(8, { n: 0 }),
    check(9, { n: 0, i: 2 }, 'i <= n + 1', false),
  ];
  assert.deepEqual(passes(between, two), [1, 2, 4]);
  // The same loops stepped by calls: the second loop's first call begins one.
  const twoCalls = [
    call(5, { n: 2, i: 2 }, 'x'),
    call(5, { n: 2, i: 1 }, 'x'),
    call(10, { n: 1, i: 2 }, 'x'),
    call(10, { n: 1, i: 2 }, 'x'),
  ];
  assert.deepEqual(passes(twoCalls, two), [1, 2, 3]);
  // No loop found (or none with a counter): no pass.
  assert.deepEqual(passes(calls, []), []);
  assert.deepEqual(passes(calls, [{ line: 9, counter: null }]), []);
});

test('what changed at a step: as the program says, else against the step before', () => {
  const before = call(14, { n: 2, i: 2, j: 2, k: 1 }, '  2');
  const cases = [
    ['the first step: every counter', call(10, { n: 2, i: 1 }, ''), null, ['n', 'i']],
    ['one value', call(14, { n: 2, i: 2, j: 1, k: 1 }, ''), before, ['j']],
    ['a counter come into scope', call(14, { n: 2, i: 2, j: 2, k: 1, m: 0 }, ''), before, ['m']],
    ['one gone out of it, nothing new', call(20, { n: 2, i: 2, j: 2 }, ''), before, []],
    [
      'as the step says',
      statement(16, { n: 2, i: 2, j: 2, k: 1 }, { changed: ['j'] }),
      before,
      ['j'],
    ],
  ];
  for (const [what, step, was, expected] of cases) {
    assert.deepEqual([...changedAt(step, was)], expected, what);
  }
});

test('a CSV field is quoted where it holds a comma, a quote or a line end', () => {
  const cases = [
    ['plain', false, 'plain'],
    ['', false, ''],
    ['a,b', false, '"a,b"'],
    ['say "hi"', false, '"say ""hi"""'],
    ['two\r\nlines', false, '"two\r\nlines"'],
    ['end\n', false, '"end\n"'],
    [' spaced ', false, ' spaced '],
    ['A', true, '"A"'],
    ['"', true, '""""'],
  ];
  for (const [text, quoted, expected] of cases) {
    assert.equal(csvField(text, quoted), expected, JSON.stringify(text));
  }
});

test("the CSV's header and records: numbers, characters, blanks out of scope, what happened", () => {
  const columns = [
    { name: 'n', kind: 'int' },
    { name: 'ch', kind: 'char' },
    { name: 'i', kind: 'int' },
  ];
  const steps = [
    call(10, { n: 2, ch: 65 }, '  A'),
    statement(12, { n: 2, ch: 44, i: -3 }),
    check(13, { n: 2, ch: 34 }, 'i <= n', false),
    call(14, { n: 2, ch: 10 }, '\r\n'),
    statement(15, { n: 2, ch: 10 }),
    statement(16, { n: 2, ch: 10 }, { console: true, wrote: encoder.encode('  1') }),
  ];
  const whole = [...csvParts((k) => steps[k - 1], steps.length, columns)].join('');
  assert.equal(
    whole,
    [
      'step,line,n,ch,i,what happened',
      '1,10,2,"A",,"wrote ""  A"" (2 spaces then A)"',
      `2,12,2,",",-3,"ch = ',', i = -3"`,
      '3,13,2,"""",,i <= n is false',
      '4,14,2,10,,wrote a line end',
      '5,15,2,10,,no counter changed',
      '6,16,2,10,,"wrote ""  1"" (2 spaces then 1)"',
      '',
    ].join('\r\n'),
  );
  // In parts of any size, the same records, each whole in one part.
  for (const rows of [1, 2, 4, 6, 100]) {
    const parts = [...csvParts((k) => steps[k - 1], steps.length, columns, rows)];
    assert.equal(parts.join(''), whole, `${rows} a part`);
    assert.equal(parts.length, Math.ceil(steps.length / rows), `${rows} a part`);
    for (const part of parts) assert.ok(part.endsWith('\r\n'), `${rows} a part: ${part}`);
  }
  // No steps: the header alone.
  assert.deepEqual(
    [...csvParts(() => assert.fail('no step'), 0, columns)],
    ['step,line,n,ch,i,what happened\r\n'],
  );
});

test("the CSV's file name: the program and its rows", () => {
  assert.equal(csvName('number_pyramid', 2), 'number_pyramid-2-trace.csv');
  assert.equal(csvName('starred_wedge', null), 'starred_wedge-trace.csv');
});
